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
#include <vector>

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
  // A flexible child's size along the axis is its preferred size (0 without
  // one) plus its share, never its current size, so layouts do not feed back.
  float flexible_width = 0.0f;
  float flexible_height = 0.0f;
};

class LayoutGroup : public Component {
 public:
  LayoutPadding padding;
  LayoutAlignment child_alignment = LayoutAlignment::UpperLeft;

  // Lays the children out now.
  virtual void Rebuild() = 0;
  // Lays the children out if the group's rect, its settings or its children
  // changed since the last layout; true when it did. Cheap when nothing did.
  bool UpdateLayout();
  // The size the children need (padding included), after the last Rebuild.
  Vec2 Content_size() const { return content_size_; }

  void OnCreated() override;
  void OnLateUpdate() override;

 protected:
  // A child taking part in the layout, with its size before the layout.
  struct Item {
    RectTransform* rect = nullptr;
    const LayoutElement* element = nullptr;
    Vec2 size{0.0f};
  };
  // Active children with a rect transform that are not ignored, in sibling
  // order. Child size fitters fit first, so a child's size is current.
  // The list is the group's own buffer, refilled by every call.
  std::vector<Item>& GatherItems();
  // Everything a layout reads: the group's own size and settings, and the
  // gathered children. A layout runs again only when this changes.
  virtual void AppendSettings(std::vector<float>& out) const;
  // Called at the end of a layout; reads the children's new sizes into `items`.
  void RememberInputs(std::vector<Item>& items);
  // Puts a child's rect at `top_left` (x right, y down from the group's
  // top-left corner, UI units) with `size`, through top-left anchors.
  static void Place(RectTransform& child, Vec2 top_left, Vec2 size);
  // Lets child groups follow the sizes this layout gave them, this frame.
  void UpdateChildGroups(const std::vector<Item>& items);
  RectTransform& Own_rect();

  Vec2 content_size_{0.0f};

 private:
  struct Inputs {
    std::vector<float> values;
    std::vector<const RectTransform*> children;
    friend bool operator==(const Inputs&, const Inputs&) = default;
  };
  Inputs ReadInputs(const std::vector<Item>& items);

  std::vector<Item> items_;
  Inputs last_inputs_;
  Inputs scratch_inputs_;  // reused, so an unchanged frame allocates nothing
  bool laid_out_ = false;
  bool updating_ = false;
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
  void AppendSettings(std::vector<float>& out) const override;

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

 protected:
  void AppendSettings(std::vector<float>& out) const override;

 private:
  Vec2 used_cell_size_{0.0f};
};

// Sizes its own rect to the content of the group on the same object along the
// chosen axes (a column of buttons whose height follows its buttons).
class ContentSizeFitter : public Component {
 public:
  bool fit_width = false;
  bool fit_height = true;
  // Lays out the group (if it changed) and takes its content size now.
  void Fit();
  void OnLateUpdate() override;
};

}  // namespace velmora::engine::ui
