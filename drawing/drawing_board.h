#pragma once

// The elements of one drawing mode with their undo queue and the options new
// elements take (colour, line-width scale, font scale). It creates and names
// the elements, keeps the selection, records changes and answers hit tests. The
// drawing controller owns one and shows what its elements produce.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "drawing/command_queue.h"
#include "drawing/drawing_element.h"
#include "drawing/drawing_tuning.h"

namespace orvant::velmora::modules::drawing {

// Width (advance) and height in pixels of one character at a font size.
using GlyphMeasure = std::function<Vec2(char32_t code_point, int font_size)>;
// A measure without a font: every glyph 0.55 of the size wide, the size high.
Vec2 EstimatedGlyphSize(char32_t code_point, int font_size);

struct ElementHit {
  DrawingElement* element = nullptr;
  int editing_point = -1;  // the handle under the point, -1 for none
};

class DrawingBoard {
 public:
  static constexpr int kFirstRenderQueue = 2000;

  explicit DrawingBoard(DrawingTuning tuning = {}, DrawingCamera camera = {});
  ~DrawingBoard();
  DrawingBoard(const DrawingBoard&) = delete;
  DrawingBoard& operator=(const DrawingBoard&) = delete;

  const DrawingTuning& Tuning() const { return tuning_; }
  const DrawingCamera& Camera() const { return camera_; }
  void Camera(DrawingCamera camera) { camera_ = camera; }
  // Where the picture shows, in pixels of the camera (x, y, width, height, y from the
  // bottom): the whole view of the camera unless told otherwise. Handles are kept on it.
  Vec4 Picture_area() const {
    return picture_area_.z > 0.0f && picture_area_.w > 0.0f
               ? picture_area_
               : Vec4(0.0f, 0.0f, camera_.viewport.x, camera_.viewport.y);
  }
  void Picture_area(Vec4 area) { picture_area_ = area; }
  const GlyphMeasure& Glyph_measure() const { return glyph_measure_; }
  void Glyph_measure(GlyphMeasure measure) { glyph_measure_ = std::move(measure); }
  // The placeholder and first text of a new text element.
  const std::string& Localized_initial_text() const { return initial_text_; }
  void Localized_initial_text(std::string text) { initial_text_ = std::move(text); }

  Vec4 Current_element_color() const { return current_color_; }
  void Current_element_color(Vec4 color) { current_color_ = color; }
  float Current_virtual_scale_element() const { return current_scale_element_; }
  void Current_virtual_scale_element(float scale) { current_scale_element_ = scale; }
  float Current_virtual_scale_font() const { return current_scale_font_; }
  void Current_virtual_scale_font(float scale) { current_scale_font_ = scale; }
  // Reads the render-order counter and advances it.
  int Current_render_queue() { return render_queue_++; }

  // A drawing mode starts with no element, a new queue and the counter at 2000;
  // stopping destroys the queue and every element.
  void StartDrawingMode();
  void StopDrawingMode();
  bool Drawing_mode_running() const { return command_queue_ != nullptr; }
  // Counts the drawing modes started: tells a queue's users whether it is still theirs.
  int Drawing_mode_serial() const { return drawing_mode_serial_; }
  commands::CommandQueue* Command_queue() const { return command_queue_; }

  // "Element " + the number of listed elements + the type's suffix; listed.
  // Runs the element's creation step; its Start follows at StartPendingElements.
  DrawingElement* CreateDrawingElement(DrawingElementType type, bool activity,
                                       ChangingProcess starting_process);
  // An element that belongs to `parent` (an angle's arc): named the same way,
  // not listed, owned by the caller, started at once.
  std::unique_ptr<DrawingElement> CreateAccessoryElement(DrawingElementType type,
                                                         ChangingProcess starting_process);
  // The start hooks of elements created since the last call (before their first frame).
  void StartPendingElements();

  DrawingElement* Active_element() const { return active_element_; }
  void SelectDrawingElement(DrawingElement* element);
  void DeselectDrawingElement(DrawingElement* element);
  void DeselectAllDrawingElements();
  // After Delete(): the element stays (hidden) for undo.
  void HideDrawingElement(DrawingElement* element);
  // Drops its commands, then the element.
  void DestroyDrawingElement(DrawingElement* element);

  // Ignored without element, snapshots or queue.
  void AddCommandToQueue(DrawingElement* element, std::unique_ptr<ChangingState> initial_state,
                         std::unique_ptr<ChangingState> final_state);
  void Undo();
  void Redo();

  std::span<const std::unique_ptr<DrawingElement>> Drawing_elements() const { return elements_; }
  DrawingElement* FindElement(std::string_view name) const;

  // The element under a world point: a handle's box (editing handles before
  // movement handles), else a selection collider (naming no handle); among
  // equals the element drawn last, which lies on top.
  ElementHit GetElementUnderPointer(Vec3 world) const;

  // Every stroke of every shown element in drawing order (the stroke layer's input).
  std::vector<StrokePath> StrokePaths() const;

 private:
  std::unique_ptr<DrawingElement> MakeElement(DrawingElementType type, std::string name);

  DrawingTuning tuning_;
  DrawingCamera camera_;
  Vec4 picture_area_{0.0f};
  GlyphMeasure glyph_measure_ = EstimatedGlyphSize;
  std::string initial_text_ = "Text";
  Vec4 current_color_{0.5f, 0.5f, 0.5f, 1.0f};
  float current_scale_element_ = 1.0f;
  float current_scale_font_ = 1.0f;
  int render_queue_ = kFirstRenderQueue;
  int drawing_mode_serial_ = 0;

  commands::VelmoraModuleCommands commands_module_;
  commands::CommandQueue* command_queue_ = nullptr;
  std::vector<std::unique_ptr<DrawingElement>> elements_;
  std::vector<DrawingElement*> pending_start_;
  DrawingElement* active_element_ = nullptr;
};

}  // namespace orvant::velmora::modules::drawing
