#pragma once

// The lean of a skate's blade, measured on the skate's skinned mesh rather than
// read from the ankle joint: the blade's vertices after skinning give its plane
// (the plane of least thickness through them), the plane's angle against the
// ice normal is the lean, and the skating foot with the blade's direction of
// travel tell which edge it is on.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "tools/studio/jump_clip.h"
#include "tools/studio/jump_kind.h"
#include "tools/studio/skeleton.h"
#include "tools/studio/skinned_mesh.h"

namespace velmora::studio {

// A blade counts as on the ice when its lowest point is at most this high, metres.
inline constexpr float kIceContactHeight = 0.005f;
// A blade on the ice glides when it moves at least this fast, metres per second;
// slower (a planted toe pick) it has no direction of travel to read an edge by.
inline constexpr float kGlideSpeed = 0.3f;

// The blade's plane and ends in model space, from its skinned vertices.
struct BladePlane {
  Vec3 centre{0.0f};
  Vec3 normal{0.0f};       // unit; the plane of least spread through the vertices
  Vec3 heel_to_toe{0.0f};  // unit, in the plane
  float lowest = 0.0f;     // height of the lowest vertex, metres
};

// Fits the plane through a blade's vertices; `heel` and `toe` are one vertex at
// either end of it, which orient the blade's length. Needs at least three
// vertices not on one line.
BladePlane FitBladePlane(std::span<const Vec3> vertices, Vec3 heel, Vec3 toe);

struct BladeLean {
  EdgeDirection direction = EdgeDirection::Forward;  // travel heel first is backward
  // Degrees between the blade's plane and the ice normal, positive when the blade
  // leans onto its outside edge, negative onto its inside edge.
  float lean = 0.0f;
  EdgeSide Side(float flat_below) const;  // Flat when |lean| < flat_below degrees
};

// The lean of a blade plane on `foot` travelling along `travel` (horizontal
// part used; must not be along the ice normal).
BladeLean LeanOf(const BladePlane& plane, Foot foot, Vec3 travel);

// One frame of a blade.
struct BladeLeanSample {
  BladePlane plane;
  bool on_ice = false;   // lowest vertex at most kIceContactHeight
  bool gliding = false;  // on the ice and moving at least kGlideSpeed
  float speed = 0.0f;    // of the blade's centre over the ice, metres per second
  Vec3 travel{0.0f};     // horizontal unit direction of that motion; zero when still
  // Only where the blade glides.
  std::optional<BladeLean> lean;
};

// One sample per plane, the planes one frame of `sample_rate` apart; travel is
// the blade centre's central difference over the neighbouring frames.
std::vector<BladeLeanSample> MeasureBladeLean(const std::vector<BladePlane>& planes,
                                              float sample_rate, Foot foot);

// Measures one skate's blade. Built from the skate's mesh in the bind pose (the
// skeleton's rest pose, +Z forward), whose blade is the triangles of the Blade
// slot; it keeps a copy of what it needs.
class BladeLeanGauge {
 public:
  BladeLeanGauge(const SkinnedMesh& skate, Foot foot);

  Foot Skating_foot() const { return foot_; }
  size_t Vertex_count() const { return bind_.size(); }

  // The blade's vertices skinned by one pose's skinning matrices.
  void Skin(const std::vector<Mat4>& skin_matrices, std::vector<Vec3>& out) const;
  BladePlane Plane(const std::vector<Mat4>& skin_matrices) const;
  // The plane through the blade's vertices as Skin gives them (or moved alike).
  BladePlane PlaneOf(std::span<const Vec3> skinned) const;
  // The plane of every frame of a clip.
  std::vector<BladePlane> Planes(const Skeleton& skeleton, const JumpClip& clip) const;
  std::vector<BladeLeanSample> Measure(const Skeleton& skeleton, const JumpClip& clip) const;

 private:
  Foot foot_ = Foot::Left;
  std::vector<Vec3> bind_;
  std::vector<std::array<uint16_t, 4>> joints_;
  std::vector<Vec4> weights_;
  size_t heel_ = 0, toe_ = 0;  // the blade's ends along the bind pose's forward axis
};

}  // namespace velmora::studio
