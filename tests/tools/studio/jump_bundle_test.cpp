#include "tools/studio/jump_bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "tools/studio/jump_synthesis.h"

namespace velmora::studio {

namespace {

using nlohmann::json;

struct Glb {
  json document;
  std::vector<uint8_t> bin;
};

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Splits a .glb into its JSON and binary chunks, checking the container.
Glb ParseGlb(const std::vector<uint8_t>& bytes) {
  Glb glb;
  EXPECT_GE(bytes.size(), 28u);
  EXPECT_EQ(U32(bytes, 0), 0x46546C67u);
  EXPECT_EQ(U32(bytes, 4), 2u);
  EXPECT_EQ(U32(bytes, 8), bytes.size());
  const uint32_t json_length = U32(bytes, 12);
  EXPECT_EQ(U32(bytes, 16), 0x4E4F534Au);
  EXPECT_EQ(json_length % 4, 0u);
  glb.document = json::parse(bytes.begin() + 20, bytes.begin() + 20 + json_length);
  const size_t bin_at = 20 + json_length;
  const uint32_t bin_length = U32(bytes, bin_at);
  EXPECT_EQ(U32(bytes, bin_at + 4), 0x004E4942u);
  EXPECT_EQ(bin_at + 8 + bin_length, bytes.size());
  glb.bin.assign(bytes.begin() + static_cast<long>(bin_at) + 8, bytes.end());
  return glb;
}

// Element `index` of a float accessor.
std::vector<float> ReadFloats(const Glb& glb, int accessor_index, size_t index, int width) {
  const json& accessor = glb.document["accessors"][accessor_index];
  EXPECT_EQ(accessor["componentType"].get<int>(), 5126);
  const json& view = glb.document["bufferViews"][accessor["bufferView"].get<int>()];
  const size_t at = view["byteOffset"].get<size_t>() + index * width * sizeof(float);
  std::vector<float> out(width);
  std::memcpy(out.data(), glb.bin.data() + at, width * sizeof(float));
  return out;
}

// Element `index` of a rotation accessor of normalised shorts.
std::vector<float> ReadRotation(const Glb& glb, int accessor_index, size_t index) {
  const json& accessor = glb.document["accessors"][accessor_index];
  EXPECT_EQ(accessor["componentType"].get<int>(), 5122);
  EXPECT_TRUE(accessor["normalized"].get<bool>());
  const json& view = glb.document["bufferViews"][accessor["bufferView"].get<int>()];
  int16_t raw[4];
  std::memcpy(raw, glb.bin.data() + view["byteOffset"].get<size_t>() + index * 8, 8);
  std::vector<float> out(4);
  for (int k = 0; k < 4; ++k) out[k] = std::max(raw[k] / 32767.0f, -1.0f);
  return out;
}

// Vertex `index` of a position accessor of shorts in tenths of a millimetre.
Vec3 ReadPosition(const Glb& glb, int accessor_index, size_t index) {
  const json& accessor = glb.document["accessors"][accessor_index];
  EXPECT_EQ(accessor["componentType"].get<int>(), 5122);
  const json& view = glb.document["bufferViews"][accessor["bufferView"].get<int>()];
  int16_t raw[3];
  std::memcpy(raw, glb.bin.data() + view["byteOffset"].get<size_t>() + index * view["byteStride"].get<size_t>(), 6);
  return Vec3(raw[0], raw[1], raw[2]) * 1e-4f;
}

class JumpBundleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    avatar_ = new Avatar(BuildAvatar(AvatarType::Woman));
    const ElementId element = *ParseElementKey("Woman-Lutz-3");
    clip_ = new JumpClip(SynthesizeJump(*avatar_, element));
    bytes_ = new std::vector<uint8_t>(WriteJumpGlb(*avatar_, *clip_));
  }
  static void TearDownTestSuite() {
    delete bytes_;
    delete clip_;
    delete avatar_;
  }
  static Avatar* avatar_;
  static JumpClip* clip_;
  static std::vector<uint8_t>* bytes_;
};

Avatar* JumpBundleTest::avatar_ = nullptr;
JumpClip* JumpBundleTest::clip_ = nullptr;
std::vector<uint8_t>* JumpBundleTest::bytes_ = nullptr;

}  // namespace

// Playing the file's animation by its own node hierarchy puts every joint where
// the clip puts it, mirrored in x into glTF's right-handed space.
TEST_F(JumpBundleTest, AnimationReproducesTheClipInGltfSpace) {
  const Glb glb = ParseGlb(*bytes_);
  const json& doc = glb.document;
  const size_t joints = avatar_->skeleton.joints.size();
  ASSERT_EQ(doc["skins"][0]["joints"].size(), joints);
  const json& animation = doc["animations"][0];
  ASSERT_EQ(animation["channels"].size(), joints + 1);

  // Per-node rotation and translation accessors of the animation.
  std::vector<int> rotation(joints, -1), translation(joints, -1);
  for (const json& channel : animation["channels"]) {
    const int node = channel["target"]["node"].get<int>();
    const int output = animation["samplers"][channel["sampler"].get<int>()]["output"].get<int>();
    (channel["target"]["path"] == "rotation" ? rotation : translation)[node] = output;
  }
  for (size_t frame : {size_t{0}, clip_->frames.size() / 2, clip_->frames.size() - 1}) {
    const auto world = ComputeWorld(avatar_->skeleton, clip_->frames[frame]);
    std::vector<Vec3> position(joints);
    std::vector<Quat> orientation(joints);
    for (size_t i = 0; i < joints; ++i) {
      const json& node = doc["nodes"][i];
      ASSERT_GE(rotation[i], 0);
      const auto q = ReadRotation(glb, rotation[i], frame);
      const Quat local = glm::normalize(Quat(q[3], q[0], q[1], q[2]));
      Vec3 offset(node["translation"][0].get<float>(), node["translation"][1].get<float>(),
                  node["translation"][2].get<float>());
      if (translation[i] >= 0) {
        const auto t = ReadFloats(glb, translation[i], frame, 3);
        offset = Vec3(t[0], t[1], t[2]);
      }
      const int parent = avatar_->skeleton.joints[i].parent;
      position[i] = parent < 0 ? offset : position[parent] + orientation[parent] * offset;
      orientation[i] = parent < 0 ? local : orientation[parent] * local;
      const Vec3 expected(-world[i].position.x, world[i].position.y, world[i].position.z);
      // Within a millimetre after the rotation keys' quantisation.
      EXPECT_NEAR(glm::length(position[i] - expected), 0.0f, 1e-3f)
          << avatar_->skeleton.joints[i].name << " frame " << frame;
    }
  }
}

TEST_F(JumpBundleTest, TrianglesFaceOutwardAfterTheMirror) {
  const Glb glb = ParseGlb(*bytes_);
  const json& doc = glb.document;
  // The body's skin primitive, read back: around the face its triangles wind
  // counterclockwise seen from outside the head.
  const json& primitive = doc["meshes"][0]["primitives"][0];
  const json& positions = doc["accessors"][primitive["attributes"]["POSITION"].get<int>()];
  const json& indices = doc["accessors"][primitive["indices"].get<int>()];
  ASSERT_EQ(indices["componentType"].get<int>(), 5123);
  const json& index_view = doc["bufferViews"][indices["bufferView"].get<int>()];
  const size_t index_at = index_view["byteOffset"].get<size_t>();
  const int position_accessor = primitive["attributes"]["POSITION"].get<int>();
  ASSERT_GT(positions["count"].get<size_t>(), 0u);
  int outward = 0, total = 0;
  const Vec3 head_top(0.0f, avatar_->proportions.height + kSkateLift, 0.0f);
  for (size_t t = 0; t + 2 < indices["count"].get<size_t>(); t += 3) {
    uint16_t corner[3];
    std::memcpy(corner, glb.bin.data() + index_at + t * 2, 6);
    Vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = ReadPosition(glb, position_accessor, corner[k]);
    const Vec3 middle = (p[0] + p[1] + p[2]) / 3.0f;
    if (middle.y < head_top.y - 0.15f) continue;
    const Vec3 skull(0.0f, head_top.y - 0.1f, 0.0f);
    ++total;
    if (glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), middle - skull) > 0.0f) ++outward;
  }
  ASSERT_GT(total, 100);
  EXPECT_GT(outward, 0.95 * total);
}

// In the rest pose, every joint's world transform times its inverse bind matrix
// turns the stored (quantised) positions back into the body, mirrored in x.
TEST_F(JumpBundleTest, RestPoseSkinGivesTheBodyBack) {
  const Glb glb = ParseGlb(*bytes_);
  const json& doc = glb.document;
  const int ibm_accessor = doc["skins"][0]["inverseBindMatrices"].get<int>();
  const int position_accessor = doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>();
  const std::vector<Vec3> rest = avatar_->skeleton.RestPositions();
  const SkinnedMesh& body = avatar_->body;
  for (size_t v = 0; v < body.positions.size(); v += 97) {
    const int joint = body.joints[v][0];
    const auto m = ReadFloats(glb, ibm_accessor, static_cast<size_t>(joint), 16);
    const Mat4 inverse_bind = glm::make_mat4(m.data());
    const Vec3 joint_world(-rest[joint].x, rest[joint].y, rest[joint].z);
    const json& view = doc["bufferViews"][doc["accessors"][position_accessor]["bufferView"].get<int>()];
    int16_t raw[3];
    std::memcpy(raw, glb.bin.data() + view["byteOffset"].get<size_t>() + v * 8, 6);
    const Vec4 skinned = glm::translate(Mat4(1.0f), joint_world) * inverse_bind *
                         Vec4(raw[0], raw[1], raw[2], 1.0f);
    const Vec3 expected(-body.positions[v].x, body.positions[v].y, body.positions[v].z);
    EXPECT_NEAR(glm::length(Vec3(skinned) - expected), 0.0f, 1e-4f) << "vertex " << v;
  }
}

TEST_F(JumpBundleTest, SameInputGivesTheSameBytes) {
  EXPECT_EQ(WriteJumpGlb(*avatar_, *clip_), *bytes_);
}

// The Khronos validator (npm package gltf-validator) finds neither errors nor
// warnings. It runs where node and the package are installed, e.g. by building
// the velmora_gltf_validator target.
TEST_F(JumpBundleTest, KhronosValidatorAcceptsTheBundle) {
  const std::string modules = VELMORA_GLTF_VALIDATOR_DIR "/node_modules";
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  if (!std::filesystem::exists(modules + "/gltf-validator")) {
    GTEST_SKIP() << "gltf-validator is not installed in " << modules
                 << " (build the velmora_gltf_validator target)";
  }
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("velmora_bundle_test_" + std::to_string(::getpid()) + ".glb");
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes_->data()), static_cast<std::streamsize>(bytes_->size()));
  }
  const std::string command = "NODE_PATH=" + modules + " node " VELMORA_SOURCE_DIR
                              "/tests/tools/studio/validate_gltf.js " + file.string() + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  std::filesystem::remove(file);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("errors 0 warnings 0"), std::string::npos) << output;
}

}  // namespace velmora::studio
