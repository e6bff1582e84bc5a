#pragma once

// Simple geometry for scenery, markers and tests, with normals and uvs, wound
// clockwise seen from outside (see mesh_data.h).

#include "engine/render/mesh_data.h"

namespace velmora::engine::render {

// Axis-aligned cube centred on the origin, `size` a side, 24 vertices.
MeshData MakeCube(float size = 1.0f);
// Square in the XZ plane facing +Y, centred on the origin, `size` a side.
MeshData MakePlane(float size = 1.0f);
// UV sphere centred on the origin.
MeshData MakeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Quad in the XY plane facing -Z (towards a camera looking along +Z), centred, `size` a side.
MeshData MakeQuad(float size = 1.0f);

}  // namespace velmora::engine::render
