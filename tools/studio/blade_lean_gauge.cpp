/*
 * Turns a skate's skinned blade vertices into a lean angle for each frame. The gauge picks the
 * blade's vertices out of the bind-pose mesh once, then skins them for every pose and fits a plane
 * through them. The planes of a whole clip are needed before any lean can be read, because travel
 * comes from how the blade's centre moves between neighbouring frames. Lean is worked out just for
 * frames that glide, where that travel is well defined.
 */
#include "tools/studio/blade_lean_gauge.h"

#include <algorithm>
#include <cmath>

#include "engine/core/check.h"

namespace velmora::studio {

namespace {

// Eigenvector of the smallest eigenvalue of a symmetric 3x3 matrix, by cyclic
// Jacobi rotations (a fixed sequence of operations, so the same input gives the
// same bits).
Vec3 LeastEigenvector(Mat3 a) {
  // Collects the product of all rotations, so its columns become the eigenvectors as the matrix
  // turns diagonal.
  Mat3 v(1.0f);
  for (int sweep = 0; sweep < 12; ++sweep) {
    const float off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off < 1e-30f) break;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        if (std::abs(a[p][q]) < 1e-30f) continue;
        const float theta = (a[q][q] - a[p][p]) / (2.0f * a[p][q]);
        // The smaller of the two roots for the tangent, which keeps each rotation within 45
        // degrees and lets the sweeps converge. Taking theta = 0 as positive gives t = 1 there,
        // not 0.
        const float t =
            (theta >= 0.0f ? 1.0f : -1.0f) / (std::abs(theta) + std::sqrt(theta * theta + 1.0f));
        const float c = 1.0f / std::sqrt(t * t + 1.0f), s = t * c;
        Mat3 j(1.0f);
        j[p][p] = c;
        j[q][q] = c;
        j[q][p] = s;   // column q, row p
        j[p][q] = -s;  // column p, row q
        a = glm::transpose(j) * a * j;
        v = v * j;
      }
    }
  }
  // The diagonal now holds the eigenvalues, in no particular order. The chosen column's sign is
  // arbitrary, so callers must not read a side of the blade from it.
  int least = 0;
  for (int i = 1; i < 3; ++i) {
    if (a[i][i] < a[least][least]) least = i;
  }
  return glm::normalize(v[least]);
}

Vec3 Horizontal(Vec3 v) { return {v.x, 0.0f, v.z}; }

}  // namespace

BladePlane FitBladePlane(std::span<const Vec3> vertices, Vec3 heel, Vec3 toe) {
  VELMORA_CHECK(vertices.size() >= 3);
  BladePlane plane;
  Vec3 sum(0.0f);
  plane.lowest = vertices[0].y;
  for (const Vec3& p : vertices) {
    sum += p;
    plane.lowest = std::min(plane.lowest, p.y);
  }
  plane.centre = sum / static_cast<float>(vertices.size());
  // Left undivided by the vertex count, since scaling changes the eigenvalues but not their order
  // or directions.
  Mat3 covariance(0.0f);
  for (const Vec3& p : vertices) {
    const Vec3 d = p - plane.centre;
    covariance += glm::outerProduct(d, d);
  }
  plane.normal = LeastEigenvector(covariance);
  const Vec3 length = toe - heel;
  // The part along the normal is removed because the two end vertices may lie on opposite faces of
  // the blade, which would tilt the direction out of the plane.
  plane.heel_to_toe = glm::normalize(length - plane.normal * glm::dot(length, plane.normal));
  return plane;
}

EdgeSide BladeLean::Side(float flat_below) const {
  // The limit itself counts as an edge: with flat_below = 2, a lean of 1.9 is Flat, 2.0 is Outside
  // and -2.0 is Inside.
  if (std::abs(lean) < flat_below) return EdgeSide::Flat;
  return lean > 0.0f ? EdgeSide::Outside : EdgeSide::Inside;
}

BladeLean LeanOf(const BladePlane& plane, Foot foot, Vec3 travel) {
  const Vec3 along = glm::normalize(Horizontal(travel));
  // Model space is left-handed with +Y up: the right of travel along +Z is +X.
  const Vec3 right_of_travel(along.z, 0.0f, -along.x);
  // The fitted normal may point either way, so it is turned to the right of travel before its
  // height is read. Otherwise the sign of the lean could flip from one frame to the next.
  const Vec3 normal =
      glm::dot(plane.normal, right_of_travel) >= 0.0f ? plane.normal : -plane.normal;
  // A blade whose top leans to the right of travel tips the normal on that side
  // down, below the ice's horizontal.
  const float lean_right = -std::asin(std::clamp(normal.y, -1.0f, 1.0f)) * engine::kRadToDeg;
  BladeLean result;
  result.direction = glm::dot(Horizontal(plane.heel_to_toe), along) >= 0.0f
                         ? EdgeDirection::Forward
                         : EdgeDirection::Backward;
  // Travelling backwards, the skater's right is the left of travel. The outside
  // edge of a right foot is on the skater's right, of a left foot on the left.
  const float skater_right = result.direction == EdgeDirection::Forward ? lean_right : -lean_right;
  // For a lean of 20 degrees to the right of travel, a right foot gets +20 (outside) going
  // forwards and -20 (inside) going backwards; a left foot gets the opposite signs.
  result.lean = foot == Foot::Right ? skater_right : -skater_right;
  return result;
}

std::vector<BladeLeanSample> MeasureBladeLean(const std::vector<BladePlane>& planes,
                                              float sample_rate, Foot foot) {
  const size_t n = planes.size();
  std::vector<BladeLeanSample> samples(n);
  for (size_t f = 0; f < n; ++f) {
    BladeLeanSample& s = samples[f];
    s.plane = planes[f];
    s.on_ice = planes[f].lowest <= kIceContactHeight;
    // A single frame has no neighbour to move from, so it keeps zero speed and no lean even when
    // it is on the ice.
    if (n < 2) continue;
    // The first and last frames have one neighbour and use a one-frame step, hence the division by
    // b - a. At 60 frames per second, 0.1 m across two frames is 0.1 * 60 / 2 = 3 m/s.
    const size_t a = f == 0 ? 0 : f - 1, b = std::min(n - 1, f + 1);
    const Vec3 step = Horizontal(planes[b].centre - planes[a].centre);
    const float distance = glm::length(step);
    s.speed = distance * sample_rate / static_cast<float>(b - a);
    if (distance > 0.0f) s.travel = step / distance;
    s.gliding = s.on_ice && s.speed >= kGlideSpeed;
    if (s.gliding) s.lean = LeanOf(s.plane, foot, s.travel);
  }
  return samples;
}

BladeLeanGauge::BladeLeanGauge(const SkinnedMesh& skate, Foot foot) : foot_(foot) {
  std::vector<bool> blade(skate.positions.size(), false);
  for (size_t t = 0; t < skate.Triangle_count(); ++t) {
    if (skate.triangle_materials[t] != MaterialSlot::Blade) continue;
    // Marking vertices first means one shared by several triangles is kept once and does not weigh
    // more in the fit.
    for (int k = 0; k < 3; ++k) blade[skate.indices[3 * t + k]] = true;
  }
  for (size_t v = 0; v < blade.size(); ++v) {
    if (!blade[v]) continue;
    const size_t at = bind_.size();
    bind_.push_back(skate.positions[v]);
    joints_.push_back(skate.joints[v]);
    weights_.push_back(skate.weights[v]);
    // Both ends start at index 0, so the vertex has to be stored before this comparison reads it.
    // On a tie the earlier vertex stays.
    if (skate.positions[v].z < bind_[heel_].z) heel_ = at;
    if (skate.positions[v].z > bind_[toe_].z) toe_ = at;
  }
  VELMORA_CHECK(bind_.size() >= 3 && heel_ != toe_);
}

void BladeLeanGauge::Skin(const std::vector<Mat4>& skin_matrices, std::vector<Vec3>& out) const {
  out.resize(bind_.size());
  for (size_t v = 0; v < bind_.size(); ++v) {
    Mat4 m(0.0f);
    for (int k = 0; k < 4; ++k) {
      const float w = weights_[v][k];
      // Joint indices beside a zero weight are not looked up, so unused slots need no valid joint.
      if (w > 0.0f) m += skin_matrices[joints_[v][k]] * w;
    }
    out[v] = Vec3(m * Vec4(bind_[v], 1.0f));
  }
}

BladePlane BladeLeanGauge::Plane(const std::vector<Mat4>& skin_matrices) const {
  std::vector<Vec3> skinned;
  Skin(skin_matrices, skinned);
  return PlaneOf(skinned);
}

BladePlane BladeLeanGauge::PlaneOf(std::span<const Vec3> skinned) const {
  // The end indices refer to the order in which Skin writes its output, so the caller must pass
  // the full set in that order.
  VELMORA_CHECK(skinned.size() == bind_.size());
  return FitBladePlane(skinned, skinned[heel_], skinned[toe_]);
}

std::vector<BladePlane> BladeLeanGauge::Planes(const Skeleton& skeleton,
                                               const JumpClip& clip) const {
  std::vector<BladePlane> planes;
  planes.reserve(clip.frames.size());
  for (const Pose& pose : clip.frames) {
    planes.push_back(Plane(SkinMatrices(skeleton, ComputeWorld(skeleton, pose))));
  }
  return planes;
}

std::vector<BladeLeanSample> BladeLeanGauge::Measure(const Skeleton& skeleton,
                                                     const JumpClip& clip) const {
  return MeasureBladeLean(Planes(skeleton, clip), clip.sample_rate, foot_);
}

}  // namespace velmora::studio
