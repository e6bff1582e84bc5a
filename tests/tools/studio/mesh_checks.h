#pragma once

// Checks of the studio's triangle meshes (any mesh with `positions` and
// triangle `indices`).

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <utility>

namespace velmora::studio {

// A closed, consistently wound surface uses every directed edge exactly once and
// its reverse exactly once: then each edge is shared by exactly two triangles that
// agree on which side is out.
template <class Mesh>
bool IsClosedAndConsistent(const Mesh& mesh) {
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    for (int k = 0; k < 3; ++k) ++edges[{mesh.indices[t + k], mesh.indices[t + (k + 1) % 3]}];
  }
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  return true;
}

// Volume enclosed by a closed mesh (divergence theorem); positive when the
// triangles wind counterclockwise seen from outside.
template <class Mesh>
double EnclosedVolume(const Mesh& mesh) {
  double volume = 0.0;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    volume +=
        glm::dot(mesh.positions[mesh.indices[t]], glm::cross(mesh.positions[mesh.indices[t + 1]],
                                                             mesh.positions[mesh.indices[t + 2]])) /
        6.0;
  }
  return volume;
}

}  // namespace velmora::studio
