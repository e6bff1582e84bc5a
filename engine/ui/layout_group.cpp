/*
 * Places child rects in rows, columns or grids, and runs the work again just when something it
 * depends on has changed. UpdateLayout gathers the children, flattens sizes and settings into a
 * list and compares it with the one kept from the last layout. On a difference, Rebuild computes
 * slots, writes them through Place, remembers the resulting state and passes the update down to
 * child groups. ContentSizeFitter works in the other direction: it lays out its group, then sizes
 * the rect to the content. Gathering runs child fitters first, so sizes settle from the inside
 * out.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace velmora::engine::ui {
namespace {

// Fractions of the free space before the block: (x from the left, y from the top).
Vec2 AlignmentFraction(LayoutAlignment alignment) {
  // Relies on the enum listing rows from the top, three to a row. LowerCenter is 7: 7 % 3 = 1
  // gives 0.5 across and 7 / 3 = 2 gives 1.0 down.
  const int index = static_cast<int>(alignment);
  return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

void AppendVec2(std::vector<float>& out, Vec2 v) {
  out.push_back(v.x);
  out.push_back(v.y);
}

}  // namespace

RectTransform& LayoutGroup::Own_rect() { return RequireRectTransform(Object()); }

void LayoutGroup::OnCreated() { RequireRectTransform(Object()); }

void LayoutGroup::OnLateUpdate() { UpdateLayout(); }

std::vector<LayoutGroup::Item>& LayoutGroup::GatherItems() {
  std::vector<Item>& items = items_;
  items.clear();
  for (engine::Transform* child : Transform().Children()) {
    SceneObject& object = child->Object();
    if (!object.Active_self()) continue;
    auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) continue;
    const auto* element = object.GetComponent<LayoutElement>();
    // A disabled element counts as none, so its ignore_layout and preferred sizes have no effect
    // either.
    if (element != nullptr && !element->Enabled()) element = nullptr;
    if (element != nullptr && element->ignore_layout) continue;
    // The fitter may resize the child, so it has to run before the size is read into the item
    // below.
    if (auto* fitter = object.GetComponent<ContentSizeFitter>();
        fitter != nullptr && fitter->Enabled()) {
      fitter->Fit();
    }
    items.push_back({rect, element, rect->Rect().Size()});
  }
  return items;
}

// A setting that Rebuild reads belongs in this list or in an override; if it were left out,
// changing it would not start a new layout.
void LayoutGroup::AppendSettings(std::vector<float>& out) const {
  out.push_back(padding.left);
  out.push_back(padding.right);
  out.push_back(padding.top);
  out.push_back(padding.bottom);
  out.push_back(static_cast<float>(child_alignment));
}

LayoutGroup::Inputs LayoutGroup::ReadInputs(const std::vector<Item>& items) {
  // Takes over the scratch vectors; clearing them keeps their capacity. The caller has to hand the
  // result back to a member for the storage to be reused.
  Inputs inputs = std::move(scratch_inputs_);
  inputs.values.clear();
  inputs.children.clear();
  std::vector<float>& values = inputs.values;
  AppendVec2(values, Own_rect().Rect().Size());
  AppendSettings(values);
  for (const Item& item : items) {
    // The pointers are there for comparison: swapping two children with equal numbers still counts
    // as a change.
    inputs.children.push_back(item.rect);
    AppendVec2(values, item.size);
    AppendVec2(values, item.rect->Pivot());
    // An unset preferred size is recorded as -1. The flag pushed afterwards tells whether the four
    // element values precede it, which keeps children with and without an element apart in the
    // flat list.
    if (item.element != nullptr) {
      values.push_back(item.element->preferred_width.value_or(-1.0f));
      values.push_back(item.element->preferred_height.value_or(-1.0f));
      values.push_back(item.element->flexible_width);
      values.push_back(item.element->flexible_height);
    }
    values.push_back(item.element != nullptr ? 1.0f : 0.0f);
  }
  return inputs;
}

// Records the state after the layout, not before it. With the old sizes, a group that resizes its
// children would find a difference at the next check and lay out again.
void LayoutGroup::RememberInputs(std::vector<Item>& items) {
  // Read the children again: the layout just gave some of them new sizes.
  for (Item& item : items) item.size = item.rect->Rect().Size();
  // The previous record's storage becomes the scratch for ReadInputs on the next line, so the two
  // buffers change roles instead of being allocated anew.
  scratch_inputs_ = std::move(last_inputs_);
  last_inputs_ = ReadInputs(items);
  laid_out_ = true;
}

bool LayoutGroup::UpdateLayout() {
  // A fitter on a child can reach this group again through its own group.
  if (updating_) return false;
  updating_ = true;
  Inputs inputs = ReadInputs(GatherItems());
  // laid_out_ forces the first layout, when there is no record to compare with.
  const bool changed = !laid_out_ || inputs != last_inputs_;
  // Returned before Rebuild, because RememberInputs inside it reassigns the scratch; moving it
  // back afterwards would discard the storage kept there.
  scratch_inputs_ = std::move(inputs);
  if (changed) Rebuild();
  updating_ = false;
  return changed;
}

// Both anchors sit on the parent's top-left corner, so size_delta is the full size and does not
// depend on the parent.
void LayoutGroup::Place(RectTransform& child, Vec2 top_left, Vec2 size) {
  child.Anchor_min(Vec2(0.0f, 1.0f));
  child.Anchor_max(Vec2(0.0f, 1.0f));
  child.Size_delta(size);
  // UI space is y-up: the pivot sits below the top edge by (1 - pivot.y) of the height.
  const Vec2 pivot = child.Pivot();
  // With top_left (10, 20), size (100, 40) and a centred pivot, the anchored position is (10 + 50,
  // -20 - 20) = (60, -40).
  child.Anchored_position(
      Vec2(top_left.x + pivot.x * size.x, -top_left.y - (1.0f - pivot.y) * size.y));
}

// A child group compares its own inputs first, so the update goes down the tree only as far as
// sizes or settings changed.
void LayoutGroup::UpdateChildGroups(const std::vector<Item>& items) {
  for (const Item& item : items) {
    auto* group = item.rect->Object().GetComponent<LayoutGroup>();
    if (group != nullptr && group->Is_active_and_enabled()) group->UpdateLayout();
  }
}

// Linear groups --------------------------------------------------------------

void LinearLayoutGroup::AppendSettings(std::vector<float>& out) const {
  LayoutGroup::AppendSettings(out);
  out.push_back(spacing);
  out.push_back(child_force_expand_cross ? 1.0f : 0.0f);
  out.push_back(child_use_flexible ? 1.0f : 0.0f);
}

// Works in three steps: measure each child on both axes, share out the free space, then place from
// the first child on. It gathers the children itself, so it can be called directly as well as
// through UpdateLayout.
void LinearLayoutGroup::Rebuild() {
  std::vector<Item>& items = GatherItems();
  // Axis 0 is the group's main axis, 1 the cross axis; a and b pick x or y.
  const int a = horizontal_ ? 0 : 1;
  const int b = 1 - a;
  const Vec2 own = Own_rect().Rect().Size();
  const Vec2 inner(own.x - padding.left - padding.right, own.y - padding.top - padding.bottom);
  const Vec2 fraction = AlignmentFraction(child_alignment);

  struct Slot {
    float main = 0.0f;
    float cross = 0.0f;
    float natural_cross = 0.0f;  // what the child needs, before any stretch
    float flexible = 0.0f;
  };
  std::vector<Slot> slots;
  slots.reserve(items.size());
  float base_total = 0.0f;
  float flexible_total = 0.0f;
  float cross_needed = 0.0f;
  for (const Item& item : items) {
    const LayoutElement* e = item.element;
    const std::optional<float> preferred_main =
        e == nullptr ? std::nullopt : (a == 0 ? e->preferred_width : e->preferred_height);
    const std::optional<float> preferred_cross =
        e == nullptr ? std::nullopt : (b == 0 ? e->preferred_width : e->preferred_height);
    Slot slot;
    if (child_use_flexible && e != nullptr) {
      slot.flexible = std::max(0.0f, a == 0 ? e->flexible_width : e->flexible_height);
    }
    // A preferred size wins; a flexible child without one starts from 0, and the rest keep their
    // current size.
    slot.main = preferred_main.value_or(slot.flexible > 0.0f ? 0.0f : item.size[a]);
    // A stretched child without a preferred size leaves natural_cross at 0. Its current size comes
    // from the previous stretch, and counting it would keep the content size from shrinking again.
    if (preferred_cross) {
      slot.natural_cross = *preferred_cross;
    } else if (!child_force_expand_cross) {
      slot.natural_cross = item.size[b];
    }
    slot.cross = child_force_expand_cross ? inner[b] : slot.natural_cross;
    base_total += slot.main;
    flexible_total += slot.flexible;
    cross_needed = std::max(cross_needed, slot.natural_cross);
    slots.push_back(slot);
  }
  // The empty case is split off because size() - 1 is unsigned and would wrap to a huge number.
  const float gaps = items.empty() ? 0.0f : spacing * static_cast<float>(items.size() - 1);
  const float needed = base_total + gaps;
  float block = needed;
  const float left_over = inner[a] - needed;
  // With 300 inside, two children of 50 and spacing 10, 190 is left over. Weights 1 and 3 add 47.5
  // and 142.5, giving 97.5 and 192.5, which with the gap fill the 300. When space is short nothing
  // shrinks, and the children run past the padding.
  if (left_over > 0.0f && flexible_total > 0.0f) {
    for (Slot& slot : slots) slot.main += left_over * slot.flexible / flexible_total;
    block = inner[a];
  }

  const Vec2 start(padding.left, padding.top);
  // Becomes negative when the block is too long: a centred block of 140 in 100 starts at -20 and
  // sticks out equally on both sides.
  float cursor = (inner[a] - block) * fraction[a];
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Slot& slot = slots[i];
    Vec2 top_left;
    Vec2 size;
    top_left[a] = start[a] + cursor;
    // Alignment across the axis is worked out for each child by itself, so children of different
    // heights in a row can share a top, middle or bottom line.
    top_left[b] = start[b] + (inner[b] - slot.cross) * fraction[b];
    size[a] = slot.main;
    size[b] = slot.cross;
    Place(*items[i].rect, top_left, size);
    cursor += slot.main + spacing;
  }

  // Built from the sizes before flexible shares and stretching. A fitter thus sees what the
  // children need, not the space they were given, and does not hold its own rect at an earlier
  // size.
  content_size_[a] =
      needed + (a == 0 ? padding.left + padding.right : padding.top + padding.bottom);
  content_size_[b] =
      cross_needed + (b == 0 ? padding.left + padding.right : padding.top + padding.bottom);
  RememberInputs(items);
  UpdateChildGroups(items);
}

// Grid -------------------------------------------------------------------------

void GridLayoutGroup::AppendSettings(std::vector<float>& out) const {
  LayoutGroup::AppendSettings(out);
  AppendVec2(out, cell_size);
  AppendVec2(out, spacing);
  out.push_back(static_cast<float>(fixed_column_count));
  out.push_back(shrink_to_fit ? 1.0f : 0.0f);
}

void GridLayoutGroup::Rebuild() {
  std::vector<Item>& items = GatherItems();
  const Vec2 own = Own_rect().Rect().Size();
  const Vec2 inner(own.x - padding.left - padding.right, own.y - padding.top - padding.bottom);
  const int count = static_cast<int>(items.size());

  Vec2 cell = cell_size;
  int columns = 1;
  if (fixed_column_count > 0) {
    columns = fixed_column_count;
    const float row_width =
        static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * spacing.x;
    // Three columns of 100 x 50 cells with spacing 10 need 320. In 260 the width becomes (260 -
    // 20) / 3 = 80, and the factor 0.8 makes the cells 80 x 40. Spacing is not scaled; if the gaps
    // alone exceed the width, the cells shrink to 0.
    if (shrink_to_fit && row_width > inner.x && cell.x > 0.0f) {
      // The same cells for every item count, so a filling grid keeps its look.
      const float width = std::max(0.0f, (inner.x - static_cast<float>(columns - 1) * spacing.x) /
                                             static_cast<float>(columns));
      cell *= width / cell.x;
    }
  } else if (cell.x + spacing.x > 0.0f) {
    // n cells have n - 1 gaps, so one spacing is added to the width first: (320 + 10) / 110 gives
    // 3 columns, where 320 / 110 would give 2. A step of 0 or less skips this branch and leaves
    // one column, which avoids dividing by zero.
    columns =
        std::max(1, static_cast<int>(std::floor((inner.x + spacing.x) / (cell.x + spacing.x))));
  }
  used_cell_size_ = cell;

  // A single row with fewer items than columns is measured by its items, so it is aligned by the
  // cells in use.
  const int used_columns = std::max(1, std::min(columns, count));
  // Rounds up: 7 items in 3 columns take (7 + 2) / 3 = 3 rows.
  const int rows = count == 0 ? 0 : (count + columns - 1) / columns;
  const Vec2 block(
      static_cast<float>(used_columns) * cell.x + static_cast<float>(used_columns - 1) * spacing.x,
      rows == 0 ? 0.0f
                : static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * spacing.y);
  const Vec2 fraction = AlignmentFraction(child_alignment);
  const Vec2 origin(padding.left + (inner.x - block.x) * fraction.x,
                    padding.top + (inner.y - block.y) * fraction.y);
  // The block is aligned as a whole; a last row that is not full starts at the block's left edge.
  for (int i = 0; i < count; ++i) {
    const Vec2 cell_index(static_cast<float>(i % columns), static_cast<float>(i / columns));
    Place(*items[static_cast<std::size_t>(i)].rect, origin + cell_index * (cell + spacing), cell);
  }
  content_size_ =
      Vec2(block.x + padding.left + padding.right, block.y + padding.top + padding.bottom);
  // The block is at least one cell wide even without children, so an empty grid reports just its
  // padding here.
  if (count == 0) content_size_.x = padding.left + padding.right;
  RememberInputs(items);
  UpdateChildGroups(items);
}

// Content size fitter ------------------------------------------------------------

void ContentSizeFitter::Fit() {
  auto* group = Object().GetComponent<LayoutGroup>();
  if (group == nullptr || !group->Enabled()) return;
  // Brings Content_size up to date before it is read below, so the result does not depend on
  // whether the group or the fitter gets its late update first.
  group->UpdateLayout();
  RectTransform& rect = RequireRectTransform(Object());
  const Vec2 content = group->Content_size();
  const Vec2 size = rect.Rect().Size();
  bool resized = false;
  // The size is written only when it differs, so a settled rect is left alone and the second
  // layout is skipped.
  if (fit_width && size.x != content.x) {
    rect.SetSizeWithCurrentAnchors(RectAxis::Horizontal, content.x);
    resized = true;
  }
  if (fit_height && size.y != content.y) {
    rect.SetSizeWithCurrentAnchors(RectAxis::Vertical, content.y);
    resized = true;
  }
  // Stretched children and free grid columns follow the new size at once.
  if (resized) group->UpdateLayout();
}

void ContentSizeFitter::OnLateUpdate() { Fit(); }

}  // namespace velmora::engine::ui
