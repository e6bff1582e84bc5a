/*
 * Checks where row, column and grid layout groups place their children, when they lay out again,
 * and how a content size fitter sizes an object to what it holds. Tests build a group with
 * children, run a frame so the layout takes effect, then compare the resulting corners with
 * expected numbers. Simple placements go through a table of cases with a fresh scene for each.
 * Relayout, window resizing and nested fitting step one scene through several changes, so there
 * the later expectations build on the earlier steps.
 */
#include "engine/ui/layout_group.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

// A child's place as a person reads a screen: x from the group's left edge,
// top from the group's top edge (down), then its size. UI units.
struct Placed {
  float x, top, width, height;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << "{" << p.x << ", " << p.top << ", " << p.width << ", " << p.height << "}";
}

// The group's top-left corner in canvas pixels (y up).
Vec2 TopLeft(RectTransform& rect) { return Vec2(rect.GetWorldCorners()[1]); }

// Corners come in the order bottom-left, top-left, top-right, with y up, so the top distance is
// the group's y minus the child's. With the group's corner at (0, 600), a child corner at (64,
// 595) gives x 64 and top 5.
Placed PlacedIn(RectTransform& group, RectTransform& child) {
  const Vec2 origin = TopLeft(group);
  const auto corners = child.GetWorldCorners();
  return {corners[1].x - origin.x, origin.y - corners[1].y, corners[2].x - corners[1].x,
          corners[1].y - corners[0].y};
}

void ExpectPlaced(const Placed& actual, const Placed& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << " got " << actual << " want " << expected;
  EXPECT_NEAR(actual.top, expected.top, 1e-3f) << what << " got " << actual << " want " << expected;
  EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what << " got " << actual;
  EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what << " got " << actual;
}

// A group object of `size` at the canvas's top-left, and children for it.
struct Fixture {
  UiScene scene;
  SceneObject* group = nullptr;
  std::vector<SceneObject*> children;

  explicit Fixture(Vec2 size = {400.0f, 200.0f}) {
    group = scene.Element("group", nullptr, Vec2(0.0f), size);
    RectTransform& rect = Rect();
    // Anchoring and pivoting at the top left keeps that corner fixed when a fitter resizes the
    // group, so measured places keep their origin.
    rect.Anchor_min(Vec2(0.0f, 1.0f));
    rect.Anchor_max(Vec2(0.0f, 1.0f));
    rect.Pivot(Vec2(0.0f, 1.0f));
  }
  RectTransform& Rect() { return *group->GetComponent<RectTransform>(); }
  // Children start centre-anchored away from where any layout puts them.
  SceneObject* Child(Vec2 size) {
    SceneObject* child =
        scene.Element("child" + std::to_string(children.size()), group, Vec2(33.0f, -17.0f), size);
    // This list keeps creation order, which Of and the expected lists index by, even after
    // siblings are reordered.
    children.push_back(child);
    return child;
  }
  // Adds a new LayoutElement on each call, so call it once per child and keep the reference when
  // setting several fields.
  LayoutElement& Element(SceneObject* child) { return *child->AddComponent<LayoutElement>(); }
  Placed Of(std::size_t i) { return PlacedIn(Rect(), *children[i]->GetComponent<RectTransform>()); }
};

struct LayoutCase {
  const char* name;
  std::function<void(Fixture&)> build;
  std::vector<Placed> expected;  // one per child, in creation order
};

HorizontalLayoutGroup& Row(Fixture& f) { return *f.group->AddComponent<HorizontalLayoutGroup>(); }
VerticalLayoutGroup& Column(Fixture& f) { return *f.group->AddComponent<VerticalLayoutGroup>(); }
// Cells are 100 × 50 with gaps of 10 across and 5 down; a column count of 0 lets the group's width
// decide how many fit.
GridLayoutGroup& Grid(Fixture& f, int columns) {
  auto& grid = *f.group->AddComponent<GridLayoutGroup>();
  grid.cell_size = Vec2(100.0f, 50.0f);
  grid.spacing = Vec2(10.0f, 5.0f);
  grid.fixed_column_count = columns;
  return grid;
}
void TwoChildren(Fixture& f) {
  f.Child({50.0f, 30.0f});
  f.Child({60.0f, 40.0f});
}

TEST(LayoutGroup, PlacesChildrenByTable) {
  const std::vector<LayoutCase> cases = {
      {"row: padding and spacing from the upper left",
       [](Fixture& f) {
         auto& row = Row(f);
         // Left, right, top, bottom. The second child starts at 10 + 50 + 4 = 64.
         row.padding = {10.0f, 20.0f, 5.0f, 15.0f};
         row.spacing = 4.0f;
         TwoChildren(f);
       },
       {{10, 5, 50, 30}, {64, 5, 60, 40}}},
      {"row: middle centre centres the block and each child across",
       [](Fixture& f) {
         auto& row = Row(f);
         row.padding = {10.0f, 20.0f, 5.0f, 15.0f};
         row.spacing = 4.0f;
         row.child_alignment = LayoutAlignment::MiddleCenter;
         TwoChildren(f);
       },
       // Inner 370 × 180: the 114-wide block starts 128 in; heights centre in 180.
       {{138, 80, 50, 30}, {192, 75, 60, 40}}},
      {"column: lower right, first child on top",
       [](Fixture& f) {
         auto& column = Column(f);
         column.spacing = 10.0f;
         column.padding.bottom = 6.0f;
         // The block is 30 + 10 + 40 = 80 high and ends at 200 − 6 = 194, so it starts at 114;
         // both children end at the right edge, 400.
         column.child_alignment = LayoutAlignment::LowerRight;
         TwoChildren(f);
       },
       {{350, 114, 50, 30}, {340, 154, 60, 40}}},
      {"column: inactive children take no place, ignored ones stay put",
       [](Fixture& f) {
         Column(f).spacing = 10.0f;
         // Its expected entry is a filler: the checking loop skips inactive children, but the two
         // lists must stay equally long.
         f.Child({50.0f, 30.0f})->SetActive(false);
         f.Element(f.Child({40.0f, 40.0f})).ignore_layout = true;
         f.Child({60.0f, 20.0f});
       },
       // The ignored child keeps its centre anchoring: centre 33 right, 17 below the middle.
       {{0, 0, 50, 30}, {213, 97, 40, 40}, {0, 0, 60, 20}}},
      {"row: space left is shared by flexible weights on top of preferred sizes",
       [](Fixture& f) {
         Row(f);
         f.Child({100.0f, 30.0f});
         // With no preferred width the child counts as 0 wide before the sharing, so its own 999
         // has no effect.
         f.Element(f.Child({999.0f, 30.0f})).flexible_width = 1.0f;
         LayoutElement& c = f.Element(f.Child({10.0f, 30.0f}));
         c.flexible_width = 3.0f;
         c.preferred_width = 20.0f;
         c.preferred_height = 44.0f;
       },
       // 400 − 100 − 20 = 280 left: 70 and 210.
       {{0, 0, 100, 30}, {100, 0, 70, 30}, {170, 0, 230, 44}}},
      {"row: flexible sizes off keeps the children's own widths",
       [](Fixture& f) {
         Row(f).child_use_flexible = false;
         f.Element(f.Child({80.0f, 30.0f})).flexible_width = 1.0f;
         f.Child({20.0f, 30.0f});
       },
       {{0, 0, 80, 30}, {80, 0, 20, 30}}},
      {"row: flexible children do not share a space that is not there",
       [](Fixture& f) {
         // 250 + 200 plus two gaps of 10 is 470, already past 400, so the flexible child gets 0
         // rather than a negative width, and still has a gap on either side.
         Row(f).spacing = 10.0f;
         f.Child({250.0f, 30.0f});
         f.Element(f.Child({80.0f, 30.0f})).flexible_width = 1.0f;
         f.Child({200.0f, 30.0f});
       },
       {{0, 0, 250, 30}, {260, 0, 0, 30}, {270, 0, 200, 30}}},
      {"column: force-expand stretches the width inside the padding",
       [](Fixture& f) {
         auto& column = Column(f);
         column.padding = {8.0f, 12.0f, 0.0f, 0.0f};
         // Each child gets 400 − 8 − 12 = 380 of width, which leaves the centre alignment nothing
         // to shift.
         column.child_force_expand_cross = true;
         column.child_alignment = LayoutAlignment::UpperCenter;
         TwoChildren(f);
       },
       {{8, 0, 380, 30}, {8, 30, 380, 40}}},
      {"grid: three fixed columns fill rows left to right, then down",
       [](Fixture& f) {
         Grid(f, 3);
         // The children's own 10 × 10 gives way to the cell size, and the fourth starts a new row
         // at 50 + 5 = 55.
         for (int i = 0; i < 4; ++i) f.Child({10.0f, 10.0f});
       },
       {{0, 0, 100, 50}, {110, 0, 100, 50}, {220, 0, 100, 50}, {0, 55, 100, 50}}},
      {"grid: fixed columns that do not fit shrink the cells, keeping their aspect",
       [](Fixture& f) {
         // Five cells of 100 with four gaps need 540, more than the 380 inside the padding. Once
         // shrunk, columns repeat every 68 + 10 = 78, and the second row starts at 34 + 5 = 39.
         Grid(f, 5).padding = {10.0f, 10.0f, 0.0f, 0.0f};
         for (int i = 0; i < 6; ++i) f.Child({10.0f, 10.0f});
       },
       // (380 − 4 × 10) / 5 = 68 wide, 34 high.
       {{10, 0, 68, 34},
        {88, 0, 68, 34},
        {166, 0, 68, 34},
        {244, 0, 68, 34},
        {322, 0, 68, 34},
        {10, 39, 68, 34}}},
      {"grid: without shrink-to-fit the fixed columns run past the edge",
       [](Fixture& f) {
         Grid(f, 5).shrink_to_fit = false;
         for (int i = 0; i < 5; ++i) f.Child({10.0f, 10.0f});
       },
       {{0, 0, 100, 50},
        {110, 0, 100, 50},
        {220, 0, 100, 50},
        {330, 0, 100, 50},
        {440, 0, 100, 50}}},
      {"grid: free columns take as many as the width allows",
       [](Fixture& f) {
         Grid(f, 0);
         for (int i = 0; i < 4; ++i) f.Child({10.0f, 10.0f});
       },
       // (400 + 10) / 110 → 3 columns.
       {{0, 0, 100, 50}, {110, 0, 100, 50}, {220, 0, 100, 50}, {0, 55, 100, 50}}},
      {"grid: a short last row and a centred block of the columns in use",
       [](Fixture& f) {
         Grid(f, 3).child_alignment = LayoutAlignment::MiddleCenter;
         for (int i = 0; i < 2; ++i) f.Child({10.0f, 10.0f});
       },
       // Two cells in use: 210 wide, centred in 400; 50 high, centred in 200.
       {{95, 75, 100, 50}, {205, 75, 100, 50}}},
  };
  for (const LayoutCase& c : cases) {
    Fixture f;
    c.build(f);
    f.scene.Frame();
    // A failed ASSERT leaves the whole test, so a wrong length also skips the remaining cases;
    // going on could index past the end.
    ASSERT_EQ(f.children.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      if (!f.children[i]->Active_self()) continue;
      ExpectPlaced(f.Of(i), c.expected[i], std::string(c.name) + ", child " + std::to_string(i));
    }
  }
}

TEST(LayoutGroup, LaysOutAgainOnlyWhenSomethingChanged) {
  Fixture f;
  auto& column = Column(f);
  TwoChildren(f);
  f.scene.Frame();
  RectTransform& second = *f.children[1]->GetComponent<RectTransform>();
  // Read after the first layout, so a later difference means that an idle frame wrote to the
  // child.
  const std::uint64_t version = second.Layout_version();
  f.scene.Frames(3);
  EXPECT_EQ(second.Layout_version(), version) << "idle frames touch no child";

  // A child moved by its own animation keeps its place while nothing else changes.
  second.Anchored_position(second.Anchored_position() + Vec2(5.0f, 0.0f));
  f.scene.Frame();
  ExpectPlaced(f.Of(1), {5, 30, 60, 40}, "animated child");

  // Each of these is a change the layout must follow on the same frame.
  column.spacing = 10.0f;
  f.scene.Frame();
  // The relayout also takes back the animated offset: x returns to 0, and top is 30 + 10.
  ExpectPlaced(f.Of(1), {0, 40, 60, 40}, "after spacing");
  f.children[0]->SetActive(false);
  f.scene.Frame();
  ExpectPlaced(f.Of(1), {0, 0, 60, 40}, "after the first child went inactive");
  f.children[0]->SetActive(true);
  f.children[0]->GetComponent<RectTransform>()->Size_delta(Vec2(50.0f, 70.0f));
  f.scene.Frame();
  ExpectPlaced(f.Of(1), {0, 80, 60, 40}, "after the first child grew");
  // Sibling order decides the placement, while Of(1) still means the second child created.
  f.children[1]->Transform().SetAsFirstSibling();
  f.scene.Frame();
  ExpectPlaced(f.Of(1), {0, 0, 60, 40}, "after reordering");
  f.Child({20.0f, 20.0f});
  f.scene.Frame();
  // The heights from the top are now 40, 70 and 20: 40 + 10 + 70 + 10 = 130.
  ExpectPlaced(f.Of(2), {0, 130, 20, 20}, "a child added");
  column.child_alignment = LayoutAlignment::LowerLeft;
  f.scene.Frame();
  // The block is 150 high in a group of 200, so it moves down by 50.
  ExpectPlaced(f.Of(2), {0, 180, 20, 20}, "after the alignment changed");
}

TEST(LayoutGroup, FreeGridColumnsFollowTheScreenInBothOrientations) {
  // A panel of round element buttons that fills the canvas.
  UiScene scene({1280, 720});
  SceneObject* panel = scene.Element("panel", nullptr, Vec2(0.0f), Vec2(0.0f));
  panel->GetComponent<RectTransform>()->StretchToParent();
  auto* grid = panel->AddComponent<GridLayoutGroup>();
  grid->cell_size = Vec2(150.0f);
  grid->spacing = Vec2(20.0f);
  grid->padding = {20.0f, 20.0f, 20.0f, 20.0f};
  std::vector<RectTransform*> buttons;
  // At least eight are needed: with seven columns the check reads button 7, the first of the
  // second row.
  for (int i = 0; i < 9; ++i) {
    buttons.push_back(
        scene.Element("button", panel, Vec2(0.0f), Vec2(10.0f))->GetComponent<RectTransform>());
  }
  struct Case {
    IVec2 window;
    int columns;
  };
  // Columns are (width − 40 + 20) / 170 rounded down: 1260 / 170 gives 7 and 700 / 170 gives 4.
  // Coming back to the first window shows that the wider layout returns.
  for (const Case c : {Case{{1280, 720}, 7}, Case{{720, 1280}, 4}, Case{{1280, 720}, 7}}) {
    scene.world.Input().window_size = c.window;
    scene.Frame();
    const float top = static_cast<float>(c.window.y) - 20.0f;
    // The first button of the second row sits under the first.
    const auto corners = buttons[static_cast<std::size_t>(c.columns)]->GetWorldCorners();
    EXPECT_NEAR(corners[1].x, 20.0f, 1e-3f) << c.window.x;
    EXPECT_NEAR(corners[1].y, top - 170.0f, 1e-3f) << c.window.x;
    const auto last_of_first_row =
        buttons[static_cast<std::size_t>(c.columns - 1)]->GetWorldCorners();
    EXPECT_NEAR(last_of_first_row[1].y, top, 1e-3f) << c.window.x;
  }
}

TEST(ContentSizeFitter, ColumnHeightFollowsItsRowsOnTheSameFrame) {
  // A menu column of rows of buttons; each row sizes itself to its buttons and
  // the column to its rows, all settled within one frame.
  Fixture f({300.0f, 10.0f});
  auto& column = Column(f);
  column.padding = {0.0f, 0.0f, 10.0f, 10.0f};
  column.spacing = 5.0f;
  auto* column_fitter = f.group->AddComponent<ContentSizeFitter>();
  // Height is fitted without being asked for; width has to be switched on.
  column_fitter->fit_width = true;
  auto add_row = [&](int buttons) {
    // The fitter replaces the starting 1 × 1. Rows are made through Child so that Of can find
    // them.
    SceneObject* row = f.Child({1.0f, 1.0f});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 4.0f;
    layout->padding = {2.0f, 2.0f, 2.0f, 2.0f};
    auto* fitter = row->AddComponent<ContentSizeFitter>();
    fitter->fit_width = true;
    for (int i = 0; i < buttons; ++i) {
      f.scene.Element("button", row, Vec2(0.0f), Vec2(40.0f, 30.0f));
    }
    return row;
  };
  add_row(3);
  SceneObject* second = add_row(1);
  f.scene.Frame();
  // Rows: 3 × 40 + 2 × 4 + 4 = 132 and 44 wide, 34 high.
  ExpectPlaced(f.Of(0), {0, 10, 132, 34}, "first row");
  ExpectPlaced(f.Of(1), {0, 49, 44, 34}, "second row");
  EXPECT_NEAR(f.Rect().Rect().height, 10.0f + 34.0f + 5.0f + 34.0f + 10.0f, 1e-3f);
  EXPECT_NEAR(f.Rect().Rect().width, 132.0f, 1e-3f);

  // A button more in the second row, and a third row: the sizes follow at once.
  f.scene.Element("button", second, Vec2(0.0f), Vec2(40.0f, 30.0f));
  SceneObject* third = add_row(4);
  f.scene.Frame();
  // Two buttons make 2 × 40 + 4 + 4 = 88 wide; the third row is 4 × 40 + 3 × 4 + 4 = 176 wide and
  // starts at 49 + 34 + 5 = 88.
  ExpectPlaced(f.Of(1), {0, 49, 88, 34}, "second row grown");
  ExpectPlaced(f.Of(2), {0, 88, 176, 34}, "third row");
  EXPECT_NEAR(f.Rect().Rect().height, 10.0f + 3.0f * 34.0f + 2.0f * 5.0f + 10.0f, 1e-3f);
  EXPECT_NEAR(f.Rect().Rect().width, 176.0f, 1e-3f);

  // Hiding a row gives its height back.
  third->SetActive(false);
  f.scene.Frame();
  // The gap goes with the row: 93, as before the third row was added.
  EXPECT_NEAR(f.Rect().Rect().height, 10.0f + 2.0f * 34.0f + 5.0f + 10.0f, 1e-3f);
}

TEST(ContentSizeFitter, GridHeightGrowsByRowsAndAnEmptyGridKeepsItsPadding) {
  Fixture f({400.0f, 1.0f});
  GridLayoutGroup& grid = Grid(f, 3);
  grid.padding = {0.0f, 0.0f, 8.0f, 8.0f};
  f.group->AddComponent<ContentSizeFitter>();
  f.scene.Frame();
  EXPECT_NEAR(f.Rect().Rect().height, 16.0f, 1e-3f) << "no cells";
  for (int i = 0; i < 4; ++i) f.Child({10.0f, 10.0f});
  f.scene.Frame();
  // Four cells in three columns make two rows with one gap between them: 121 in all.
  EXPECT_NEAR(f.Rect().Rect().height, 8.0f + 50.0f + 5.0f + 50.0f + 8.0f, 1e-3f);
  EXPECT_NEAR(f.Rect().Rect().width, 400.0f, 1e-3f) << "width is not fitted";
}

}  // namespace
}  // namespace velmora::engine::ui
