/*
 * ParseGlb separates the JSON document from the binary payload, and the Read functions find one
 * element by going from accessor to buffer view to byte offset in that payload. BundlePlayer
 * builds on them: it works out parents and animation accessors once, then composes node transforms
 * into world positions for whichever key frame is asked. Format mismatches are reported through
 * EXPECT, so they fail the calling test without ending it.
 */
#pragma once

// Reading a studio bundle back in the tests: the container, accessors of the
// types the studio writes, and the animation played through the file's own node
// hierarchy, independent of the studio's writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace velmora::studio::glb {

using engine::Quat;
using engine::Vec3;
using nlohmann::json;

// Buffer view offsets index straight into bin, because it starts after the chunk's own header.
struct Glb {
  json document;
  std::vector<uint8_t> bin;
};

// Uses memcpy since `at` need not be aligned for a uint32_t. The value comes out in the host's
// byte order, and four bytes must exist from `at` on.
inline uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Splits a .glb into its JSON and binary chunks, checking the container.
inline Glb ParseGlb(const std::vector<uint8_t>& bytes) {
  Glb glb;
  // A 12-byte file header and two 8-byte chunk headers make 28 bytes, the least a file with both
  // chunks can have.
  EXPECT_GE(bytes.size(), 28u);
  EXPECT_EQ(U32(bytes, 0), 0x46546C67u);
  EXPECT_EQ(U32(bytes, 4), 2u);
  EXPECT_EQ(U32(bytes, 8), bytes.size());
  const uint32_t json_length = U32(bytes, 12);
  EXPECT_EQ(U32(bytes, 16), 0x4E4F534Au);
  EXPECT_EQ(json_length % 4, 0u);
  glb.document = json::parse(bytes.begin() + 20, bytes.begin() + 20 + json_length);
  // The JSON text starts at byte 20, after the file header and its chunk header. With a
  // json_length of 100 the binary chunk's header is at 120 and its payload at 128.
  const size_t bin_at = 20 + json_length;
  const uint32_t bin_length = U32(bytes, bin_at);
  EXPECT_EQ(U32(bytes, bin_at + 4), 0x004E4942u);
  EXPECT_EQ(bin_at + 8 + bin_length, bytes.size());
  glb.bin.assign(bytes.begin() + static_cast<long>(bin_at) + 8, bytes.end());
  return glb;
}

// Element `index` of a float accessor.
inline std::vector<float> ReadFloats(const Glb& glb, int accessor_index, size_t index, int width) {
  const json& accessor = glb.document["accessors"][accessor_index];
  EXPECT_EQ(accessor["componentType"].get<int>(), 5126);
  const json& view = glb.document["bufferViews"][accessor["bufferView"].get<int>()];
  // Elements are taken as tightly packed: with width 3, element 2 starts 24 bytes into the view.
  // Neither a stride nor an accessor offset is considered.
  const size_t at = view["byteOffset"].get<size_t>() + index * width * sizeof(float);
  std::vector<float> out(width);
  std::memcpy(out.data(), glb.bin.data() + at, width * sizeof(float));
  return out;
}

// Element `index` of a rotation accessor of normalised shorts, as x, y, z, w.
inline std::vector<float> ReadRotation(const Glb& glb, int accessor_index, size_t index) {
  const json& accessor = glb.document["accessors"][accessor_index];
  EXPECT_EQ(accessor["componentType"].get<int>(), 5122);
  EXPECT_TRUE(accessor["normalized"].get<bool>());
  const json& view = glb.document["bufferViews"][accessor["bufferView"].get<int>()];
  int16_t raw[4];
  std::memcpy(raw, glb.bin.data() + view["byteOffset"].get<size_t>() + index * 8, 8);
  std::vector<float> out(4);
  // Shorts reach one step further down than up, so -32768 would give slightly less than -1 and is
  // clamped.
  for (int k = 0; k < 4; ++k) out[k] = std::max(raw[k] / 32767.0f, -1.0f);
  return out;
}

// Vertex `index` of a position accessor of shorts in tenths of a millimetre.
inline Vec3 ReadPosition(const Glb& glb, int accessor_index, size_t index) {
  const json& accessor = glb.document["accessors"][accessor_index];
  EXPECT_EQ(accessor["componentType"].get<int>(), 5122);
  const json& view = glb.document["bufferViews"][accessor["bufferView"].get<int>()];
  int16_t raw[3];
  // Copies the 6 bytes of x, y and z, but steps by the view's byteStride, which must be present,
  // so padding between vertices is skipped.
  std::memcpy(
      raw,
      glb.bin.data() + view["byteOffset"].get<size_t>() + index * view["byteStride"].get<size_t>(),
      6);
  return Vec3(raw[0], raw[1], raw[2]) * 1e-4f;
}

// Index of the node with that name, or -1.
inline int NodeNamed(const json& document, const std::string& name) {
  const json& nodes = document["nodes"];
  for (size_t i = 0; i < nodes.size(); ++i) {
    // An unnamed node counts as having an empty name, and the first match wins when names repeat.
    if (nodes[i].value("name", "") == name) return static_cast<int>(i);
  }
  return -1;
}

inline Vec3 JsonVec3(const json& v) {
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The file's first animation played through its node hierarchy, at its key
// frames, in glTF space.
class BundlePlayer {
 public:
  // Inverts the nodes' child lists into a parent index per node and notes which accessor drives
  // each node's rotation and translation, with -1 for none. Only a reference to the Glb is kept,
  // so it must outlive the player.
  explicit BundlePlayer(const Glb& glb) : glb_(glb) {
    const json& nodes = glb.document["nodes"];
    parent_.assign(nodes.size(), -1);
    for (size_t i = 0; i < nodes.size(); ++i) {
      for (const json& child : nodes[i].value("children", json::array()))
        parent_[child.get<size_t>()] = static_cast<int>(i);
    }
    rotation_.assign(nodes.size(), -1);
    translation_.assign(nodes.size(), -1);
    // Without an animation input_ stays -1, and the player offers the rest pose as a single frame
    // at time 0.
    if (!glb.document.contains("animations")) return;
    const json& animation = glb.document["animations"][0];
    for (const json& channel : animation["channels"]) {
      const size_t node = channel["target"]["node"].get<size_t>();
      const int sampler = channel["sampler"].get<int>();
      const int output = animation["samplers"][sampler]["output"].get<int>();
      // One time accessor stands for the whole animation, so all channels must share the same key
      // times.
      input_ = animation["samplers"][sampler]["input"].get<int>();
      (channel["target"]["path"] == "rotation" ? rotation_ : translation_)[node] = output;
    }
  }

  size_t Frame_count() const {
    return input_ < 0 ? 1 : glb_.document["accessors"][input_]["count"].get<size_t>();
  }
  float Time(size_t frame) const {
    return input_ < 0 ? 0.0f : ReadFloats(glb_, input_, frame, 1)[0];
  }
  bool Animates(size_t node) const { return rotation_[node] >= 0 || translation_[node] >= 0; }
  int Parent(size_t node) const { return parent_[node]; }

  // World position of every node at key frame `frame`.
  std::vector<Vec3> Positions(size_t frame) const {
    const json& nodes = glb_.document["nodes"];
    std::vector<Vec3> position(nodes.size());
    std::vector<Quat> orientation(nodes.size());
    std::vector<bool> done(nodes.size(), false);
    // Places a node's ancestors before the node itself, since a file may list children first;
    // `done` keeps shared ancestors from being computed again. The lambda receives itself as
    // `self` in order to recurse.
    const auto place = [&](auto&& self, size_t i) -> void {
      if (done[i]) return;
      const json& node = nodes[i];
      Vec3 t = node.contains("translation") ? JsonVec3(node["translation"]) : Vec3(0.0f);
      Quat q = engine::IdentityQuat();
      if (node.contains("rotation")) {
        const json& r = node["rotation"];
        // The file stores x, y, z, w, while the constructor takes w first.
        q = Quat(r[3].get<float>(), r[0].get<float>(), r[1].get<float>(), r[2].get<float>());
      }
      // Animated values replace the node's rest transform; they are not added to it.
      if (translation_[i] >= 0) {
        const auto v = ReadFloats(glb_, translation_[i], frame, 3);
        t = Vec3(v[0], v[1], v[2]);
      }
      if (rotation_[i] >= 0) {
        const auto v = ReadRotation(glb_, rotation_[i], frame);
        // Rounding to shorts leaves the length slightly off 1, which would otherwise build up
        // along the chain of parents.
        q = glm::normalize(Quat(v[3], v[0], v[1], v[2]));
      }
      const int parent = parent_[i];
      if (parent < 0) {
        position[i] = t;
        orientation[i] = q;
      } else {
        self(self, static_cast<size_t>(parent));
        // The offset is turned by the parent's accumulated orientation. For a parent at (0, 1, 0)
        // turned 90 degrees about y, an offset of (1, 0, 0) puts the child at (0, 1, -1).
        position[i] = position[parent] + orientation[parent] * t;
        orientation[i] = orientation[parent] * q;
      }
      done[i] = true;
    };
    for (size_t i = 0; i < nodes.size(); ++i) place(place, i);
    return position;
  }

 private:
  const Glb& glb_;
  std::vector<int> parent_, rotation_, translation_;
  int input_ = -1;
};

}  // namespace velmora::studio::glb
