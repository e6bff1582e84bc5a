/*
 * Assembles the debug console in code: a canvas with a dark panel of text lines and a frame rate
 * field, plus two touch markers beside the panel. The pieces are created first and handed to a
 * CanvasDebug, which is then given to a DebugManager on the same object; activation and the
 * environment come last. The layout constants depend on each other, so panel height, margin, text
 * size and line count have to be changed together.
 */
#include "ui/debug_console_builder.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/canvas_debug.h"
#include "ui/debug_manager.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"

namespace orvant::velmora {

namespace {

namespace engine = ::velmora::engine;
namespace eui = ::velmora::engine::ui;
namespace style = ui_style;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;

// Above the lock screen: the console must stay readable whatever covers the screen.
constexpr int kSortingDebug = style::kSortingLockScreen + 100;
constexpr Vec4 kConsolePanel{0.02f, 0.03f, 0.05f, 0.86f};
// On the dark panel the console's colours are light shades of its defaults
// (black, yellow, red would not read on it).
constexpr Vec4 kMessageText{0.90f, 0.92f, 0.95f, 1.0f};
constexpr Vec4 kWarningText{1.0f, 0.84f, 0.25f, 1.0f};
constexpr Vec4 kErrorText{1.0f, 0.42f, 0.38f, 1.0f};
constexpr Vec4 kFrameRateText{0.45f, 0.85f, 0.55f, 1.0f};
constexpr Vec4 kTouchMarker{1.0f, 0.45f, 0.10f, 0.8f};
constexpr float kConsoleTextSize = 30.0f;
constexpr int kConsoleLines = 10;
constexpr float kConsoleLineHeight = 40.0f;
constexpr Vec2 kConsoleSize{1400.0f, 480.0f};
constexpr float kConsoleMargin = 24.0f;
constexpr float kTouchMarkerSize = 90.0f;

SceneObject* Anchored(engine::World& world, const char* name, SceneObject* parent, Vec2 anchor,
                      Vec2 size, Vec2 position) {
  return ui_building::Box(world, name, parent, anchor, size, position);
}

eui::Text* ConsoleText(SceneObject* object, Vec4 color, eui::TextAnchor alignment) {
  auto* text = object->AddComponent<eui::Text>();
  text->Font_family(std::string(style::kTextFamily));
  text->Font_size(kConsoleTextSize);
  text->Color(color);
  text->Alignment(alignment);
  text->Horizontal_overflow(eui::HorizontalOverflow::Wrap);
  text->Vertical_overflow(eui::VerticalOverflow::Truncate);
  // The console lies above the other canvases, so its graphics are no raycast targets; otherwise
  // they would take pointer input meant for the screens underneath.
  text->Raycast_target(false);
  return text;
}

SceneObject* TouchMarker(engine::World& world, const char* name, SceneObject* parent) {
  SceneObject* marker =
      Anchored(world, name, parent, Vec2(0.5f), Vec2(kTouchMarkerSize), Vec2(0.0f));
  auto* image = marker->AddComponent<eui::Image>();
  image->Color(kTouchMarker);
  image->Raycast_target(false);
  marker->SetActive(false);
  return marker;
}

}  // namespace

DebugManager* BuildDebugManager(engine::World& world,
                                const engine::platform::EnvironmentLookup& environment) {
  SceneObject* object = ui_building::MakeCanvasObject(world, "Canvas Debug", kSortingDebug);

  // Anchor (0, 1) is the top left corner and y grows upwards, so the offset (24, -24) moves the
  // panel inwards from both edges.
  SceneObject* panel = Anchored(world, "Panel Debug", object, Vec2(0.0f, 1.0f), kConsoleSize,
                                Vec2(kConsoleMargin, -kConsoleMargin));
  auto* backdrop = panel->AddComponent<eui::Image>();
  backdrop->Color(kConsolePanel);
  backdrop->Raycast_target(false);
  // One line a report, as many as the console keeps.
  SceneObject* message = world.CreateObject("Message Field", panel);
  eui::RectTransform& message_rect = eui::RequireRectTransform(*message);
  message_rect.StretchToParent();
  // The field becomes 1400 - 48 = 1352 wide and 480 - 48 - 30 = 402 high, just enough for ten
  // lines of 40. With a centred pivot, the shift by -15 puts the extra 30 at the top: a gap of 54
  // above and 24 below.
  message_rect.Size_delta(Vec2(-2.0f * kConsoleMargin, -2.0f * kConsoleMargin - kConsoleTextSize));
  message_rect.Anchored_position(Vec2(0.0f, -0.5f * kConsoleTextSize));
  std::vector<engine::WeakRef<eui::Text>> lines;
  for (int i = 0; i < kConsoleLines; ++i) {
    const std::string name = "Message Line " + std::to_string(i + 1);
    SceneObject* line = world.CreateObject(name, message);
    eui::RectTransform& rect = eui::RequireRectTransform(*line);
    // Anchors at both top corners tie the line's width to the field, while its height stays 40.
    // Offsets run from 0 for the first line to -360 for the tenth, which ends at -400.
    rect.Anchor_min(Vec2(0.0f, 1.0f));
    rect.Anchor_max(Vec2(1.0f, 1.0f));
    rect.Pivot(Vec2(0.0f, 1.0f));
    rect.Size_delta(Vec2(0.0f, kConsoleLineHeight));
    rect.Anchored_position(Vec2(0.0f, -kConsoleLineHeight * static_cast<float>(i)));
    eui::Text* text = ConsoleText(line, Vec4(0.0f, 0.0f, 0.0f, 1.0f), eui::TextAnchor::Upper_left);
    // Replaces the wrapping and truncation set by ConsoleText: a long report runs on past the edge
    // instead of wrapping into the next line's slot.
    text->Horizontal_overflow(eui::HorizontalOverflow::Overflow);
    text->Vertical_overflow(eui::VerticalOverflow::Overflow);
    lines.push_back(text);
  }
  SceneObject* fps = Anchored(world, "FPS Field", panel, Vec2(1.0f), Vec2(360.0f, 44.0f),
                              Vec2(-kConsoleMargin, -kConsoleMargin * 0.5f));
  eui::Text* fps_text = ConsoleText(fps, kFrameRateText, eui::TextAnchor::Upper_right);

  auto* console = object->AddComponent<modules::generic::CanvasDebug>();
  console->panel_debug = &eui::RequireRectTransform(*panel);
  console->message_lines = std::move(lines);
  console->message_color = kMessageText;
  console->warning_color = kWarningText;
  console->error_color = kErrorText;
  console->fps_field = fps_text;
  console->first_touch_visualization = TouchMarker(world, "First Touch", object);
  console->second_touch_visualization = TouchMarker(world, "Second Touch", object);

  auto* manager = object->AddComponent<DebugManager>();
  manager->canvas_debug = console;
  // Both limits match the number of text lines built. The manager's value wins later, since its
  // OnUpdate copies it over the console's.
  console->limit_counter = kConsoleLines;
  manager->limit_counter = kConsoleLines;
  // DebugManager::OnCreated hides and empties the console through canvas_debug, so the references
  // are assigned before activation.
  object->SetActive(true);
  // A later manager has removed its own object by now; the first keeps its switches.
  if (manager->Is_instance()) manager->ApplyEnvironment(environment);
  // On a repeated build this is the earlier, registered manager, not the one just created.
  return DebugManager::Instance(world);
}

}  // namespace orvant::velmora
