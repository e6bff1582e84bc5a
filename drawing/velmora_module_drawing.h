#pragma once

// VelmoraModuleDrawing: the drawing mode opened on the paused picture. While it
// runs, the 3D camera stands still and the picture under it stays as it was;
// the drawing plane is seen through its own orthographic camera (DrawingCamera,
// the window's pixels), the elements' strokes are drawn by the stroke layer
// over the picture and their texts by the drawing screen's UI. It owns the
// board (elements, selection, undo queue), the gesture process, the option
// panel's mode, the writing field of a text being typed, the capture (read
// back at the end of a frame, written as JPEG or PNG, saved into the gallery
// album, optionally shared) and the saved drawing kept beside the picture, so
// that the same skater element at the same time opens with its drawing again.
//
// The drawing screen (CanvasDrawing) shows the buttons and feeds the pointer
// events and presses through here. Everything the mode makes is destroyed when
// it stops.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/velmora_module.h"
#include "drawing/drawing_board.h"
#include "drawing/drawing_capture.h"
#include "drawing/drawing_process.h"
#include "engine/core/weak_ref.h"
#include "engine/platform/gallery.h"
#include "engine/render/render_types.h"
#include "viewer/drawing_link.h"

namespace velmora::engine {
class SceneObject;
}
namespace velmora::engine::render {
class Renderer;
class StrokeRenderer;
}  // namespace velmora::engine::render
namespace velmora::engine::ui {
class InputField;
struct PointerEventData;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora::modules::drawing {

namespace engine = ::velmora::engine;

class CanvasDrawing;

enum class ScreenOptionsMode { Hidden = 0, Shown = 1, Fullscreen = 2 };

// What the drawing mode asks of the level around it; a hook left empty is skipped.
struct DrawingSceneHooks {
  // true: the 3D camera stops and the player's screen steps aside; false: both come back.
  std::function<void(bool drawing)> freeze_scene;
  // The skater element the picture shows and where its animation stands (the
  // saved drawing's key); no key: the drawing is not kept.
  std::function<std::string()> picture_element_key;
  std::function<float()> picture_time;
  // Hands a file to the platform's share sheet (the desktop shows it in its folder);
  // answers whether that started. Empty where the platform has none (the share
  // button is then hidden).
  std::function<bool(const std::filesystem::path&)> share_file;
  // Where the 3D picture lies in the window: x, y, width, height as fractions, y from
  // the bottom (the whole window when unbound). Outside it the window keeps whatever
  // was drawn there last, so the screen covers it.
  std::function<Vec4()> picture_viewport;
};

class VelmoraModuleDrawing : public generic::VelmoraModule, public DrawingModuleLink {
 public:
  static VelmoraModuleDrawing* Instance(engine::World& world);

  // Seconds the options panel takes to slide in or out at speed 1.
  static constexpr float kOptionsAnimationSeconds = 0.2f;

  // --- configuration ---
  std::string gallery_folder_name = "Velmora Captures";
  std::string screenshot_file_name = "Velmora Screenshot";
  ScreenshotEncoding screenshot_encoding = ScreenshotEncoding::JPG;
  float selection_holding_timeout = 0.0f;
  std::filesystem::path data_folder;                   // the capture file goes here
  std::shared_ptr<engine::platform::Gallery> gallery;  // null: saving fails with a dialog
  DrawingSceneHooks hooks;
  engine::WeakRef<CanvasDrawing> canvas_drawing;

  // --- state ---
  DrawingBoard& Board() { return *board_; }
  DrawingProcess* Process() { return process_.get(); }
  bool Drawing_mode_running() const { return process_ != nullptr; }
  bool Drawing_mode_is_open() const override { return Drawing_mode_running(); }
  ScreenOptionsMode Current_options_mode() const { return current_options_mode_; }
  bool Animation_in_progress() const { return animation_in_progress_; }
  // How far the options panel is out, 0 (hidden) to 1 (shown).
  float Options_reveal() const { return options_reveal_; }
  Vec4 Picture_viewport() const {
    return hooks.picture_viewport ? hooks.picture_viewport() : Vec4(0.0f, 0.0f, 1.0f, 1.0f);
  }
  // The frozen picture's area in pixels of the drawing camera (x, y, width, height, y
  // from the bottom); gestures start only inside it.
  Vec4 Picture_area() const;
  bool Inside_picture(Vec2 pixel) const;
  // The nearest point of the picture's area: a drag that runs off the picture keeps
  // shaping at its edge, where the result stays in sight.
  Vec2 ClampToPicture(Vec2 pixel) const;
  bool Can_share() const { return static_cast<bool>(hooks.share_file); }
  // The last capture's outcome (tests and the log).
  const CaptureSaveResult& Last_capture() const { return last_capture_; }
  // The file of the drawing saved with the last capture.
  const std::filesystem::path& Last_drawing_document() const { return last_document_; }
  // Objects and components the mode made and still holds (stroke renderers, text labels,
  // the writing field).
  std::size_t Presented_objects() const;

  // --- DrawingModuleLink ---
  void StartDrawingMode(std::function<void()> animate_canvas_action) override;
  void LeaveFullscreenOptions() override;
  void StopDrawingMode(std::function<void()> animate_canvas_action = {});

  // The options panel: Hidden → Shown and Shown → Hidden slide it; Fullscreen →
  // Hidden or Shown collapses it; every other pair only records `to` for later.
  // Ignored while a slide runs.
  void SetOptionsMode(ScreenOptionsMode from, ScreenOptionsMode to, float animation_speed,
                      std::function<void()> pre_process, std::function<void()> post_process);
  void EventOptionsModeAnimationComplete();

  // Deselects, then reads the screen back at the end of this frame; the capture
  // is written and saved (or shared) in the next update.
  void MakeScreenshot(ScreenshotAction action);

  // The screen's commands.
  void ChooseTool(DrawingElementType tool);
  void Undo();
  void Redo();
  void DeleteSelection();
  void ChooseColor(Vec4 color);
  void ChooseLineWidth(float virtual_scale);
  void ChooseFontSize(float virtual_scale);
  // A press inside the frame of the text being written, away from its handles,
  // belongs to the writing field: it takes the focus there and places the caret
  // (a drag then selects). Answers whether the field took it; the drag and the
  // release of a press it took go to it too.
  bool PressWritingField(engine::ui::PointerEventData& event);
  void DragWritingField(engine::ui::PointerEventData& event);
  void ReleaseWritingField(engine::ui::PointerEventData& event);
  // The field of the text being written, if one is open.
  engine::ui::InputField* Writing_field() const;

  // Reads this frame's keys: ctrl+Z undo, ctrl+shift+Z and ctrl+Y redo, Delete
  // deletes the selection, Escape leaves (nothing while a text field has the focus).
  void HandleKeys();

  void OnCreated() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  struct ElementView {
    const DrawingElement* element = nullptr;
    engine::WeakRef<engine::SceneObject> strokes;
    std::vector<engine::WeakRef<engine::SceneObject>> texts;
  };

  void Present();
  void PresentWritingField();
  void EndWriting();
  void DestroyViews();
  void UpdateCamera();
  void CaptureAtEndOfFrame(engine::render::Renderer& renderer);
  void FinishCapture();
  void ShowDialog(bool success);
  void SaveDrawingDocument();
  void ReopenSavedDrawing();

  std::unique_ptr<DrawingBoard> board_ = std::make_unique<DrawingBoard>();
  std::unique_ptr<DrawingProcess> process_;
  std::vector<ElementView> views_;
  engine::WeakRef<engine::SceneObject> writing_field_;
  const DrawingElement* writing_element_ = nullptr;

  ScreenOptionsMode current_options_mode_ = ScreenOptionsMode::Hidden;
  ScreenOptionsMode previous_options_mode_ = ScreenOptionsMode::Hidden;
  ScreenOptionsMode final_options_mode_ = ScreenOptionsMode::Shown;
  bool animation_in_progress_ = false;
  float animation_speed_ = 1.0f;
  float options_reveal_ = 0.0f;
  float reveal_from_ = 0.0f;
  float reveal_to_ = 0.0f;
  float animation_time_ = 0.0f;
  std::function<void()> active_animation_post_process_;

  std::optional<ScreenshotAction> pending_capture_;
  bool capture_read_ = false;
  engine::render::Image captured_window_;
  std::uint64_t overlay_pass_ = 0;
  bool overlay_added_ = false;
  CaptureSaveResult last_capture_;
  std::filesystem::path last_document_;
  bool frozen_ = false;
};

}  // namespace orvant::velmora::modules::drawing
