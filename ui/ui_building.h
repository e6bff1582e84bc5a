#pragma once

// The few pieces every screen builder puts together: a canvas root scaled to the
// reference resolution, rectangles anchored or stretched inside a parent, a
// coloured image, a text of the style, an icon of the icon font, and the button tints of the style.
// Builders add their own texts and controls on top.

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/color_transition.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

namespace ui_building {

namespace eui = ::velmora::engine::ui;

// A root object with a canvas of `sorting_order` and a scaler to the style's
// reference resolution. Left inactive: the canvas components are created when
// the builder activates the finished tree.
engine::SceneObject* MakeCanvasObject(engine::World& world, const char* name, int sorting_order);

// The object's rect transform, added when it has none.
eui::RectTransform& Rect(engine::SceneObject* object);

// A child filling its parent, less `inset` on every side.
engine::SceneObject* Stretch(engine::World& world, const char* name, engine::SceneObject* parent,
                             float inset = 0.0f);

// A child of `size` anchored at `anchor` of its parent with its pivot there too,
// moved by `position`.
engine::SceneObject* Box(engine::World& world, const char* name, engine::SceneObject* parent,
                         engine::Vec2 anchor, engine::Vec2 size,
                         engine::Vec2 position = engine::Vec2(0.0f));

eui::Image* AddImage(engine::SceneObject* object, engine::Vec4 color, bool raycast);

// A text in the style's text family, aligned as asked; it takes no pointer.
eui::Text* AddText(engine::SceneObject* object, float size, engine::Vec4 color,
                   eui::FontWeight weight,
                   eui::TextAnchor alignment = eui::TextAnchor::Middle_center);

// An icon of the style's icon font, `name` its ligature, centred; it takes no pointer.
eui::Icon* AddIcon(engine::SceneObject* object, const char* name, float size, engine::Vec4 color);

// Normal, highlighted, pressed, selected and disabled tints of the style's buttons.
eui::ColorBlock ButtonTints();

}  // namespace ui_building
}  // namespace orvant::velmora
