#pragma once

// CanvasBase: the base of every screen. It gives a screen its life cycle
// (active between enable and disable), a pointer-over flag that keeps touches
// on its controls from also moving the camera, portrait and landscape layouts
// with adaptation of chosen controls to a display cut-out in landscape, and
// the ratios between canvas units, the reference resolution and screen pixels.
//
// Scene references left unset are taken from the canvas's own object when the
// component is created (its Canvas, CanvasScaler and RectTransform).

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class Transform;
namespace render {
class Camera;
}
namespace ui {
class Button;
class Canvas;
class CanvasScaler;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace velmora::engine

namespace orvant::velmora {
namespace engine = ::velmora::engine;
class PointerEventTrigger;
class DraggingEventTrigger;
}  // namespace orvant::velmora

namespace orvant::velmora::modules::generic {

enum class NotchAdaptedScreenOrientation {
  None = 0,
  Horizontal_left = 1,
  Horizontal_right = 2,
  Vertical_left = 3,
  Vertical_right = 4,
};

// A control widened by the cut-out's inset in landscape.
struct NotchAdaptiveItem {
  engine::WeakRef<engine::ui::RectTransform> Item_rect_transform;

  // The size as laid out in the scene, UI units; taken when the canvas is created.
  engine::Vec2 Item_original_size() const { return item_original_size; }
  void ScanOriginalSize();
  void RestoreOriginalSize();

  engine::Vec2 item_original_size{0.0f};
};

class CanvasBase : public engine::Component {
 public:
  // --- scene references ---
  engine::WeakRef<engine::render::Camera> main_camera;  // its pixel size is the screen's
  engine::WeakRef<engine::ui::Canvas> canvas_main;
  engine::WeakRef<engine::ui::CanvasScaler> canvas_scaler;
  engine::WeakRef<engine::ui::RectTransform> canvas_rect_transform;
  std::vector<NotchAdaptiveItem> notch_adaptive_items;

  // --- scene event lists ---
  engine::ActionList<> notch_adaptation_post_process;  // after a landscape adaptation
  engine::ActionList<> on_enable;
  engine::ActionList<> on_disable;
  engine::ActionList<> on_show;  // subclasses invoke these when they show and hide
  engine::ActionList<> on_hide;

  engine::ui::Canvas* Canvas_main() const { return canvas_main.Get(); }
  engine::ui::CanvasScaler* Canvas_scaler() const { return canvas_scaler.Get(); }
  engine::ui::RectTransform* Canvas_rect_transform() const { return canvas_rect_transform.Get(); }
  engine::Transform* Canvas_transform() const;

  bool Pointer_is_over_menu() const { return pointer_is_over_menu; }
  void Pointer_is_over_menu(bool over) { pointer_is_over_menu = over; }
  int Basic_sorting_order() const { return basic_sorting_order; }
  NotchAdaptedScreenOrientation Notch_adapted_screen_orientation() const {
    return notch_adapted_screen_orientation;
  }
  // Between enable and disable; overlays answer by their panel instead.
  virtual bool Is_active() const { return is_active; }

  // Cached on first read (a zero value is computed again) until
  // ResetScreenRatios, which the level manager calls when the window's size
  // changes. Canvas units per screen pixel, reference units per screen pixel,
  // and the screen's width over its height.
  engine::Vec2 Canvas_to_screen_ratio();
  engine::Vec2 Reference_resolution_to_screen_ratio();
  float Screen_width_to_height_ratio();
  engine::Vec2 CheckForCanvasToScreenRatio();
  engine::Vec2 CheckForReferenceResolutionToScreenRatio();
  // Forgets the three cached ratios: the next reads compute them again.
  void ResetScreenRatios();
  // Pixel width and height of main_camera (the window when it has none).
  engine::Vec2 Screen_pixel_size() const;

  // Clears the pointer flag one frame from now.
  void FreePointerAfterOneFrame();
  // Drops the pressed or highlighted look of the canvas's own button (or of
  // `button`): interactability off and on, and its pointer state cleared.
  void ResetButton();
  static void ResetButton(engine::ui::Button& button);
  // Makes `action` the button's only click listener; each click first resets the
  // button's look, then runs the action (none: only the reset).
  static void BindResettingClick(engine::ui::Button& button, std::function<void()> action);
  // Width of the text control's content on one line, UI units.
  static float GetWidthOfText(engine::ui::Text& text);
  // Copies anchored position (with z), size, anchors, pivot, rotation and scale.
  static void UpdateRectTransform(engine::ui::RectTransform& from, engine::ui::RectTransform& to);

  // --- layouts ---
  virtual void ApplyVerticalLayout();
  virtual void ApplyHorizontalLayout();
  virtual void ApplyVerticalLayout(bool force_rebuild_canvas, bool force_rebuild_content);
  virtual void ApplyHorizontalLayout(bool force_rebuild_canvas, bool force_rebuild_content);

  // Pointer enter and down set the flag, exit and up clear it (dragging adds
  // begin drag and drag setting it, end drag clearing it). The trigger is added
  // when the object has none.
  virtual PointerEventTrigger& CreateBaseEventTrigger(engine::SceneObject& current_object);
  virtual DraggingEventTrigger& CreateDraggingEventTrigger(engine::SceneObject& current_object);

  // --- hooks; overrides keep the base's steps ---
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 protected:
  void RebuildCanvasLayout();
  // Widens the notch-adaptive items for the current landscape side.
  void AdaptNotchItems();
  engine::Task FreePointerTask();

  bool pointer_is_over_menu = false;
  int basic_sorting_order = 0;
  bool is_active = false;
  NotchAdaptedScreenOrientation notch_adapted_screen_orientation =
      NotchAdaptedScreenOrientation::None;
  engine::Vec2 canvas_to_screen_ratio{0.0f};
  engine::Vec2 reference_resolution_to_screen_ratio{0.0f};
  float screen_width_to_height_ratio = 0.0f;
};

// The canvas's sorting order, or `fallback` without a canvas.
int SortingOrderOf(const CanvasBase& canvas, int fallback = 0);
// Sets the sorting order of the canvas's Canvas.
void SetSortingOrder(CanvasBase& canvas, int order);
// Activates or deactivates an object only when that changes something.
void SetActiveIfChanged(engine::SceneObject* object, bool active);

}  // namespace orvant::velmora::modules::generic
