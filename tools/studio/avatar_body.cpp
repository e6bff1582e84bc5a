/*
 * Turns proportions and a rest skeleton into a skinned, coloured body mesh. Shapes are placed
 * around the rest positions of the joints, each tagged with the joint that carries it; their blend
 * is meshed, and each vertex is then measured against the same shapes to get its joint weights.
 * The strongest joint of a vertex picks its clothing region, so skinning has to come before
 * colouring. Shape offsets and sizes are fractions of body height, while the blend, the skin
 * falloff and the grid cell are fixed lengths that do not grow with the body.
 */
#include "tools/studio/avatar_body.h"

#include <algorithm>
#include <cmath>

#include "tools/studio/avatar_skeleton.h"

namespace velmora::studio {

namespace {

// Skin weight falloff: influence drops by e per this many metres of extra distance.
constexpr float kSkinFalloff = 0.011f;

// Gives the sign of x on which a joint lies: -1 for "_L", 1 for "_R", 0 for joints on the midline.
// A name that is nothing but the suffix counts as midline.
int SideOf(const std::string& name) {
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "_L") == 0) return -1;
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "_R") == 0) return 1;
  return 0;
}

// Builds a rotation whose y column runs along `along` and whose z column leans as far towards the
// hint as a right angle allows. With `along` (0, -1, 0) and the hint (0, 0, 1), x becomes (-1, 0,
// 0) and z is the hint itself. `along` must not be zero, since it is normalized.
Mat3 FrameAlong(Vec3 along, Vec3 forward_hint) {
  const Vec3 y = glm::normalize(along);
  Vec3 x = glm::cross(y, forward_hint);
  // A direction parallel to the hint gives a cross product near zero, which can't be normalized.
  if (glm::length(x) < 1e-5f) x = engine::axis::kRight;
  x = glm::normalize(x);
  const Vec3 z = glm::cross(x, y);
  Mat3 m;
  m[0] = x;
  m[1] = y;
  m[2] = z;
  return m;
}

}  // namespace

// The skeleton must be built from the same proportions: joint positions come from it, but each
// offset and radius is scaled by p.height.
ImplicitSurface BuildBodySurface(const AvatarProportions& p, const Skeleton& skeleton) {
  const SkeletonIndices j = SkeletonIndices::Resolve(skeleton);
  const std::vector<Vec3> at = skeleton.RestPositions();
  const float h = p.height;
  ImplicitSurface s;
  s.blend = 0.028f;
  using Shape = ImplicitShape;
  auto& shapes = s.shapes;

  // Trunk.
  shapes.push_back(Shape::Ellipsoid(at[j.hips] + Vec3(0.0f, -0.018f * h, -0.004f * h),
                                    Vec3(p.pelvis_half_width * h, 0.055f * h, 0.060f * h), j.hips));
  // sx mirrors a shape across x = 0. These two sit below and behind the hip centre, 0.042 * 1.78 =
  // 0.075 m to each side at a height of 1.78 m.
  for (float sx : {-1.0f, 1.0f}) {
    shapes.push_back(Shape::Ellipsoid(at[j.hips] + Vec3(sx * 0.042f * h, -0.04f * h, -0.03f * h),
                                      Vec3(0.05f * h, 0.052f * h, 0.042f * h), j.hips));
  }
  shapes.push_back(Shape::Ellipsoid(at[j.spine] + Vec3(0.0f, 0.0f, 0.014f * h),
                                    Vec3(p.waist_half_width * h, 0.07f * h, 0.054f * h), j.spine));
  shapes.push_back(
      Shape::Ellipsoid(at[j.chest] + Vec3(0.0f, 0.03f * h, 0.012f * h),
                       Vec3(p.chest_half_width * h, 0.085f * h, p.chest_half_depth * h), j.chest));
  // The flanks: one tapered column each side from the waist up under the armpit
  // fills the hollows between pelvis, waist and chest, so the trunk reads as one
  // piece that widens to the shoulders, not as a stack of balls.
  for (float sx : {-1.0f, 1.0f}) {
    // Offset and radius are chosen together. At the top they add up to 0.45 + 0.55 = 1.00 chest
    // half widths, so the column ends flush with the chest; at the bottom they reach 0.45 + 0.62 =
    // 1.07 waist half widths, or 1.02 when there is a bust.
    const float waist = p.waist_half_width * h;
    const float chest = p.chest_half_width * h;
    shapes.push_back(Shape::RoundCone(
        // A woman's flanks start at the waist, which keeps it narrower than her hips.
        p.bust > 0.0f ? at[j.spine] + Vec3(sx * 0.4f * waist, -0.01f * h, 0.004f * h)
                      : at[j.hips] + Vec3(sx * 0.45f * waist, 0.02f * h, 0.0f),
        0.62f * waist, at[j.chest] + Vec3(sx * 0.45f * chest, 0.05f * h, -0.004f * h),
        0.55f * chest, j.spine));
  }
  shapes.push_back(Shape::RoundCone(at[j.shoulder[0]] + Vec3(0.0f, 0.006f * h, 0.0f), 0.028f * h,
                                    at[j.shoulder[1]] + Vec3(0.0f, 0.006f * h, 0.0f), 0.028f * h,
                                    j.chest));
  // The slope from neck to shoulder belongs to the chest joint, although its outer end lies at the
  // shoulder.
  for (int side = 0; side < 2; ++side) {
    shapes.push_back(Shape::RoundCone(at[j.neck] + Vec3(0.0f, 0.0f, -0.006f * h), 0.03f * h,
                                      at[j.shoulder[side]] + Vec3(0.0f, 0.01f * h, -0.004f * h),
                                      0.026f * h, j.chest));
  }
  // Besides adding these shapes, a bust above 0 selects the higher start of the flanks and the
  // thinner neck.
  if (p.bust > 0.0f) {
    for (float sx : {-1.0f, 1.0f}) {
      shapes.push_back(Shape::Ellipsoid(
          at[j.chest] + Vec3(sx * 0.045f * h, 0.022f * h, (p.chest_half_depth - 0.01f) * h),
          Vec3(p.bust * h * 0.95f, p.bust * h * 0.85f, p.bust * h * 0.8f), j.chest));
    }
  }

  // Neck and head.
  shapes.push_back(Shape::RoundCone(at[j.neck], 0.031f * h * (p.bust > 0.0f ? 0.88f : 1.0f),
                                    at[j.head] + Vec3(0.0f, 0.012f * h, 0.004f * h),
                                    0.028f * h * (p.bust > 0.0f ? 0.88f : 1.0f), j.neck));
  // BuildBodyMesh repeats this centre to place the hairline, so the two must be changed together.
  const Vec3 skull = at[j.head] + Vec3(0.0f, 0.062f * h, 0.006f * h);
  shapes.push_back(Shape::Ellipsoid(skull, Vec3(0.044f * h, 0.06f * h, 0.054f * h), j.head));
  shapes.push_back(Shape::Ellipsoid(at[j.head] + Vec3(0.0f, 0.024f * h, 0.028f * h),
                                    Vec3(0.032f * h, 0.028f * h, 0.03f * h), j.head));
  // The nose, eye and ear joints are read in this block alone, so an avatar without a face never
  // indexes `at` with them.
  if (p.has_face) {
    const Vec3 tip = at[j.nose];
    shapes.push_back(Shape::RoundCone(Vec3(0.0f, at[j.eye[0]].y - 0.004f * h, 0.054f * h),
                                      0.0045f * h, tip, 0.0065f * h, j.head));
    for (int side = 0; side < 2; ++side) {
      shapes.push_back(
          Shape::Ellipsoid(at[j.ear[side]], Vec3(0.007f * h, 0.017f * h, 0.011f * h), j.head));
      // Brow ridge and cheek give the eyes their sockets without painting them.
      const float sx = side == 0 ? -1.0f : 1.0f;
      shapes.push_back(Shape::Ellipsoid(at[j.eye[side]] + Vec3(0.0f, 0.012f * h, -0.004f * h),
                                        Vec3(0.018f * h, 0.006f * h, 0.008f * h), j.head));
      shapes.push_back(
          Shape::Ellipsoid(at[j.eye[side]] + Vec3(sx * 0.006f * h, -0.02f * h, -0.008f * h),
                           Vec3(0.016f * h, 0.012f * h, 0.01f * h), j.head));
    }
  }
  if (p.has_hair_bun) {
    shapes.push_back(Shape::Ellipsoid(skull + Vec3(0.0f, 0.03f * h, -0.05f * h),
                                      Vec3(0.024f * h, 0.022f * h, 0.02f * h), j.head));
  }

  // Arms.
  for (int side = 0; side < 2; ++side) {
    // Each limb segment is carried by the joint at its upper end, because turning that joint is
    // what moves the segment: the upper arm follows the shoulder, the forearm the elbow.
    const Vec3 shoulder = at[j.shoulder[side]], elbow = at[j.elbow[side]];
    const Vec3 wrist = at[j.wrist[side]], hand = at[j.hand[side]];
    shapes.push_back(Shape::RoundCone(shoulder, p.upper_arm_radius * h * 1.12f, elbow,
                                      p.upper_arm_radius * h * 0.78f, j.shoulder[side]));
    shapes.push_back(Shape::RoundCone(elbow, p.forearm_radius * h, wrist,
                                      p.forearm_radius * h * 0.62f, j.elbow[side]));
    // The palm faces the body in the rest pose: thin across, wide front to back.
    const Vec3 along = hand - wrist;
    // The long half axis, 0.05 h, is the local y, which FrameAlong turns to point from wrist to
    // hand.
    shapes.push_back(Shape::Ellipsoid(wrist + along * 0.95f,
                                      Vec3(0.012f * h, 0.05f * h, 0.024f * h), j.wrist[side], 0,
                                      FrameAlong(along, engine::axis::kForward)));
  }

  // Legs and feet (the feet sit inside the boots).
  for (int side = 0; side < 2; ++side) {
    const Vec3 hip = at[j.hip[side]], knee = at[j.knee[side]], ankle = at[j.ankle[side]];
    const Vec3 toe = at[j.toe[side]];
    shapes.push_back(Shape::RoundCone(hip + Vec3(0.0f, 0.02f * h, -0.004f * h), p.thigh_radius * h,
                                      knee, 0.03f * h, j.hip[side]));
    shapes.push_back(Shape::RoundCone(knee, 0.029f * h, ankle, 0.018f * h, j.knee[side]));
    // The calf muscle: centre and half height are both 0.075 h, so it runs from the knee to 0.15 h
    // below it, about 25 cm at 1.65 m, and it is set back from the shin.
    shapes.push_back(Shape::Ellipsoid(knee + Vec3(0.0f, -0.075f * h, -0.01f * h),
                                      Vec3(p.calf_radius * h, 0.075f * h, p.calf_radius * h),
                                      j.knee[side]));
    shapes.push_back(Shape::RoundCone(ankle + Vec3(0.0f, -0.01f * h, -0.02f * h), 0.022f * h,
                                      toe + Vec3(0.0f, 0.004f * h, 0.0f), 0.017f * h,
                                      j.ankle[side]));
  }
  return s;
}

// Overwrites the joints and weights of a mesh whose positions are already filled. Each joint is
// rated by its nearest shape, the distances become weights that fall off exponentially, and the
// four strongest are scaled to add up to 1. `surface` must be the one the mesh was made from, with
// shapes that refer to joints of `skeleton`.
void SkinByShapeDistance(const ImplicitSurface& surface, const Skeleton& skeleton,
                         SkinnedMesh& mesh) {
  std::vector<int> side_of(skeleton.joints.size());
  for (size_t i = 0; i < skeleton.joints.size(); ++i) side_of[i] = SideOf(skeleton.joints[i].name);
  const size_t count = mesh.positions.size();
  mesh.joints.assign(count, {0, 0, 0, 0});
  mesh.weights.assign(count, Vec4(0.0f));
  std::vector<float> nearest(skeleton.joints.size());
  for (size_t v = 0; v < count; ++v) {
    const Vec3 p = mesh.positions[v];
    // Within 12 mm of the middle a vertex is on neither side, so joints of both sides can blend
    // there instead of meeting in a hard seam.
    const int vertex_side = p.x < -0.012f ? -1 : (p.x > 0.012f ? 1 : 0);
    // 1e9 stands for "no shape considered": it remains for joints that carry no shape and for
    // those on the opposite side, and the 1e8 test below skips them.
    std::fill(nearest.begin(), nearest.end(), 1e9f);
    for (const ImplicitShape& shape : surface.shapes) {
      if (vertex_side != 0 && side_of[shape.joint] == -vertex_side) continue;
      nearest[shape.joint] = std::min(nearest[shape.joint], shape.Distance(p));
    }
    const float closest = *std::min_element(nearest.begin(), nearest.end());
    std::array<std::pair<float, int>, 4> best{};
    for (auto& entry : best) entry = {0.0f, 0};
    for (size_t joint = 0; joint < nearest.size(); ++joint) {
      if (nearest[joint] > 1e8f) continue;
      // Measured from the closest joint, which therefore gets exactly 1 however far the vertex is
      // from the shapes. A joint 11 mm farther gets 0.37, and the 0.02 cut falls at about 43 mm.
      const float weight = std::exp(-(nearest[joint] - closest) / kSkinFalloff);
      if (weight < 0.02f) continue;
      // Keep the four strongest, sorted.
      std::pair<float, int> candidate{weight, static_cast<int>(joint)};
      // The candidate takes the place of the first weaker entry, and the displaced one moves on
      // down the list. Adding 0.6 to {1.0, 0.4, 0, 0} gives {1.0, 0.6, 0.4, 0}. On a tie the joint
      // with the lower index stays ahead.
      for (auto& entry : best) {
        if (candidate.first > entry.first) std::swap(candidate, entry);
      }
    }
    float total = 0.0f;
    for (const auto& entry : best) total += entry.first;
    for (int k = 0; k < 4; ++k) {
      mesh.joints[v][k] = static_cast<uint16_t>(best[k].second);
      // If no shape was considered the total is 0, and the vertex is bound fully to joint 0
      // instead of dividing by zero.
      mesh.weights[v][k] = total > 0.0f ? best[k].first / total : (k == 0 ? 1.0f : 0.0f);
    }
  }
}

SkinnedMesh BuildBodyMesh(const AvatarProportions& p, const Skeleton& skeleton) {
  const ImplicitSurface surface = BuildBodySurface(p, skeleton);
  SurfaceMesh surface_mesh = MeshSurface(surface, kBodyCell);
  SkinnedMesh mesh;
  mesh.name = "Body";
  mesh.positions = std::move(surface_mesh.positions);
  mesh.normals = std::move(surface_mesh.normals);
  mesh.indices = std::move(surface_mesh.indices);
  // Needs the positions moved in above, as they set the number of vertices to skin.
  SkinByShapeDistance(surface, skeleton, mesh);

  // Clothing regions by the strongest joint and height on the body.
  const SkeletonIndices j = SkeletonIndices::Resolve(skeleton);
  const std::vector<Vec3> at = skeleton.RestPositions();
  const float h = p.height;
  // Heights relative to the hip joint: at 1.65 m the belt is 9 cm above it and the hem 14 cm
  // below. The hem matters for a dress alone.
  const float belt = at[j.hip[0]].y + 0.055f * h;
  const float hem = at[j.hip[0]].y - 0.085f * h;
  const Vec3 skull = at[j.head] + Vec3(0.0f, 0.062f * h, 0.006f * h);
  std::vector<MaterialSlot> vertex_slot(mesh.positions.size(), MaterialSlot::Skin);
  for (size_t v = 0; v < mesh.positions.size(); ++v) {
    const Vec3 q = mesh.positions[v];
    // Slot 0 holds the strongest influence, because the weights were stored in descending order.
    const int joint = mesh.joints[v][0];
    MaterialSlot slot = MaterialSlot::Skin;
    auto is = [&](int index) { return joint == index; };
    auto is_side = [&](const std::array<int, 2>& pair) { return is(pair[0]) || is(pair[1]); };
    if (is(j.head)) {
      const Vec3 r = q - skull;
      // The crown's lower limit is a tilted plane: 0.04 h in front of the skull centre, hair
      // starts above 0.006 h, and the r.z limit keeps it off the front of the face. `back` brings
      // it further down behind the head.
      const bool crown = r.y > 0.02f * h - 0.35f * r.z && r.z < 0.045f * h;
      const bool back = r.z < -0.022f * h && r.y > -0.045f * h;
      slot = (crown || back) ? MaterialSlot::Hair : MaterialSlot::Skin;
    } else if (is(j.neck) || is_side(j.wrist) || is_side(j.hand)) {
      slot = MaterialSlot::Skin;
    } else if (is(j.chest) || is(j.spine) || is_side(j.shoulder) || is_side(j.elbow)) {
      slot = MaterialSlot::Top;
      // A modest scoop neck.
      const bool neckline = p.has_dress && q.z > 0.0f && std::abs(q.x) < 0.045f * h &&
                            q.y > at[j.chest].y + 0.105f * h - 0.8f * std::abs(q.x);
      if (neckline) slot = MaterialSlot::Skin;
    } else if (is(j.hips)) {
      slot = (p.has_dress || q.y > belt) ? MaterialSlot::Top : MaterialSlot::Bottom;
    } else if (is_side(j.hip)) {
      slot = (p.has_dress && q.y > hem) ? MaterialSlot::Top : MaterialSlot::Bottom;
    } else {
      // Knees and ankles end up here, so the lower legs and feet take the bottom colour.
      slot = MaterialSlot::Bottom;
    }
    vertex_slot[v] = slot;
  }
  mesh.colours.resize(mesh.positions.size());
  for (size_t v = 0; v < mesh.positions.size(); ++v) {
    switch (vertex_slot[v]) {
      case MaterialSlot::Hair:
        mesh.colours[v] = p.hair_colour;
        break;
      case MaterialSlot::Top:
        mesh.colours[v] = p.top_colour;
        break;
      case MaterialSlot::Bottom:
        mesh.colours[v] = p.bottom_colour;
        break;
      default:
        mesh.colours[v] = p.skin_colour;
        break;
    }
  }
  mesh.triangle_materials.resize(mesh.Triangle_count());
  for (size_t t = 0; t < mesh.Triangle_count(); ++t) {
    // A triangle takes the slot of its first corner, so material borders follow triangle edges:
    // corners Top, Bottom, Bottom make a Top triangle. The vertex colours above are set apart from
    // this, per corner.
    mesh.triangle_materials[t] = vertex_slot[mesh.indices[3 * t]];
  }
  return mesh;
}

}  // namespace velmora::studio
