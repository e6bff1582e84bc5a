/*
 * Assembles a glTF model in memory and turns it into GLB bytes for a loader to read. The typed
 * helpers turn their values into raw bytes and hand them to AddAccessor, which appends to one
 * shared buffer and returns the accessor index that primitives, skins and samplers then store.
 * MakeSkinnedStrip uses this to build a complete skinned scene, and AddBend adds a clip aimed at
 * that scene's nodes. Bytes serializes the model as it stands, so each edit has to come before it.
 * PackGlb works without the builder and frames the JSON and binary it is given without checking
 * their content.
 */
#pragma once

// Builds small glTF binary files for the bundle tests and benchmarks with the
// glTF writer, plus raw framing for files the writer would never produce.
// Values are given in glTF's own (right-handed) space.

#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace velmora::engine::bundle::testing {

class GlbBuilder {
 public:
  tinygltf::Model model;

  GlbBuilder() {
    model.asset.version = "2.0";
    // AddAccessor writes to buffers[0] without checking, so the buffer has to exist from the
    // start.
    model.buffers.emplace_back();
  }

  // Copies the data, so the caller's memory can go afterwards. Nothing compares the sizes: `bytes`
  // must equal `count` times the element size. Each call gets a buffer view of its own.
  int AddAccessor(const void* data, std::size_t bytes, int component_type, int type,
                  std::size_t count, bool normalized = false) {
    // glTF wants accessor data aligned to its component size, so the buffer is padded to a
    // multiple of 4 first. With 6 bytes present, two zeros are added and the new view starts at 8;
    // the padding belongs to no view.
    std::vector<unsigned char>& buffer = model.buffers[0].data;
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    // Read after the padding and before the insert below, so that it marks the first byte of this
    // data.
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    accessor.componentType = component_type;
    accessor.type = type;
    accessor.count = count;
    accessor.normalized = normalized;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size()) - 1;
  }
  // `components` has to divide the number of floats: 12 floats with 3 components give 4 elements,
  // while a remainder would be stored but not counted.
  int Floats(const std::vector<float>& values, int type, int components) {
    return AddAccessor(values.data(), values.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT, type,
                       values.size() / std::size_t(components));
  }
  int Vec2s(const std::vector<Vec2>& v) { return Floats(Flatten(v), TINYGLTF_TYPE_VEC2, 2); }
  int Vec3s(const std::vector<Vec3>& v) {
    int a = Floats(Flatten(v), TINYGLTF_TYPE_VEC3, 3);
    if (!v.empty()) {  // POSITION needs bounds
      // Bounds are taken per component, not from one vertex, and normals or translations passed
      // through here get them too.
      Vec3 lo = v[0], hi = v[0];
      for (const Vec3& p : v) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      model.accessors.back().minValues = {lo.x, lo.y, lo.z};
      model.accessors.back().maxValues = {hi.x, hi.y, hi.z};
    }
    return a;
  }
  int Vec4s(const std::vector<Vec4>& v) { return Floats(Flatten(v), TINYGLTF_TYPE_VEC4, 4); }
  int Scalars(const std::vector<float>& v) { return Floats(v, TINYGLTF_TYPE_SCALAR, 1); }
  // glTF stores matrices column by column and glm indexes the column first, so a translation ends
  // up in floats 12 to 14 of its matrix.
  int Mat4s(const std::vector<Mat4>& v) {
    std::vector<float> f;
    for (const Mat4& m : v)
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) f.push_back(m[c][r]);
    return Floats(f, TINYGLTF_TYPE_MAT4, 16);
  }
  int Indices(const std::vector<std::uint32_t>& v) {
    return AddAccessor(v.data(), v.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                       TINYGLTF_TYPE_SCALAR, v.size());
  }
  // Four 16-bit values make the 8 bytes per vertex. They index the skin's joint list, not the
  // model's nodes.
  int Joints(const std::vector<glm::u16vec4>& v) {
    return AddAccessor(v.data(), v.size() * 8, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                       TINYGLTF_TYPE_VEC4, v.size());
  }

  // Returns the node's index, to be used as `parent` for later calls; a parent therefore has to be
  // added before its children. A node without a parent is part of a scene only if AddScene lists
  // it.
  int AddNode(const std::string& name, int parent = -1) {
    tinygltf::Node node;
    node.name = name;
    model.nodes.push_back(node);
    const int index = static_cast<int>(model.nodes.size()) - 1;
    if (parent >= 0) model.nodes[std::size_t(parent)].children.push_back(index);
    return index;
  }
  void AddScene(const std::string& name, std::vector<int> roots) {
    tinygltf::Scene scene;
    scene.name = name;
    scene.nodes = std::move(roots);
    model.scenes.push_back(scene);
    // tinygltf starts with -1 here, so the first scene added becomes the default and later ones
    // leave it alone.
    if (model.defaultScene < 0) model.defaultScene = 0;
  }

  std::vector<std::uint8_t> Bytes() const {
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    if (model.buffers.size() == 1 && model.buffers[0].data.empty()) {
      // A glTF buffer may not have zero length, so a model without data is written from a copy
      // that has no buffer. The copy keeps this method const and the builder usable.
      tinygltf::Model without_buffer = model;
      without_buffer.buffers.clear();
      writer.WriteGltfSceneToStream(&without_buffer, out, false, true);
    } else {
      writer.WriteGltfSceneToStream(&model, out, false, true);
    }
    const std::string s = out.str();
    return std::vector<std::uint8_t>(s.begin(), s.end());
  }

 private:
  template <class V>
  static std::vector<float> Flatten(const std::vector<V>& v) {
    std::vector<float> f;
    for (const V& e : v)
      for (int i = 0; i < V::length(); ++i) f.push_back(e[i]);
    return f;
  }
};

// A glTF binary with exactly this JSON and binary chunk, padded as the format asks.
inline std::vector<std::uint8_t> PackGlb(std::string json, std::vector<std::uint8_t> bin = {}) {
  while (json.size() % 4 != 0) json.push_back(' ');
  while (bin.size() % 4 != 0) bin.push_back(0);
  std::vector<std::uint8_t> out;
  // Writes the lowest byte first whatever the host's byte order, as GLB demands: 2 becomes 02 00
  // 00 00.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Counts the padded sizes. JSON of 10 bytes and a chunk of 5 are padded to 12 and 8, giving 12 +
  // 8 + 12 + 8 + 8 = 48.
  const std::uint32_t total =
      12 + 8 + std::uint32_t(json.size()) + (bin.empty() ? 0 : 8 + std::uint32_t(bin.size()));
  u32(0x46546C67u);
  u32(2);
  u32(total);
  u32(std::uint32_t(json.size()));
  u32(0x4E4F534Au);
  out.insert(out.end(), json.begin(), json.end());
  // Without binary data the chunk header is left out as well, matching the total above.
  if (!bin.empty()) {
    u32(std::uint32_t(bin.size()));
    u32(0x004E4942u);
    out.insert(out.end(), bin.begin(), bin.end());
  }
  return out;
}

// A strip two vertices wide of `rows` + 1 rows up glTF +Y from x = 0 to x = 1
// (so it is not symmetric about x = 0), facing glTF +Z, skinned to a chain of
// joints "Hips" -> "Knee" -> "Foot" one unit apart; row r follows joint
// min(r, 2). Root "Skater" holds the mesh node "Strip" and the chain.
struct SkinnedStrip {
  GlbBuilder glb;
  // Indices into glb.model.nodes, -1 until MakeSkinnedStrip fills them in.
  int root = -1, strip = -1, hips = -1, knee = -1, foot = -1;
};

// The strip is 3 units tall for each `rows`, which only sets how finely it is divided and must be
// at least 1 because y is divided by it. The default gives 8 vertices and 6 triangles.
inline SkinnedStrip MakeSkinnedStrip(int rows = 3) {
  SkinnedStrip s;
  GlbBuilder& b = s.glb;
  s.root = b.AddNode("Skater");
  s.strip = b.AddNode("Strip", s.root);
  s.hips = b.AddNode("Hips", s.root);
  s.knee = b.AddNode("Knee", s.hips);
  s.foot = b.AddNode("Foot", s.knee);
  // Translations are relative to the parent, so the knee sits at y = 1 and the foot at y = 2.
  b.model.nodes[std::size_t(s.knee)].translation = {0, 1, 0};
  b.model.nodes[std::size_t(s.foot)].translation = {0, 1, 0};

  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<glm::u16vec4> joints;
  std::vector<Vec4> weights;
  std::vector<std::uint32_t> indices;
  for (int r = 0; r <= rows; ++r) {
    const float y = 3.0f * float(r) / float(rows);
    for (float x : {0.0f, 1.0f}) {
      positions.push_back({x, y, 0.0f});
      normals.push_back({0.0f, 0.0f, 1.0f});
      // The joint comes from the height: y = 1 gives 1, and y = 3 is capped at 2. The 0.01 keeps a
      // y rounded to just under a whole number from dropping to the joint below.
      joints.push_back({std::uint16_t(std::min(int(y + 0.01f), 2)), 0, 0, 0});
      weights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
    }
    if (r > 0) {
      // First vertex of the row below. For r = 1 it is 0, and the triangles are 0, 1, 3 and 0, 3,
      // 2.
      const std::uint32_t a = std::uint32_t(2 * (r - 1));
      // Counter-clockwise seen from glTF +Z.
      indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
  }
  tinygltf::Primitive p;
  p.attributes["POSITION"] = b.Vec3s(positions);
  p.attributes["NORMAL"] = b.Vec3s(normals);
  p.attributes["JOINTS_0"] = b.Joints(joints);
  p.attributes["WEIGHTS_0"] = b.Vec4s(weights);
  p.indices = b.Indices(indices);
  // Refers to the material pushed further down, which becomes number 0 because the list is still
  // empty.
  p.material = 0;
  p.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.name = "StripMesh";
  mesh.primitives.push_back(p);
  b.model.meshes.push_back(mesh);
  b.model.nodes[std::size_t(s.strip)].mesh = 0;

  tinygltf::Material material;
  material.name = "Ice";
  material.pbrMetallicRoughness.baseColorFactor = {1.0, 0.0, 0.0, 1.0};
  tinygltf::Value::Object extras;
  extras["shader"] = tinygltf::Value(std::string("Unlit"));
  material.extras = tinygltf::Value(extras);
  b.model.materials.push_back(material);

  tinygltf::Skin skin;
  skin.name = "Body";
  skin.joints = {s.hips, s.knee, s.foot};
  // Each matrix undoes its joint's position at rest, counted from the root, hence -2 for the foot
  // although its own translation is 1. The order must match skin.joints.
  skin.inverseBindMatrices = b.Mat4s({glm::translate(Mat4(1.0f), Vec3(0, 0, 0)),
                                      glm::translate(Mat4(1.0f), Vec3(0, -1, 0)),
                                      glm::translate(Mat4(1.0f), Vec3(0, -2, 0))});
  b.model.skins.push_back(skin);
  b.model.nodes[std::size_t(s.strip)].skin = 0;
  b.AddScene("Element", {s.root});
  return s;
}

// Adds animation `name` of `seconds` to a strip: the knee turns 90 degrees about
// glTF +X (LINEAR, `samples` keys a second) and the foot steps from y = 1 to y = 2
// half way (STEP).
inline void AddBend(SkinnedStrip& s, const std::string& name, float seconds = 1.0f,
                    int samples = 2) {
  GlbBuilder& b = s.glb;
  std::vector<float> times;
  std::vector<Vec4> rotations;
  // The defaults give 3 keys, at 0, 0.5 and 1 s. At least two are kept so that the first falls on
  // 0 and the last on `seconds`, which must be above zero.
  const int keys = std::max(2, int(seconds * float(samples)) + 1);
  for (int k = 0; k < keys; ++k) {
    const float t = seconds * float(k) / float(keys - 1);
    times.push_back(t);
    const Quat q = glm::angleAxis(glm::radians(90.0f) * t / seconds, Vec3(1, 0, 0));
    // glTF wants x, y, z, w, so the parts are picked by name instead of relying on glm's own
    // order.
    rotations.push_back({q.x, q.y, q.z, q.w});
  }
  tinygltf::Animation animation;
  animation.name = name;
  tinygltf::AnimationSampler bend;
  bend.input = b.Scalars(times);
  bend.output = b.Vec4s(rotations);
  bend.interpolation = "LINEAR";
  tinygltf::AnimationSampler step;
  // No key is needed at the end: STEP holds the last value, so the foot stays at y = 2 from half
  // time on.
  step.input = b.Scalars({0.0f, seconds * 0.5f});
  step.output = b.Vec3s({{0, 1, 0}, {0, 2, 0}});
  step.interpolation = "STEP";
  // The channels below refer to these by position: 0 is the bend, 1 the step.
  animation.samplers = {bend, step};
  tinygltf::AnimationChannel c0;
  c0.sampler = 0;
  c0.target_node = s.knee;
  c0.target_path = "rotation";
  tinygltf::AnimationChannel c1;
  c1.sampler = 1;
  c1.target_node = s.foot;
  c1.target_path = "translation";
  animation.channels = {c0, c1};
  b.model.animations.push_back(animation);
}

}  // namespace velmora::engine::bundle::testing
