/*
 * Checks the arithmetic that turns anchors, pivot, size delta and anchored position into a rect,
 * by running a table of inputs against one fixed parent and comparing each result in the parent's
 * space.
 */
#include "engine/ui/rect_layout.h"

#include <gtest/gtest.h>

namespace velmora::engine::ui {
namespace {

TEST(RectLayout, AnchorsPivotAndSizeDeltaPlaceTheRect) {
  const Rect parent{-200.0f, -100.0f, 400.0f, 200.0f};  // parent pivot at its centre
  struct Case {
    const char* name;
    RectLayoutInput input;
    Rect expected_in_parent;  // the child's rect in the parent's space
  };
  const Case cases[] = {
      {"centred fixed size",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100.0f, 50.0f}, {0.0f, 0.0f}},
       {-50.0f, -25.0f, 100.0f, 50.0f}},
      {"stretch with margins",
       {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-20.0f, -10.0f}, {0.0f, 0.0f}},
       {-190.0f, -95.0f, 380.0f, 190.0f}},
      {"top-left corner, pivot top-left",
       {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {60.0f, 30.0f}, {10.0f, -5.0f}},
       {-190.0f, 65.0f, 60.0f, 30.0f}},
      {"bottom strip",
       {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 40.0f}, {0.0f, 8.0f}},
       {-200.0f, -92.0f, 400.0f, 40.0f}},
  };
  for (const Case& c : cases) {
    const RectLayout layout = ComputeRectLayout(parent, c.input);
    // layout.rect is relative to the child's own pivot, so adding local_position carries it into
    // the parent's space.
    const Rect in_parent{layout.rect.x + layout.local_position.x,
                         layout.rect.y + layout.local_position.y, layout.rect.width,
                         layout.rect.height};
    EXPECT_EQ(in_parent, c.expected_in_parent) << c.name;
  }
  // The anchors span half of 400, which is 200, so a size of 300 needs a delta of 100.
  EXPECT_FLOAT_EQ(SizeDeltaForSize(400.0f, 0.25f, 0.75f, 300.0f), 100.0f);
}

}  // namespace
}  // namespace velmora::engine::ui
