/*
 * Lays out the blade and boot around the ankle joint, with y up and z towards the toes. FrameFor
 * supplies one set of blade measures to both builders, which keeps the contact points in line with
 * the visible blade. The contact geometry stays relative to the ankle, while the mesh is moved to
 * the ankle's rest position and bound to that joint alone, so a skate moves as a rigid piece.
 */
#include "tools/studio/avatar_skates.h"

#include <cmath>

#include "tools/studio/avatar_skeleton.h"
#include "tools/studio/implicit_surface.h"

namespace velmora::studio {

namespace {

struct BladeFrame {
  float bottom;  // y of the rocker's lowest point (the ice at rest)
  float sole;    // y of the boot sole
  float heel_z, front_z, centre_z;
  float radius;
  // The rocker as a parabola, close to a circle of `radius` near its lowest point: 0.1 m from the
  // centre, the blade has risen 0.01 / 4.4 = 2.3 mm.
  float Bottom(float z) const { return bottom + (z - centre_z) * (z - centre_z) / (2.0f * radius); }
};

BladeFrame FrameFor(const AvatarProportions& p) {
  const float foot = p.foot * p.height;
  BladeFrame f;
  f.sole = -p.ankle_height * p.height;
  f.bottom = f.sole - kSkateLift;
  // Heel and front lie exactly one foot length apart. At 1.75 m the foot is 0.266 m, so the runner
  // goes from -0.069 to 0.197 with its lowest point at 0.074.
  f.heel_z = -0.26f * foot;
  f.front_z = 0.74f * foot;
  f.centre_z = 0.28f * foot;
  f.radius = 2.2f;
  return f;
}

}  // namespace

BladeGeometry BuildBladeGeometry(const AvatarProportions& p) {
  const BladeFrame f = FrameFor(p);
  BladeGeometry g;
  g.rocker_radius = f.radius;
  constexpr int kSamples = 10;
  for (int i = 0; i < kSamples; ++i) {
    // The samples run from 10 mm inside the heel end (i = 0) to 5 mm short of the front end (i =
    // 9), each giving one point on either edge, -x first.
    const float z = f.heel_z + 0.01f + (f.front_z - f.heel_z - 0.015f) * i / (kSamples - 1.0f);
    for (float x : {-0.5f * g.runner_width, 0.5f * g.runner_width}) {
      g.runner.push_back(Vec3(x, f.Bottom(z), z));
    }
  }
  g.glide_point = Vec3(0.0f, f.bottom, f.centre_z);
  g.front_point = Vec3(0.0f, f.Bottom(f.front_z - 0.02f), f.front_z - 0.02f);
  g.heel_point = Vec3(0.0f, f.Bottom(f.heel_z + 0.01f), f.heel_z + 0.01f);
  // The same offsets as the second tooth in BuildSkateMesh, so the contact point sits on the drawn
  // toe pick; change both together.
  g.pick_point = Vec3(0.0f, f.Bottom(f.front_z) + 0.009f, f.front_z + 0.016f);
  return g;
}

SkinnedMesh BuildSkateMesh(const AvatarProportions& p, const Skeleton& skeleton, int side) {
  const SkeletonIndices j = SkeletonIndices::Resolve(skeleton);
  const int ankle = j.ankle[side];
  const Vec3 origin = skeleton.RestPositions()[ankle];
  const BladeFrame f = FrameFor(p);
  const float foot = p.foot * p.height;
  SkinnedMesh mesh;
  mesh.name = side == 0 ? "Skate_L" : "Skate_R";

  // Boot: a smooth shell around the foot and ankle, in the ankle's frame.
  ImplicitSurface boot;
  boot.blend = 0.02f;
  // Half width of the boot in metres, 0.047 at a height of 1.75 m and 0.044 at 1.65 m. Its lengths
  // follow the foot, but most heights and radii are fixed.
  const float width = 0.047f * p.height / 1.75f;
  boot.shapes.push_back(ImplicitShape::RoundedBox(Vec3(0.0f, f.sole + 0.03f, 0.22f * foot),
                                                  Vec3(width, 0.03f, 0.5f * foot + 0.005f), 0.025f,
                                                  ankle));
  boot.shapes.push_back(ImplicitShape::Ellipsoid(Vec3(0.0f, f.sole + 0.035f, 0.56f * foot),
                                                 Vec3(width, 0.036f, 0.16f * foot), ankle));
  boot.shapes.push_back(ImplicitShape::Ellipsoid(Vec3(0.0f, f.sole + 0.05f, -0.14f * foot),
                                                 Vec3(width * 0.95f, 0.05f, 0.13f * foot), ankle));
  boot.shapes.push_back(ImplicitShape::RoundCone(Vec3(0.0f, f.sole + 0.05f, -0.02f), 0.05f,
                                                 Vec3(0.0f, 0.095f, -0.012f), 0.046f, ankle));
  // A finer grid than the body's 16.5 mm, as the boot is much smaller.
  const SurfaceMesh boot_mesh = MeshSurface(boot, 0.0095f);
  for (size_t v = 0; v < boot_mesh.positions.size(); ++v) {
    mesh.positions.push_back(origin + boot_mesh.positions[v]);
    mesh.normals.push_back(boot_mesh.normals[v]);
    mesh.colours.push_back(p.boot_colour);
  }
  // Boot vertices come first in the mesh, so their indices need no offset.
  for (uint32_t index : boot_mesh.indices) mesh.indices.push_back(index);
  // Must run before any blade triangle is added: it sets every entry, and add_triangle then
  // appends one material for each triangle.
  mesh.triangle_materials.assign(mesh.Triangle_count(), MaterialSlot::Boot);

  // Blade: a side profile (runner with its rocker, the toe pick's teeth, the
  // stanchions up to the sole) extruded to the runner's width.
  std::vector<engine::Vec2> profile;  // (z, y)
  // The outline is walked in one direction, heel to toe along the ice, up the teeth and back under
  // the sole. Order matters, since neighbours are joined by edges and the last point is joined to
  // the first.
  constexpr int kRocker = 18;
  for (int i = 0; i <= kRocker; ++i) {
    const float z = f.heel_z + (f.front_z - f.heel_z) * i / static_cast<float>(kRocker);
    profile.push_back({z, f.Bottom(z)});
  }
  const float front_bottom = f.Bottom(f.front_z);
  const engine::Vec2 teeth[] = {
      {f.front_z + 0.010f, front_bottom + 0.004f}, {f.front_z + 0.016f, front_bottom + 0.009f},
      {f.front_z + 0.012f, front_bottom + 0.013f}, {f.front_z + 0.020f, front_bottom + 0.019f},
      {f.front_z + 0.015f, front_bottom + 0.024f}, {f.front_z + 0.022f, front_bottom + 0.031f},
      {f.front_z + 0.012f, front_bottom + 0.042f}, {f.front_z - 0.005f, f.sole + 0.004f}};
  for (const auto& point : teeth) profile.push_back(point);
  // From here the outline drops from the sole to the top of the runner and climbs again, which
  // leaves the gap between the front and rear stanchions.
  profile.push_back({0.45f * foot, f.sole + 0.004f});
  profile.push_back({0.35f * foot, front_bottom + 0.035f});
  profile.push_back({0.02f * foot, f.bottom + 0.035f});
  profile.push_back({-0.12f * foot, f.sole + 0.004f});
  profile.push_back({f.heel_z + 0.004f, f.sole + 0.004f});
  profile.push_back({f.heel_z - 0.004f, f.Bottom(f.heel_z) + 0.012f});

  // Half the thickness, so the blade is 4 mm across.
  const float half = 0.002f;
  const Vec3 blade_colour = p.blade_colour;
  auto add_vertex = [&](Vec3 local, Vec3 normal) {
    mesh.positions.push_back(origin + local);
    mesh.normals.push_back(normal);
    mesh.colours.push_back(blade_colour);
    // An index into the whole mesh, boot vertices included.
    return static_cast<uint32_t>(mesh.positions.size() - 1);
  };
  auto add_triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
    mesh.triangle_materials.push_back(MaterialSlot::Blade);
  };
  // Faces: the polygon is star-shaped around a point in the runner's body.
  const engine::Vec2 hub(0.3f * foot, f.bottom + 0.02f);
  const size_t n = profile.size();
  for (float sx : {-1.0f, 1.0f}) {
    const Vec3 normal(sx, 0.0f, 0.0f);
    // Profile points hold (z, y), so their x goes into z here. Each side has its own vertices,
    // because a shared one could not carry both normals.
    const uint32_t centre = add_vertex(Vec3(sx * half, hub.y, hub.x), normal);
    std::vector<uint32_t> ring;
    for (const auto& point : profile)
      ring.push_back(add_vertex(Vec3(sx * half, point.y, point.x), normal));
    for (size_t i = 0; i < n; ++i) {
      const uint32_t a = ring[i], b = ring[(i + 1) % n];
      // Orientation: the triangle's normal must point along the face's side.
      const Vec3 pa = mesh.positions[a] - mesh.positions[centre];
      const Vec3 pb = mesh.positions[b] - mesh.positions[centre];
      if (glm::dot(glm::cross(pa, pb), normal) > 0.0f)
        add_triangle(centre, a, b);
      else
        add_triangle(centre, b, a);
    }
  }
  // Rim around the profile.
  for (size_t i = 0; i < n; ++i) {
    // Neighbouring profile points must differ, or normalize would divide by zero.
    const engine::Vec2 a = profile[i], b = profile[(i + 1) % n];
    const engine::Vec2 d = glm::normalize(b - a);
    // Outward in the (z, y) plane: the side away from the hub.
    engine::Vec2 out(d.y, -d.x);
    // A quarter turn of the edge can point either way. Comparing it with the direction from the
    // hub to the edge's middle settles it, which relies on the star shape.
    if (glm::dot(out, 0.5f * (a + b) - hub) < 0.0f) out = -out;
    const Vec3 normal(0.0f, out.y, out.x);
    // Four new vertices for each edge keep the rim flat shaded, with sharp corners between the
    // edges.
    const uint32_t v0 = add_vertex(Vec3(-half, a.y, a.x), normal);
    const uint32_t v1 = add_vertex(Vec3(half, a.y, a.x), normal);
    const uint32_t v2 = add_vertex(Vec3(half, b.y, b.x), normal);
    const uint32_t v3 = add_vertex(Vec3(-half, b.y, b.x), normal);
    // The quad is flat, so testing its first triangle settles the winding of both.
    const Vec3 n0 = glm::cross(mesh.positions[v1] - mesh.positions[v0],
                               mesh.positions[v2] - mesh.positions[v0]);
    if (glm::dot(n0, normal) > 0.0f) {
      add_triangle(v0, v1, v2);
      add_triangle(v0, v2, v3);
    } else {
      add_triangle(v0, v2, v1);
      add_triangle(v0, v3, v2);
    }
  }

  // Done once all vertices exist, so that boot and blade are both covered.
  mesh.joints.assign(mesh.positions.size(), {static_cast<uint16_t>(ankle), 0, 0, 0});
  mesh.weights.assign(mesh.positions.size(), Vec4(1.0f, 0.0f, 0.0f, 0.0f));
  return mesh;
}

}  // namespace velmora::studio
