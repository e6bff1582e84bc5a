#pragma once

// Turns a polyline into ribbon triangles in world space. Plain data in, plain
// data out, shared by every backend so that what the GPU draws and what a logic
// test inspects are the same triangles.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace velmora::engine::render {

struct RibbonGeometry {
  std::vector<Vec3> positions;  // world
  std::vector<Vec4> colors;
  std::vector<Vec2> uvs;      // u: 0..1 along the length, v: 0 on the left edge, 1 on the right
  std::vector<Vec3> normals;  // towards the camera (View) or plane_normal (Flat)
  std::vector<uint32_t> indices;
  void Clear();
};

// Appends the ribbon of `line` to `out`: two vertices a point, each `width / 2`
// either side of the path. `camera_position` (world) orients View-aligned ribbons.
// Lines with fewer than two points produce nothing; repeated points are skipped.
void BuildRibbon(const LineItem& line, Vec3 camera_position, RibbonGeometry& out);

}  // namespace velmora::engine::render
