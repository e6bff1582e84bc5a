#include "tools/studio/implicit_surface.h"

#include <gtest/gtest.h>

#include "tests/tools/studio/mesh_checks.h"

namespace velmora::studio {

// Two small balls, each holding a single grid node, on diagonally opposite
// corners of one grid face: the face's four edges all cross the surface, the
// textbook case where surface nets leaves an edge shared by four triangles. A
// big ball far away pins the grid so that the small balls' centres are nodes.
TEST(MeshSurface, AmbiguousGridFacesStayClosedAndWound) {
  const float cell = 0.01f;
  const Vec3 diagonals[] = {{cell, cell, 0.0f}, {cell, 0.0f, cell}, {0.0f, cell, cell}};
  for (const Vec3& diagonal : diagonals) {
    ImplicitSurface surface;
    surface.blend = 0.001f;
    // Its bounds start 0.1 m + 2 cells below the origin, so nodes fall on whole cells.
    surface.shapes.push_back(ImplicitShape::Ellipsoid(Vec3(-0.08f), Vec3(2.0f * cell), 0));
    surface.shapes.push_back(ImplicitShape::Ellipsoid(Vec3(0.0f), Vec3(0.6f * cell), 0));
    surface.shapes.push_back(ImplicitShape::Ellipsoid(diagonal, Vec3(0.6f * cell), 0));
    const SurfaceMesh mesh = MeshSurface(surface, cell);
    ASSERT_GT(mesh.indices.size(), 0u);
    EXPECT_TRUE(IsClosedAndConsistent(mesh))
        << diagonal.x << " " << diagonal.y << " " << diagonal.z;
    EXPECT_GT(EnclosedVolume(mesh), 0.0) << "wound outwards";
  }
}

// A smooth blob meshes closed with about its true volume.
TEST(MeshSurface, BlendedCapsulesHaveTheirVolume) {
  ImplicitSurface surface;
  const float r = 0.05f;
  surface.shapes.push_back(
      ImplicitShape::RoundCone(Vec3(-0.2f, 0.0f, 0.0f), r, Vec3(0.2f, 0.0f, 0.0f), r, 0));
  const SurfaceMesh mesh = MeshSurface(surface, 0.01f);
  EXPECT_TRUE(IsClosedAndConsistent(mesh));
  const double capsule = 3.14159265 * r * r * 0.4 + 4.0 / 3.0 * 3.14159265 * r * r * r;
  EXPECT_NEAR(EnclosedVolume(mesh), capsule, 0.05 * capsule);
}

}  // namespace velmora::studio
