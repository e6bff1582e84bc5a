/*
 * Sweeps a round cursor along the finger's path and tells the elements it meets which of their
 * colliders were touched. ActivateElement and ChangePosition both end in EraseAlong, which
 * compares the path of the latest step with the erasing colliders of the board's active elements.
 * The elements touched gather in touched_, which points at elements the board owns and holds their
 * earlier states itself.
 */
#include "drawing/drawing_element_eraser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "drawing/drawing_board.h"

namespace orvant::velmora::modules::drawing {

namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float PointToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float length_sq = glm::dot(ab, ab);
  // Clamping keeps the nearest point on the segment: for p (7, 4) and a segment from (0, 0) to (4,
  // 0), t is 1.75, cut to 1, and the distance is 5. A segment of zero length, as a tap gives, is
  // measured from a.
  const float t = length_sq > 0.0f ? std::clamp(glm::dot(p - a, ab) / length_sq, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + t * ab));
}

float SegmentToSegment(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const float d1 = Cross(b - a, c - a);
  const float d2 = Cross(b - a, d - a);
  const float d3 = Cross(d - c, a - c);
  const float d4 = Cross(d - c, b - c);
  // Strictly opposite signs on both sides mean the segments cross. Otherwise the shortest distance
  // involves an end point, which also covers touching and collinear segments.
  if (((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
      ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f))) {
    return 0.0f;
  }
  return std::min({PointToSegment(a, c, d), PointToSegment(b, c, d), PointToSegment(c, a, b),
                   PointToSegment(d, a, b)});
}

Vec2 Flat(Vec3 v) { return {v.x, v.y}; }

}  // namespace

DrawingElementEraser::DrawingElementEraser(DrawingBoard& board, std::string name)
    : DrawingElement(board, DrawingElementType::Eraser, std::move(name)),
      state_(std::make_unique<commands::ChangingState>()) {}

void DrawingElementEraser::ActivateElement(Vec3 position) {
  // The eraser stays unshaped while the finger is down, so every step lands here.
  if (activated_) {
    ChangePosition(position);
    return;
  }
  activated_ = true;
  state_->position = AdaptAccessoryPoint(position);
  DrawingElement::ActivateElement(position);
  EraseAlong(state_->position, state_->position);
}

void DrawingElementEraser::ChangePosition(Vec3 position) {
  // Saved before the position is overwritten, so the whole stretch since the last step is tested.
  const Vec3 from = state_->position;
  state_->position = AdaptAccessoryPoint(position);
  EraseAlong(from, state_->position);
}

void DrawingElementEraser::EraseAlong(Vec3 from, Vec3 to) {
  for (const std::unique_ptr<DrawingElement>& element : Board().Drawing_elements()) {
    if (element.get() == this || !element->Object_active()) continue;
    for (const SelectionCollider& collider : element->Selection_colliders()) {
      if (collider.selection_mode != SelectionMode::Erasing) continue;
      // Half the collider's width is added because its segment is a centre line: a radius of 0.5
      // and a width of 0.2 reach 0.6.
      const float reach = Radius() + 0.5f * collider.width;
      if (SegmentToSegment(Flat(from), Flat(to), Flat(collider.start), Flat(collider.end)) >
          reach) {
        continue;
      }
      const bool known = std::any_of(touched_.begin(), touched_.end(), [&](const auto& touched) {
        return touched.Drawing_element == element.get();
      });
      // The copy must precede ContactWithEraser, or it would already contain the erasure. Later
      // contacts with the same element add no entry, so its first snapshot stands.
      if (!known) touched_.push_back({element.get(), element->MakeCopyOfState()});
      element->ContactWithEraser(collider);
    }
  }
}

std::vector<StrokePath> DrawingElementEraser::BuildStrokePaths(const DrawingCamera& camera) const {
  // The cursor: a thin grey ring of the eraser's reach.
  constexpr int kSegments = 48;
  StrokePath ring;
  for (int k = 0; k < kSegments; ++k) {
    const float theta = 2.0f * ::velmora::engine::kPi * static_cast<float>(k) / kSegments;
    // Points are projected one by one from world space, so the ring follows the camera's view of
    // the eraser's radius.
    ring.points.push_back(camera.WorldToScreenPoint(
        state_->position + Radius() * Vec3(std::cos(theta), std::sin(theta), 0.0f)));
  }
  ring.closed = true;
  ring.width = 2.0f;
  ring.color = Vec4(0.6f, 0.6f, 0.6f, 0.9f);
  return {ring};
}

}  // namespace orvant::velmora::modules::drawing
