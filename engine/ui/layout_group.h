#pragma once

// Layout groups: components that place the active children of their object's
// rect transform, so screens describe rows, columns and grids instead of
// placing every item by hand.
//
// A group lays its children out when its own rect, its padding, its spacing or
// the set of active children changes (checked once per frame before the canvas
// is drawn, and at once through Rebuild()). Children keep their own size unless
// the group is told to stretch them; a child with a LayoutElement asks for its
// preferred size (and may be ignored by the layout). Inactive children take no
// place. Positions go through the children's anchors and anchored positions
// (top-left anchored), so a child can still be animated by its own components
// after the layout ran.

#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace velmora::engine::ui {

class RectTransform;

struct LayoutPadding {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

// Where the block of children sits inside the group's rect when it is smaller.
enum class LayoutAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// Optional, on a child: its preferred size in the group, or out of the layout.
class LayoutElement : public Component {
 public:
  bool ignore_layout = false;
  std::optional<float> preferred_width;
  std::optional<float> preferred_height;
  // Share of the space left along the group's axis (0: none), like a flex weight.
  float flexible_width = 0.0f;
  float flexible_height = 0.0f;
};

class LayoutGroup : public Component {
 public:
  LayoutPadding padding;
  LayoutAlignment child_alignment = LayoutAlignment::UpperLeft;

  // Lays the children out now.
  virtual void Rebuild() = 0;
  // The size the children need (padding included), after the last Rebuild.
  Vec2 Content_size() const { return content_size_; }

  void OnLateUpdate() override;

 protected:
  Vec2 content_size_{0.0f};
};

// Children side by side (horizontal) or one below the other (vertical), in
// their order among their siblings, first child at the left / at the top.
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.0f;
  // Stretch children across the other axis (height of a row, width of a column).
  bool child_force_expand_cross = false;
  // Share the space left along the axis among the children with a flexible size.
  bool child_use_flexible = true;
  void Rebuild() override;

 protected:
  explicit LinearLayoutGroup(bool horizontal) : horizontal_(horizontal) {}

 private:
  bool horizontal_;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(true) {}
};

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(false) {}
};

// Cells of one size in rows (filled left to right, then down). With a fixed
// column count the cells fill rows of that many; with 0 columns as many fit
// as the width allows (at least one).
class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cell_size{100.0f, 100.0f};
  Vec2 spacing{0.0f, 0.0f};
  int fixed_column_count = 0;
  // Shrink the cells (keeping their aspect) when the fixed columns do not fit.
  bool shrink_to_fit = true;
  void Rebuild() override;
  // Cell size used by the last Rebuild (smaller than cell_size when shrunk).
  Vec2 Used_cell_size() const { return used_cell_size_; }

 private:
  Vec2 used_cell_size_{0.0f};
};

// Sizes its own rect to the content of the group on the same object along the
// chosen axes (a column of buttons whose height follows its buttons).
class ContentSizeFitter : public Component {
 public:
  bool fit_width = false;
  bool fit_height = true;
  void OnLateUpdate() override;
};

}  // namespace velmora::engine::ui
