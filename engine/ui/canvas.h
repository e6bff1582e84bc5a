#pragma once

// Canvas: the root of a UI tree. Root canvases are drawn after the cameras in
// ascending sorting order (and hit first in descending order); their rect
// covers the window, and their scale maps UI units to pixels (a CanvasScaler on
// the same object decides the factor; without one it is 1).
//
// A canvas nested under another canvas draws as part of its root canvas.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace velmora::engine::ui {

class RectTransform;

enum class RenderMode {
  Screen_space_overlay,  // on top of everything, in window pixels
};

class Canvas : public Component {
 public:
  int Sorting_order() const { return sorting_order_; }
  void Sorting_order(int order) { sorting_order_ = order; }
  ui::RenderMode Render_mode() const { return render_mode_; }
  void Render_mode(ui::RenderMode mode) { render_mode_ = mode; }
  // Snap glyph and image quads to whole pixels when the element is not rotated.
  bool Pixel_perfect() const { return pixel_perfect_; }
  void Pixel_perfect(bool snap) { pixel_perfect_ = snap; }

  // Pixels per UI unit, from the last UpdateScreen.
  float Scale_factor() const { return scale_factor_; }
  IVec2 Screen_size() const { return screen_size_; }
  bool Is_root_canvas() const;
  // The root canvas this canvas draws in (itself when it is a root).
  Canvas& Root_canvas();

  // Sizes a root canvas to a window of `screen_size` pixels at `pixel_density`;
  // UiSystem calls it each frame before layout.
  void UpdateScreen(IVec2 screen_size, float pixel_density);

  RectTransform& Rect_transform();

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  int sorting_order_ = 0;
  ui::RenderMode render_mode_ = ui::RenderMode::Screen_space_overlay;
  bool pixel_perfect_ = true;
  float scale_factor_ = 1.0f;
  IVec2 screen_size_{0};
};

}  // namespace velmora::engine::ui
