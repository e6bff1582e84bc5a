/*
 * Runs the drawing mode from start to stop: it sets up the board, turns commands and keys into
 * calls on the drawing process, mirrors the board's elements in scene objects, and saves the
 * picture with its document. The process exists only while the mode runs, so its null check guards
 * most entry points. In a frame, OnUpdate advances input and animation, OnLateUpdate presents the
 * elements, and a render overlay pass reads the pixels if a capture is pending; the next OnUpdate
 * writes them out. Scene objects are held by weak references, because they can vanish on their
 * own.
 */
#include "drawing/velmora_module_drawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "drawing/canvas_drawing.h"
#include "drawing/drawing_document.h"
#include "drawing/drawing_element_text.h"
#include "drawing/drawing_presenter.h"
#include "engine/core/diagnostics.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/stroke_layer.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "ui/canvas_dialog.h"
#include "ui/ui_style.h"

namespace orvant::velmora::modules::drawing {

namespace eui = ::velmora::engine::ui;
namespace render = ::velmora::engine::render;
using engine::Log;
using engine::Severity;

namespace {

// Past the UI's own pass: the picture as the user sees it, the screen included.
constexpr int kCaptureOverlayOrder = 1000;

// Labels do not take pointer hits, so a press on one reaches what lies beneath it. Lines wrap at
// the width, while text taller than the rectangle still shows.
eui::Text* MakeText(engine::World& world, engine::SceneObject* parent, const char* name) {
  engine::SceneObject* object = world.CreateObject(name, parent);
  eui::RequireRectTransform(*object);
  auto* text = object->AddComponent<eui::Text>();
  text->Font_family(std::string(ui_style::kTextFamily));
  text->Alignment(eui::TextAnchor::Upper_left);
  text->Horizontal_overflow(eui::HorizontalOverflow::Wrap);
  text->Vertical_overflow(eui::VerticalOverflow::Overflow);
  text->Raycast_target(false);
  return text;
}

// A selected element's handles over its strokes: a dot with a light rim for an
// editing handle, a ring (or a square) for a movement handle.
void AppendMarkers(const DrawingElement& element, const DrawingCamera& camera,
                   std::vector<StrokePath>& paths) {
  // In pixels, like the marker positions, so handles keep their size on screen whatever the
  // camera's orthographic size is.
  constexpr float kRadius = 11.0f;
  constexpr int kSegments = 24;
  for (const HandleMarker& marker : element.Markers(camera)) {
    if (marker.alpha <= 0.0f) continue;
    const Vec2 c = marker.screen_position;
    StrokePath outline;
    outline.closed = true;
    outline.width = 3.0f;
    outline.color = Vec4(1.0f, 1.0f, 1.0f, marker.alpha);
    if (marker.shape == MarkerShape::Movement_square) {
      outline.points = {c + Vec2(-kRadius, -kRadius), c + Vec2(kRadius, -kRadius),
                        c + Vec2(kRadius, kRadius), c + Vec2(-kRadius, kRadius)};
    } else {
      for (int i = 0; i < kSegments; ++i) {
        // The angle runs counter-clockwise from the right: i = 6 gives a quarter turn, the point
        // 11 pixels above the centre. The first point is not repeated at the end because the path
        // is closed.
        const float a = 6.2831853f * static_cast<float>(i) / kSegments;
        outline.points.push_back(c + kRadius * Vec2(std::cos(a), std::sin(a)));
      }
    }
    if (marker.shape == MarkerShape::Editing) {
      // Copied while the outline still has its points, which are moved away below. The fill enters
      // the list before the outline, so the rim follows it.
      StrokePath dot = outline;
      dot.filled = true;
      dot.color = Vec4(ui_style::kAccent.r, ui_style::kAccent.g, ui_style::kAccent.b, marker.alpha);
      paths.push_back(std::move(dot));
    }
    paths.push_back(std::move(outline));
  }
}

}  // namespace

VelmoraModuleDrawing* VelmoraModuleDrawing::Instance(engine::World& world) {
  return world.FindObjectOfType<VelmoraModuleDrawing>(true);
}

void VelmoraModuleDrawing::OnCreated() {
  if (CanvasDrawing* canvas = canvas_drawing.Get()) canvas->Object().SetActive(false);
}

// Counts objects that are still alive: a view with strokes and two labels gives three, and an open
// writing field makes it four.
std::size_t VelmoraModuleDrawing::Presented_objects() const {
  std::size_t count = writing_field_.Get() != nullptr ? 1 : 0;
  for (const ElementView& view : views_) {
    if (view.strokes.Get() != nullptr) ++count;
    for (const auto& text : view.texts) {
      if (text.Get() != nullptr) ++count;
    }
  }
  return count;
}

// --- the mode ---

void VelmoraModuleDrawing::StartDrawingMode(std::function<void()> animate_canvas_action) {
  // A second start changes nothing, and its animation callback does not run.
  if (Drawing_mode_running()) return;
  CanvasDrawing* canvas = canvas_drawing.Get();
  // Checked before anything is touched, so a missing screen leaves the board, the scene and the
  // hooks as they were.
  if (canvas == nullptr) {
    Log(Severity::Warning, "the drawing mode needs its screen");
    return;
  }
  // Viewport, placeholder text and glyph measure are set before a saved drawing is opened, so its
  // elements find them in place.
  UpdateCamera();
  board_->Localized_initial_text(
      canvas->text_header.Get() != nullptr
          ? generic::ResolveLocalizedText(World(), generic::LocalizedString{"drawing.initial_text"})
          : std::string("Text"));
  if (auto* ui = engine::Instance<eui::UiSystem>::Get(World()))
    board_->Glyph_measure(UiGlyphMeasure(*ui));
  board_->StartDrawingMode();
  ReopenSavedDrawing();
  // Created after the saved drawing is opened, so the process begins on a board that already holds
  // those elements.
  process_ = std::make_unique<DrawingProcess>(*board_, selection_holding_timeout);
  current_options_mode_ = ScreenOptionsMode::Hidden;
  previous_options_mode_ = ScreenOptionsMode::Hidden;
  final_options_mode_ = ScreenOptionsMode::Shown;
  animation_in_progress_ = false;
  options_reveal_ = 0.0f;
  if (hooks.freeze_scene) hooks.freeze_scene(true);
  // Remembers that the mode has frozen the scene, so that stopping releases it once.
  frozen_ = true;
  if (auto* system = engine::Instance<render::RenderSystem>::Get(World())) {
    // The render system keeps this callback, so it holds the module weakly and does nothing once
    // the module is gone.
    engine::WeakRef<VelmoraModuleDrawing> weak = Weak<VelmoraModuleDrawing>();
    overlay_pass_ = system->AddOverlayPass(kCaptureOverlayOrder, [weak](render::Renderer& r) {
      if (VelmoraModuleDrawing* self = weak.Get()) self->CaptureAtEndOfFrame(r);
    });
    // Marks the pass handle as valid. Without a render system no pass is added, and stopping has
    // none to remove.
    overlay_added_ = true;
  }
  canvas->Object().SetActive(true);
  canvas->SetToolButtonsInteractable(DrawingElementType::None);
  canvas->UpdateOptions(nullptr);
  if (canvas->button_share.Get() != nullptr) canvas->button_share->Object().SetActive(Can_share());
  if (animate_canvas_action) animate_canvas_action();
  // Enabled last, when process, canvas and overlay pass are ready for the first update.
  SetEnabled(true);
  Log(Severity::Message, "drawing mode started");
}

// Fullscreen to Hidden starts at the current reveal value, so the panel closes from where it
// stands.
void VelmoraModuleDrawing::LeaveFullscreenOptions() {
  SetOptionsMode(ScreenOptionsMode::Fullscreen, ScreenOptionsMode::Hidden, 1.0f, nullptr, nullptr);
}

void VelmoraModuleDrawing::StopDrawingMode(std::function<void()> animate_canvas_action) {
  if (!Drawing_mode_running()) return;
  // Has to come before the process is released, because EndWriting hands the typed text to it.
  EndWriting();
  process_.reset();
  // A capture that was requested or read but not yet finished is dropped, and no file is written
  // for it.
  pending_capture_.reset();
  capture_read_ = false;
  captured_window_ = {};
  if (overlay_added_) {
    if (auto* system = engine::Instance<render::RenderSystem>::Get(World()))
      system->RemoveOverlayPass(overlay_pass_);
    overlay_added_ = false;
  }
  // During shutdown the steps that touch the board, the canvas, the hooks and the caller's
  // animation are skipped.
  if (Module_state() == ModuleState::Quitting) return;
  board_->StopDrawingMode();
  DestroyViews();
  if (CanvasDrawing* canvas = canvas_drawing.Get()) canvas->Object().SetActive(false);
  if (frozen_ && hooks.freeze_scene) hooks.freeze_scene(false);
  frozen_ = false;
  if (animate_canvas_action) animate_canvas_action();
  Log(Severity::Message, "drawing mode finished");
}

void VelmoraModuleDrawing::OnDisabled() { StopDrawingMode(); }
// StopDrawingMode returns early when the mode is not running, so the views are also cleared here.
// A repeated call finds an empty list.
void VelmoraModuleDrawing::OnDestroyed() {
  StopDrawingMode();
  DestroyViews();
}

// Scales the viewport's fractions to pixels as x, y, width and height. On a 1280 by 720 view,
// (0.25, 0, 0.5, 1) becomes (320, 0, 640, 720).
Vec4 VelmoraModuleDrawing::Picture_area() const {
  const Vec4 view = Picture_viewport();
  const Vec2 size = board_->Camera().viewport;
  return {view.x * size.x, view.y * size.y, view.z * size.x, view.w * size.y};
}

// All four edges count as inside: for an area starting at x 320 and 640 wide, both 320 and 960
// pass.
bool VelmoraModuleDrawing::Inside_picture(Vec2 pixel) const {
  const Vec4 area = Picture_area();
  return pixel.x >= area.x && pixel.y >= area.y && pixel.x <= area.x + area.z &&
         pixel.y <= area.y + area.w;
}

// std::clamp is undefined when its upper bound lies below the lower one. The max prevents that,
// and a negative size pins the pixel to the lower edge.
Vec2 VelmoraModuleDrawing::ClampToPicture(Vec2 pixel) const {
  const Vec4 area = Picture_area();
  return {std::clamp(pixel.x, area.x, std::max(area.x, area.x + area.z)),
          std::clamp(pixel.y, area.y, std::max(area.y, area.y + area.w))};
}

void VelmoraModuleDrawing::UpdateCamera() {
  // The window size is only a fallback. Pixels are read and drawn in framebuffer units, which can
  // differ from window units on dense displays.
  engine::IVec2 size = World().Input().window_size;
  if (auto* system = engine::Instance<render::RenderSystem>::Get(World()))
    size = system->Framebuffer_size();
  // Keeps the last good camera when there is no surface, as with a minimized window. A zero
  // viewport would make pixels per unit zero, and ScreenToWorldPoint divides by it.
  if (size.x <= 0 || size.y <= 0) return;
  DrawingCamera camera = board_->Camera();
  camera.viewport = Vec2(static_cast<float>(size.x), static_cast<float>(size.y));
  board_->Camera(camera);
  // Picture_area reads the viewport from the board's camera, so the camera has to be stored first.
  board_->Picture_area(Picture_area());
}

// --- options panel ---

void VelmoraModuleDrawing::SetOptionsMode(ScreenOptionsMode from, ScreenOptionsMode to,
                                          float animation_speed, std::function<void()> pre_process,
                                          std::function<void()> post_process) {
  // A request made during an animation is dropped whole, and neither of its callbacks is called.
  if (animation_in_progress_) return;
  bool animated = false;
  if (from == ScreenOptionsMode::Hidden && to == ScreenOptionsMode::Shown) {
    animated = true;
    reveal_from_ = 0.0f;
    reveal_to_ = 1.0f;
  } else if (from == ScreenOptionsMode::Shown && to == ScreenOptionsMode::Hidden) {
    animated = true;
    reveal_from_ = 1.0f;
    reveal_to_ = 0.0f;
  } else if (from == ScreenOptionsMode::Fullscreen && to != ScreenOptionsMode::Fullscreen) {
    animated = true;
    // Starts from the present reveal so the panel does not jump. With a reveal of 0 and Hidden as
    // target it runs from 0 to 0, and completion still follows.
    reveal_from_ = options_reveal_;
    reveal_to_ = to == ScreenOptionsMode::Shown ? 1.0f : 0.0f;
  }
  if (animated) {
    if (pre_process) pre_process();
    animation_in_progress_ = true;
    // The floor keeps a zero or negative speed from stalling the animation. A speed of 2 halves
    // its duration.
    animation_speed_ = std::max(animation_speed, 0.01f);
    animation_time_ = 0.0f;
  }
  // While an animation runs the current mode is still the one it started from; completion switches
  // it to the final mode.
  current_options_mode_ = from;
  final_options_mode_ = to;
  active_animation_post_process_ = std::move(post_process);
}

// The state is settled before the callback runs, so the callback may start another animation.
// Emptying the stored callback first keeps it from running twice and from erasing one that the new
// animation stores.
void VelmoraModuleDrawing::EventOptionsModeAnimationComplete() {
  previous_options_mode_ = current_options_mode_;
  options_reveal_ = reveal_to_;
  animation_in_progress_ = false;
  current_options_mode_ = final_options_mode_;
  if (auto post = std::exchange(active_animation_post_process_, nullptr)) post();
  if (CanvasDrawing* canvas = canvas_drawing.Get()) canvas->Layout();
}

// --- commands ---

void VelmoraModuleDrawing::ChooseTool(DrawingElementType tool) {
  if (!process_) return;
  // Text is handed over only while the written element is still the active one, so this comes
  // before the tool change.
  EndWriting();
  process_->ChooseTool(tool);
  if (current_options_mode_ == ScreenOptionsMode::Shown)
    SetOptionsMode(ScreenOptionsMode::Shown, ScreenOptionsMode::Hidden, 1.0f, nullptr, nullptr);
}

void VelmoraModuleDrawing::Undo() {
  if (!process_) return;
  // Closes an open text edit first, so that the undo does not run underneath a field still bound
  // to its element.
  EndWriting();
  if (current_options_mode_ == ScreenOptionsMode::Shown)
    SetOptionsMode(ScreenOptionsMode::Shown, ScreenOptionsMode::Hidden, 1.0f, nullptr, nullptr);
  process_->Undo();
}

void VelmoraModuleDrawing::Redo() {
  if (!process_) return;
  EndWriting();
  if (current_options_mode_ == ScreenOptionsMode::Shown)
    SetOptionsMode(ScreenOptionsMode::Shown, ScreenOptionsMode::Hidden, 1.0f, nullptr, nullptr);
  process_->Redo();
}

void VelmoraModuleDrawing::DeleteSelection() {
  // With nothing selected the options panel stays as it is.
  if (!process_ || board_->Active_element() == nullptr) return;
  EndWriting();
  process_->DeleteSelection();
  if (current_options_mode_ == ScreenOptionsMode::Shown)
    SetOptionsMode(ScreenOptionsMode::Shown, ScreenOptionsMode::Hidden, 1.0f, nullptr, nullptr);
}

// This and the two setters below do not close the writing field themselves. PresentWritingField
// carries a changed look to it on the next frame.
void VelmoraModuleDrawing::ChooseColor(Vec4 color) {
  if (process_) process_->ChooseColor(color);
}
void VelmoraModuleDrawing::ChooseLineWidth(float virtual_scale) {
  if (process_) process_->ChooseLineWidth(virtual_scale);
}
void VelmoraModuleDrawing::ChooseFontSize(float virtual_scale) {
  if (process_) process_->ChooseFontSize(virtual_scale);
}

void VelmoraModuleDrawing::HandleKeys() {
  if (!process_) return;
  const engine::Input& input = World().Input();
  if (input.keys_pressed.none()) return;
  if (writing_field_.Get() != nullptr) {
    if (auto* field = writing_field_->GetComponent<eui::InputField>()) {
      // While the user types, the keys belong to the text: Delete and Ctrl+Z must not remove or
      // undo elements.
      if (field->Is_focused()) return;
    }
  }
  using engine::Key;
  const bool ctrl = input.Held(Key::Left_ctrl) || input.Held(Key::Right_ctrl);
  const bool shift = input.Held(Key::Left_shift) || input.Held(Key::Right_shift);
  if (ctrl && input.Pressed(Key::Z)) {
    // Redo answers to both Ctrl+Shift+Z and Ctrl+Y.
    if (shift) {
      Redo();
    } else {
      Undo();
    }
  } else if (ctrl && input.Pressed(Key::Y)) {
    Redo();
  } else if (input.Pressed(Key::Delete)) {
    DeleteSelection();
  } else if (input.Pressed(Key::Escape)) {
    StopDrawingMode();
  }
}

// --- frames ---

void VelmoraModuleDrawing::OnUpdate() {
  if (!process_) return;
  // The pixels were read by the overlay pass of an earlier frame; writing files is left to the
  // update, outside rendering.
  if (capture_read_) FinishCapture();
  UpdateCamera();
  HandleKeys();
  // Escape in HandleKeys stops the mode and releases the process, so it is checked again before
  // use.
  if (!process_) return;
  // Unscaled time keeps holding times and the panel animation going even when the scene's time
  // scale is zero.
  process_->Advance(World().Time().Unscaled_delta_time());
  if (animation_in_progress_) {
    animation_time_ += World().Time().Unscaled_delta_time() * animation_speed_;
    const float t = std::clamp(animation_time_ / kOptionsAnimationSeconds, 0.0f, 1.0f);
    // Linear between the ends: from 1 to 0, a quarter of the way through gives 0.75.
    options_reveal_ = reveal_from_ + (reveal_to_ - reveal_from_) * t;
    if (t >= 1.0f) EventOptionsModeAnimationComplete();
  }
}

void VelmoraModuleDrawing::OnLateUpdate() {
  if (!process_) return;
  // Elements added during the update are started before they are presented for the first time.
  board_->StartPendingElements();
  Present();
}

// Matches the views to the board's elements by pointer, removes stale ones, creates missing ones
// and refreshes the rest. Without a canvas or its text panel the strokes are still shown, but
// labels are neither created nor updated.
void VelmoraModuleDrawing::Present() {
  CanvasDrawing* canvas = canvas_drawing.Get();
  eui::RectTransform* text_panel = canvas ? canvas->panel_drawing.Get() : nullptr;
  const auto elements = board_->Drawing_elements();
  // Views of elements the board no longer holds go first.
  std::erase_if(views_, [&](ElementView& view) {
    // The stored element pointer is only compared, not followed, because the element may already
    // be destroyed.
    const bool held = std::any_of(elements.begin(), elements.end(),
                                  [&](const auto& e) { return e.get() == view.element; });
    if (held) return false;
    if (engine::SceneObject* strokes = view.strokes.Get()) World().Destroy(strokes);
    for (auto& text : view.texts) {
      if (engine::SceneObject* object = text.Get()) World().Destroy(object);
    }
    return true;
  });
  for (const auto& element : elements) {
    auto found = std::find_if(views_.begin(), views_.end(),
                              [&](const ElementView& v) { return v.element == element.get(); });
    if (found == views_.end()) {
      ElementView view;
      view.element = element.get();
      engine::SceneObject* object = World().CreateObject(element->Name() + " Strokes", &Object());
      object->AddComponent<render::StrokeRenderer>();
      view.strokes = object->Weak();
      views_.push_back(std::move(view));
      // push_back may reallocate the list, so the iterator is taken anew.
      found = std::prev(views_.end());
    }
    if (engine::SceneObject* strokes = found->strokes.Get()) {
      if (auto* renderer = strokes->GetComponent<render::StrokeRenderer>()) {
        std::vector<StrokePath> paths = element->StrokePaths(board_->Camera());
        // Markers join the element's own paths, so they share its order, and a moved handle counts
        // as a stroke change.
        AppendMarkers(*element, board_->Camera(), paths);
        PresentStrokes(std::move(paths), element->Render_order(), *renderer);
      }
    }
    std::vector<OverlayText> texts = element->OverlayTexts(board_->Camera());
    // The writing field shows the text being edited; a label for it would draw the same text
    // twice.
    std::erase_if(texts, [](const OverlayText& t) { return t.editing; });
    // Surplus labels go from the back: with three labels and one text, two are destroyed and the
    // first is reused.
    while (found->texts.size() > texts.size()) {
      if (engine::SceneObject* object = found->texts.back().Get()) World().Destroy(object);
      found->texts.pop_back();
    }
    if (text_panel == nullptr) continue;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The size test comes first, so the index is not read past the end. A label destroyed
      // elsewhere is replaced in its own slot, which keeps labels and texts paired by index.
      if (i == found->texts.size() || found->texts[i].Get() == nullptr) {
        eui::Text* label = MakeText(World(), &text_panel->Object(), "Element Text");
        if (i == found->texts.size()) {
          found->texts.push_back(label->Object().Weak());
        } else {
          found->texts[i] = label->Object().Weak();
        }
      }
      engine::SceneObject* object = found->texts[i].Get();
      PresentOverlayText(texts[i], *object->GetComponent<eui::Text>(),
                         eui::RequireRectTransform(*object));
    }
  }
  PresentWritingField();
}

// Removes the writing field without handing over its text, so EndWriting has to run first if the
// text is to be kept.
void VelmoraModuleDrawing::DestroyViews() {
  for (ElementView& view : views_) {
    if (engine::SceneObject* strokes = view.strokes.Get()) World().Destroy(strokes);
    for (auto& text : view.texts) {
      if (engine::SceneObject* object = text.Get()) World().Destroy(object);
    }
  }
  views_.clear();
  if (engine::SceneObject* field = writing_field_.Get()) World().Destroy(field);
  writing_field_ = {};
  writing_element_ = nullptr;
}

// --- the writing field ---

void VelmoraModuleDrawing::PresentWritingField() {
  auto* text = dynamic_cast<DrawingElementText*>(board_->Active_element());
  const bool editing = text != nullptr && text->Text_area().editing;
  if (!editing) {
    if (writing_field_.Get() != nullptr) EndWriting();
    return;
  }
  CanvasDrawing* canvas = canvas_drawing.Get();
  eui::RectTransform* panel = canvas ? canvas->panel_writing.Get() : nullptr;
  if (panel == nullptr) return;
  std::vector<OverlayText> overlays = text->OverlayTexts(board_->Camera());
  if (overlays.empty()) return;
  const OverlayText& overlay = overlays.front();
  if (writing_field_.Get() == nullptr || writing_element_ != text) {
    // The field belongs to another element here, so EndWriting removes it without passing its
    // content to the newly active text.
    if (writing_field_.Get() != nullptr) EndWriting();
    engine::SceneObject* object = World().CreateObject("Writing Field", &panel->Object());
    eui::RequireRectTransform(*object);
    eui::Text* shown = MakeText(World(), object, "Text");
    auto& shown_rect = eui::RequireRectTransform(shown->Object());
    // Anchored to opposite corners with no extra size, the label fills the field and follows it
    // when only the field's rectangle is moved.
    shown_rect.Anchor_min(Vec2(0.0f));
    shown_rect.Anchor_max(Vec2(1.0f));
    shown_rect.Size_delta(Vec2(0.0f));
    // The placeholder shows faintly while the field is empty.
    eui::Text* hint = MakeText(World(), object, "Placeholder");
    auto& hint_rect = eui::RequireRectTransform(hint->Object());
    hint_rect.Anchor_min(Vec2(0.0f));
    hint_rect.Anchor_max(Vec2(1.0f));
    hint_rect.Size_delta(Vec2(0.0f));
    hint->Content(board_->Localized_initial_text());
    auto* field = object->AddComponent<eui::InputField>();
    field->text_component = shown;
    field->placeholder = hint;
    field->caret_color = overlay.color;
    field->Line_type(eui::LineType::Multi_line);
    // Filled without notification and before the listeners are attached, so the initial text is
    // not taken for typing.
    field->SetTextWithoutNotify(text->Text_area().main_text);
    // A new text's placeholder is selected whole: typing replaces it.
    if (text->Shows_initial_text()) field->SelectRange(0, field->Content().size());
    engine::WeakRef<VelmoraModuleDrawing> weak = Weak<VelmoraModuleDrawing>();
    field->On_value_changed().AddListener([weak](const std::string& typed) {
      VelmoraModuleDrawing* self = weak.Get();
      if (self == nullptr || !self->process_) return;
      // Typed text goes to the element only if it is both active and the one this field was opened
      // for.
      if (auto* written = dynamic_cast<DrawingElementText*>(self->board_->Active_element());
          written != nullptr && written == self->writing_element_) {
        written->OnValueChanged(typed);
      }
    });
    field->On_end_edit().AddListener([weak](const std::string& typed) {
      VelmoraModuleDrawing* self = weak.Get();
      if (self == nullptr || !self->process_) return;
      self->process_->EndTextEdit(typed);
    });
    // Recorded before the field is selected, so anything reacting to the selection already finds
    // it.
    writing_field_ = object->Weak();
    writing_element_ = text;
    if (auto* events = engine::Instance<eui::EventSystem>::Get(World()))
      events->SetSelected(object);
  }
  engine::SceneObject* object = writing_field_.Get();
  eui::InputField* field = object->GetComponent<eui::InputField>();
  eui::Text* shown = field->text_component.Get();
  if (shown == nullptr) return;
  // The field shows what it holds (with the input method's composition): only its
  // place and its look follow the element.
  OverlayText look = overlay;
  look.text = shown->Content();
  // Typed text keeps its full alpha; the hint below is dimmed separately, from 1.0 to 0.5 for an
  // opaque colour.
  look.shows_placeholder = false;
  // Two objects are involved: the look goes to the child label, the position and size to the field
  // that contains it.
  PresentOverlayText(look, *shown, eui::RequireRectTransform(*object));
  field->caret_color = overlay.color;
  if (auto* hint = dynamic_cast<eui::Text*>(field->placeholder.Get())) {
    hint->Font_size(static_cast<float>(overlay.font_size));
    hint->Color(Vec4(overlay.color.r, overlay.color.g, overlay.color.b, 0.5f * overlay.color.a));
  }
}

eui::InputField* VelmoraModuleDrawing::Writing_field() const {
  engine::SceneObject* object = writing_field_.Get();
  return object != nullptr ? object->GetComponent<eui::InputField>() : nullptr;
}

// Returns true when the field takes the press. False means it lies outside the frame, near a
// handle, or that no matching field is open, and the caller may use it otherwise.
bool VelmoraModuleDrawing::PressWritingField(eui::PointerEventData& event) {
  // Within this many pixels of a handle's mark the press grabs the handle.
  constexpr float kHandleReach = 18.0f;
  eui::InputField* field = Writing_field();
  const auto* text = dynamic_cast<const DrawingElementText*>(board_->Active_element());
  if (field == nullptr || text == nullptr || text != writing_element_ || !process_) return false;
  if (!text->FrameHolds(event.position, board_->Camera())) return false;
  for (const HandleMarker& marker : text->Markers(board_->Camera())) {
    // The reach goes 7 pixels past the drawn radius of 11. A press 10 across and 14 up, about 17.2
    // away, takes the handle; 13 and 13, about 18.4, goes to the text.
    if (glm::length(marker.screen_position - event.position) <= kHandleReach) return false;
  }
  if (auto* events = engine::Instance<eui::EventSystem>::Get(World()))
    events->SetSelected(&field->Object());
  field->OnPointerDown(event);
  return true;
}

// The field can close between press and release, so a drag or release without one is ignored.
void VelmoraModuleDrawing::DragWritingField(eui::PointerEventData& event) {
  if (eui::InputField* field = Writing_field()) field->OnDrag(event);
}

void VelmoraModuleDrawing::ReleaseWritingField(eui::PointerEventData& event) {
  if (eui::InputField* field = Writing_field()) field->OnPointerUp(event);
}

void VelmoraModuleDrawing::EndWriting() {
  engine::SceneObject* object = writing_field_.Get();
  if (object == nullptr) return;
  // Cleared before the text is handed over, so a nested call to EndWriting returns at once.
  writing_field_ = {};
  auto* field = object->GetComponent<eui::InputField>();
  auto* text = dynamic_cast<DrawingElementText*>(board_->Active_element());
  // The text is passed on only if its element is still active and still editing. An edit that has
  // already ended is not ended a second time.
  if (field != nullptr && process_ && text != nullptr && text == writing_element_ &&
      text->Text_area().editing) {
    process_->EndTextEdit(field->Content());
  }
  writing_element_ = nullptr;
  World().Destroy(object);
}

// --- capture ---

void VelmoraModuleDrawing::MakeScreenshot(ScreenshotAction action) {
  // Only requests the capture; CaptureAtEndOfFrame reads the pixels and FinishCapture writes them.
  // A second request is ignored until the first is finished.
  if (!process_ || pending_capture_) return;
  if (action == ScreenshotAction::Share && !Can_share()) return;
  // Closing the field and dropping the selection keeps the caret and the handles out of the
  // picture.
  EndWriting();
  board_->DeselectAllDrawingElements();
  if (CanvasDrawing* canvas = canvas_drawing.Get()) {
    canvas->SetToolButtonsInteractable(DrawingElementType::None);
    if (canvas->button_share.Get() != nullptr) canvas->button_share->Interactable(false);
  }
  pending_capture_ = action;
  capture_read_ = false;
}

void VelmoraModuleDrawing::CaptureAtEndOfFrame(render::Renderer& renderer) {
  // Runs with each rendered frame, but reads the window only once per request.
  if (!pending_capture_ || capture_read_) return;
  // The frame in which the selection was dropped has been drawn: read it now.
  captured_window_ = renderer.ReadPixels(render::RenderTargetId::Window);
  capture_read_ = true;
}

void VelmoraModuleDrawing::FinishCapture() {
  // Requires a pending capture. OnUpdate calls this only after the pixels were read, which happens
  // only for a request.
  const ScreenshotAction action = *pending_capture_;
  pending_capture_.reset();
  capture_read_ = false;
  const engine::platform::Image picture = CapturedPicture(std::move(captured_window_));
  captured_window_ = {};
  last_capture_ = WriteCapture(picture, screenshot_encoding, data_folder, screenshot_file_name,
                               gallery.get(), gallery_folder_name, CurrentYear());
  if (last_capture_.saved) {
    Log(Severity::Message, "drawing saved: " + last_capture_.gallery_path.string());
    // Follows WriteCapture because the document goes into the folder of the picture just saved.
    SaveDrawingDocument();
  } else {
    Log(Severity::Warning, "the drawing could not be saved: " + last_capture_.error);
  }
  // What is shared is the gallery's picture when there is one: it stays where the user
  // keeps pictures, while the capture file is replaced by the next capture.
  bool shared = false;
  // Sharing needs only a written capture file, so it can go ahead when the copy to the gallery
  // failed.
  if (action == ScreenshotAction::Share && last_capture_.written && hooks.share_file) {
    const std::filesystem::path& shown =
        last_capture_.saved ? last_capture_.gallery_path : last_capture_.capture_path;
    shared = hooks.share_file(shown);
    if (!shared) Log(Severity::Warning, "the picture could not be shared: " + shown.string());
  }
  // A share that did not start says where the picture went instead.
  if (!shared) ShowDialog(last_capture_.saved);
  if (CanvasDrawing* canvas = canvas_drawing.Get()) {
    if (canvas->button_share.Get() != nullptr) canvas->button_share->Interactable(true);
  }
}

void VelmoraModuleDrawing::ShowDialog(bool success) {
  auto* dialog = generic::CanvasDialog::Instance(World());
  if (dialog == nullptr) return;
  generic::DialogLocalizedKit kit;
  kit.Message =
      generic::LocalizedString{success ? "drawing.saving_success" : "drawing.saving_failure"};
  kit.Button_caption_first =
      generic::LocalizedString{success ? "drawing.button_ok" : "drawing.button_cancel"};
  // The dialog may be gone when its button is pressed, so the callback holds it weakly.
  engine::WeakRef<generic::CanvasDialog> weak = dialog->Weak<generic::CanvasDialog>();
  dialog->Show(kit, [weak, success] {
    if (generic::CanvasDialog* d = weak.Get()) {
      d->Hide();
      d->Dialog_state(success ? generic::DialogState::Accepted : generic::DialogState::Canceled);
    }
  });
}

// --- the saved drawing ---

void VelmoraModuleDrawing::SaveDrawingDocument() {
  if (!hooks.picture_element_key) return;
  const std::string key = hooks.picture_element_key();
  // The key ties the document to its picture; without a key or a gallery nothing is written.
  if (key.empty() || !gallery) return;
  const float time = hooks.picture_time ? hooks.picture_time() : 0.0f;
  // Normally beside the saved picture; the gallery folder is the fallback when no picture path is
  // known.
  const std::filesystem::path folder = last_capture_.gallery_path.empty()
                                           ? gallery->Pictures_folder() / gallery_folder_name
                                           : last_capture_.gallery_path.parent_path();
  const std::filesystem::path path = folder / DrawingDocumentFileName(key, time);
  const auto written = WriteDrawingDocument(path, CaptureDrawing(*board_, key, time));
  if (!written.ok) {
    Log(Severity::Warning, "the drawing document could not be written: " + written.error);
    return;
  }
  // Reached only after a successful write, so a failure leaves the path of the previous document
  // in place.
  last_document_ = path;
}

// Builds the file name from the same key and time as SaveDrawingDocument, so the time has to match
// as well as the picture.
void VelmoraModuleDrawing::ReopenSavedDrawing() {
  if (!hooks.picture_element_key || !gallery) return;
  const std::string key = hooks.picture_element_key();
  if (key.empty()) return;
  const float time = hooks.picture_time ? hooks.picture_time() : 0.0f;
  const std::filesystem::path path =
      gallery->Pictures_folder() / gallery_folder_name / DrawingDocumentFileName(key, time);
  std::error_code error;
  // The error_code form does not throw; a path that cannot be checked counts as no saved drawing,
  // without a warning.
  if (!std::filesystem::exists(path, error)) return;
  DrawingDocumentReadResult read = ReadDrawingDocument(path);
  // An unreadable document is reported and the mode starts without it; the board is changed only
  // after a complete read.
  if (!read.ok) {
    Log(Severity::Warning, "the saved drawing is not opened: " + read.error);
    return;
  }
  OpenDrawingDocument(read.document, *board_);
  Log(Severity::Message, "saved drawing reopened: " + path.string());
}

}  // namespace orvant::velmora::modules::drawing
