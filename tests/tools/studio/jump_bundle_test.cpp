/*
 * Writes jump, reference and idle bundles, parses the bytes back and compares what they contain
 * with the avatar and clip they were made from. Most tests share one avatar, one clip and one jump
 * bundle, built once for the suite, while the trail tests build their own for each element key.
 * Positions are recomputed from the file's nodes and accessors, so an error in the writer cannot
 * cancel itself out. Lengths are in metres, and avatar or clip positions need x negated before
 * they are compared with the file.
 */
#include "tools/studio/jump_bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>

#include "core/human_pose_description.h"
#include "tests/support/test_environment.h"
#include "tests/tools/studio/glb_reader.h"
#include "tools/studio/idle_synthesis.h"
#include "tools/studio/jump_synthesis.h"

namespace velmora::studio {

namespace {

using nlohmann::json;
using namespace glb;

// Building the avatar, the clip and the bundle happens once per suite, so the tests must leave
// these shared objects unchanged. The clip is made from the avatar and the bytes from both, which
// fixes the order of creation; teardown deletes in reverse.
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
  // Each joint's rotation is asserted further down, so this count leaves room for exactly one
  // channel more.
  ASSERT_EQ(animation["channels"].size(), joints + 1);

  // Per-node rotation and translation accessors of the animation.
  std::vector<int> rotation(joints, -1), translation(joints, -1);
  // Node numbers index these per-joint vectors directly, which relies on the file's first nodes
  // being the joints in skeleton order.
  for (const json& channel : animation["channels"]) {
    const int node = channel["target"]["node"].get<int>();
    const int output = animation["samplers"][channel["sampler"].get<int>()]["output"].get<int>();
    (channel["target"]["path"] == "rotation" ? rotation : translation)[node] = output;
  }
  // The first, middle and last frames stand for the clip.
  for (size_t frame : {size_t{0}, clip_->frames.size() / 2, clip_->frames.size() - 1}) {
    const auto world = ComputeWorld(avatar_->skeleton, clip_->frames[frame]);
    std::vector<Vec3> position(joints);
    std::vector<Quat> orientation(joints);
    // One pass is enough only because a parent comes before its children in the skeleton:
    // position[parent] and orientation[parent] must already be filled.
    for (size_t i = 0; i < joints; ++i) {
      const json& node = doc["nodes"][i];
      ASSERT_GE(rotation[i], 0);
      const auto q = ReadRotation(glb, rotation[i], frame);
      const Quat local = glm::normalize(Quat(q[3], q[0], q[1], q[2]));
      // The node's static translation holds for joints whose translation is not animated.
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
  // The skates raise the figure, so the top of the head is at the avatar's height plus kSkateLift.
  const Vec3 head_top(0.0f, avatar_->proportions.height + kSkateLift, 0.0f);
  for (size_t t = 0; t + 2 < indices["count"].get<size_t>(); t += 3) {
    // Three 16-bit indices take 6 bytes. `t` counts indices, not triangles, so the triangle at t =
    // 30 starts 60 bytes into the view.
    uint16_t corner[3];
    std::memcpy(corner, glb.bin.data() + index_at + t * 2, 6);
    Vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = ReadPosition(glb, position_accessor, corner[k]);
    const Vec3 middle = (p[0] + p[1] + p[2]) / 3.0f;
    // Only triangles centred in the top 15 cm count, where the head is round enough for a single
    // inner point to tell outside from inside.
    if (middle.y < head_top.y - 0.15f) continue;
    const Vec3 skull(0.0f, head_top.y - 0.1f, 0.0f);
    ++total;
    // For counterclockwise corners the cross product points to the viewer's side, so a positive
    // dot product means the triangle faces away from the point inside the skull. Only the sign
    // matters, so nothing is normalised.
    if (glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), middle - skull) > 0.0f) ++outward;
  }
  // The minimum count keeps the ratio from passing on a handful of triangles. The 5 percent
  // allowance leaves room for folds, where a correctly wound triangle can still face back towards
  // the skull point.
  ASSERT_GT(total, 100);
  EXPECT_GT(outward, 0.95 * total);
}

// In the rest pose, every joint's world transform times its inverse bind matrix
// turns the stored (quantised) positions back into the body, mirrored in x.
TEST_F(JumpBundleTest, RestPoseSkinGivesTheBodyBack) {
  const Glb glb = ParseGlb(*bytes_);
  const json& doc = glb.document;
  const int ibm_accessor = doc["skins"][0]["inverseBindMatrices"].get<int>();
  const int position_accessor =
      doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>();
  const std::vector<Vec3> rest = avatar_->skeleton.RestPositions();
  const SkinnedMesh& body = avatar_->body;
  // Every 97th vertex is a sample spread over the whole body.
  for (size_t v = 0; v < body.positions.size(); v += 97) {
    // In the rest pose each joint that influences a vertex should put it in the same place, so the
    // first joint will do and weights are not needed.
    const int joint = body.joints[v][0];
    const auto m = ReadFloats(glb, ibm_accessor, static_cast<size_t>(joint), 16);
    const Mat4 inverse_bind = glm::make_mat4(m.data());
    // The joint's world transform is a pure translation here, which means the rest pose has no
    // joint rotations.
    const Vec3 joint_world(-rest[joint].x, rest[joint].y, rest[joint].z);
    const json& view =
        doc["bufferViews"][doc["accessors"][position_accessor]["bufferView"].get<int>()];
    int16_t raw[3];
    // The raw shorts are passed on unscaled, so the inverse bind matrix has to contain the change
    // from tenths of a millimetre to metres as well. Vertices are 8 bytes apart, of which x, y and
    // z fill 6.
    std::memcpy(raw, glb.bin.data() + view["byteOffset"].get<size_t>() + v * 8, 6);
    const Vec4 skinned =
        glm::translate(Mat4(1.0f), joint_world) * inverse_bind * Vec4(raw[0], raw[1], raw[2], 1.0f);
    const Vec3 expected(-body.positions[v].x, body.positions[v].y, body.positions[v].z);
    // Rounding to the nearest tenth of a millimetre costs at most 0.05 mm per axis, about 0.087 mm
    // in length, which stays below this limit.
    EXPECT_NEAR(glm::length(Vec3(skinned) - expected), 0.0f, 1e-4f) << "vertex " << v;
  }
}

// Anything that varies from one call to the next, such as a timestamp or an unordered traversal in
// the writer, would show up as a difference here.
TEST_F(JumpBundleTest, SameInputGivesTheSameBytes) {
  EXPECT_EQ(WriteJumpGlb(*avatar_, *clip_), *bytes_);
}

// The Khronos validator (npm package gltf-validator) finds neither errors nor
// warnings in a jump, a reference model or an idle avatar. It runs where node and
// the package are installed, e.g. by building the velmora_gltf_validator target.
TEST_F(JumpBundleTest, KhronosValidatorAcceptsEveryKindOfBundle) {
  const std::string modules = VELMORA_GLTF_VALIDATOR_DIR "/node_modules";
  if (std::system("node --version > /dev/null 2>&1") != 0)
    VELMORA_REQUIREMENT_MISSING("node is not installed");
  if (!std::filesystem::exists(modules + "/gltf-validator")) {
    VELMORA_REQUIREMENT_MISSING("gltf-validator is not installed in "
                                << modules << " (build the velmora_gltf_validator target)");
  }
  const std::pair<const char*, std::vector<uint8_t>> bundles[] = {
      {"element", *bytes_},
      {"standard", WriteStandardGlb(*avatar_)},
      {"avatar", WriteIdleGlb(*avatar_, SynthesizeIdle(*avatar_))}};
  for (const auto& [kind, bytes] : bundles) {
    // The process id keeps test processes running side by side from overwriting each other's
    // files, and the kind keeps the three bundles apart.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("velmora_bundle_test_" + std::to_string(::getpid()) + "_" + kind + ".glb");
    {
      // The inner scope closes the stream, so that everything is on disk before node opens the
      // file.
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    // NODE_PATH lets the script find the package outside its own directory tree, and 2>&1 brings
    // error messages into the pipe so that they appear in a failure.
    const std::string command = "NODE_PATH=" + modules +
                                " node " VELMORA_SOURCE_DIR
                                "/tests/tools/studio/validate_gltf.js " +
                                file.string() + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // pclose waits for the validator to end, so the file can be removed only after it.
    const int status = pclose(pipe);
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << kind << ": " << output;
    // The exit status alone would not show that the validator really reported on the file, so its
    // summary line is required too.
    EXPECT_NE(output.find("errors 0 warnings 0"), std::string::npos) << kind << ": " << output;
  }
}

namespace {

// The configuration is stored in the extras of the scene's first root node. The result refers into
// the Glb's document, so the Glb must outlive it.
const json& Configuration(const Glb& glb) {
  const json& doc = glb.document;
  return doc["nodes"][doc["scenes"][0]["nodes"][0].get<size_t>()]["extras"]["velmora"];
}

// Every node name the configuration refers to.
std::vector<std::string> ReferencedNodes(const json& c) {
  std::vector<std::string> names;
  for (const char* member : {"base", "motion", "rotation", "forward", "spin", "center",
                             "foot_renderer_left", "foot_renderer_right", "model_fbx"}) {
    names.push_back(c["model"][member].get<std::string>());
  }
  for (const json& name : c["model"]["renderers"]) names.push_back(name.get<std::string>());
  for (const json& name : c["model"]["tracked_joints"]) names.push_back(name.get<std::string>());
  for (const json& joint : c["anatomy_joints"]) names.push_back(joint["node"].get<std::string>());
  for (const json& part : c["anatomy_parts"]) {
    // A part may lack some of these members, so each is looked up first; `intermediate` is read
    // without such a check and has to be there, even if empty.
    for (const char* member : {"first", "second", "symmetric"}) {
      if (part.contains(member)) names.push_back(part[member].get<std::string>());
    }
    for (const json& name : part["intermediate"]) names.push_back(name.get<std::string>());
  }
  for (const json& emitter : c["trail_emitters"]) {
    names.push_back(emitter["joint"].get<std::string>());
    for (const json& probe : emitter["probes"]) names.push_back(probe.get<std::string>());
  }
  return names;
}

// One piece of a trail ribbon. As the trail test reads it, state 1 starts a run, state 2 ends it
// and other values continue it.
struct Section {
  int state = 0;
  Vec3 start{0.0f}, end{0.0f};
  float start_width = 0.0f, end_width = 0.0f, time = 0.0f;
};

std::vector<Section> SectionsOf(const json& emitter) {
  std::vector<Section> sections;
  // A section is a flat array of ten numbers: state, start x, y, z, end x, y, z, start width, end
  // width and time.
  for (const json& s : emitter["sections"]) {
    EXPECT_EQ(s.size(), 10u);
    sections.push_back({s[0].get<int>(),
                        Vec3(s[1].get<float>(), s[2].get<float>(), s[3].get<float>()),
                        Vec3(s[4].get<float>(), s[5].get<float>(), s[6].get<float>()),
                        s[7].get<float>(), s[8].get<float>(), s[9].get<float>()});
  }
  return sections;
}

bool IsAnkle(int body_part) {
  return body_part == static_cast<int>(BodyPart::LAnkle) ||
         body_part == static_cast<int>(BodyPart::RAnkle);
}

}  // namespace

// The scene's only root is the still base; the skeleton, the meshes and the
// forward node hang under it, the centre under the pelvis, and every node the
// configuration names exists, once.
TEST_F(JumpBundleTest, RootIsTheStillModelBaseOverTheSkaterHierarchy) {
  const Glb glb = ParseGlb(*bytes_);
  const json& doc = glb.document;
  ASSERT_EQ(doc["scenes"][0]["nodes"].size(), 1u);
  const size_t base = doc["scenes"][0]["nodes"][0].get<size_t>();
  const json& base_node = doc["nodes"][base];
  EXPECT_EQ(base_node["name"], "Model Base");
  // With no transform of its own, the base leaves its children's coordinates unchanged in the
  // scene.
  for (const char* transform : {"translation", "rotation", "scale", "matrix"}) {
    EXPECT_FALSE(base_node.contains(transform)) << transform;
  }
  const BundlePlayer player(glb);
  std::vector<std::string> children;
  for (const json& child : base_node["children"])
    children.push_back(doc["nodes"][child.get<size_t>()]["name"]);
  for (const char* name : {"Hips", "Body", "Skate_L", "Skate_R", "Model Forward"}) {
    EXPECT_NE(std::find(children.begin(), children.end(), name), children.end()) << name;
  }
  const int centre = NodeNamed(doc, "Model Center");
  ASSERT_GE(centre, 0);
  // The centre has no animation of its own, as checked below, but follows the pelvis by being its
  // child.
  EXPECT_EQ(player.Parent(static_cast<size_t>(centre)), NodeNamed(doc, "Hips"));
  for (const char* still : {"Model Base", "Model Forward", "Model Center"}) {
    EXPECT_FALSE(player.Animates(static_cast<size_t>(NodeNamed(doc, still)))) << still;
  }

  std::vector<std::string> names;
  for (const json& node : doc["nodes"]) names.push_back(node["name"].get<std::string>());
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // Sorting brings equal names together, so comparing neighbours finds every repeat. Unique names
  // matter because NodeNamed returns just the first match.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "node names repeat";
  for (const std::string& name : ReferencedNodes(Configuration(glb))) {
    EXPECT_GE(NodeNamed(doc, name), 0) << name;
  }

  // Forward faces the pelvis's travel over the ice at take-off.
  const int hips = NodeNamed(doc, "Hips");
  // Turns the planned take-off from seconds into the nearest frame: 1.25 s at 60 samples a second
  // is frame 75.
  const size_t take_off = static_cast<size_t>(std::lround(
      PlannedTiming(JumpKindFor(clip_->element.action, clip_->element.feature)).take_off *
      clip_->sample_rate));
  // Comparing three frames before with three after gives the direction at take-off itself and
  // evens out small movements; height is dropped because only travel over the ice counts.
  Vec3 travel = player.Positions(take_off + 3)[hips] - player.Positions(take_off - 3)[hips];
  travel.y = 0.0f;
  // A node without a rotation is unrotated, hence the identity in x, y, z, w order.
  const json& r =
      doc["nodes"][NodeNamed(doc, "Model Forward")].value("rotation", json::array({0, 0, 0, 1}));
  const Vec3 facing =
      Quat(r[3].get<float>(), r[0].get<float>(), r[1].get<float>(), r[2].get<float>()) *
      Vec3(0, 0, 1);
  // For unit vectors the dot product is the cosine of the angle between them, so the two
  // directions may differ by less than 5 degrees, a cosine of about 0.996.
  EXPECT_GT(glm::dot(glm::normalize(travel), facing), std::cos(5.0f * engine::kDegToRad));
}

// The configuration names the model it belongs to, for each kind of bundle.
TEST_F(JumpBundleTest, ConfigurationNamesTheModelOfEachKind) {
  const Glb element = ParseGlb(*bytes_);
  const Glb standard = ParseGlb(WriteStandardGlb(*avatar_));
  const Glb idle = ParseGlb(WriteIdleGlb(*avatar_, SynthesizeIdle(*avatar_)));
  struct Case {
    const Glb* glb;
    const char* kind;
    // These are the plain numbers found in the file, not enumerators, so renumbering an enum fails
    // here even when writer and reader still agree with each other.
    std::array<int, 5> identity;  // avatar, action, feature, option, spin
    std::string key;
    bool animated;
  } cases[] = {
      {&element, "element", {2, 2, 3, 0, 1}, "Woman-Lutz-3", true},
      {&standard, "standard", {2, 0, 99, 0, 1}, "Woman-Standard", false},
      {&idle, "avatar", {2, 1, -1, 0, 1}, "Woman-Idle", true},
  };
  for (const Case& c : cases) {
    const json& configuration = Configuration(*c.glb);
    EXPECT_EQ(configuration["format"], 1) << c.kind;
    EXPECT_EQ(configuration["kind"], c.kind);
    const json& id = configuration["figure_skater"];
    EXPECT_EQ((std::array<int, 5>{id["avatar_type"], id["action"], id["feature"], id["option"],
                                  id["spin"]}),
              c.identity)
        << c.kind;
    EXPECT_EQ(configuration["version"]["fbx_name"], c.key);
    EXPECT_EQ(configuration["version"]["model_name"], "");
    const json& model = configuration["model"];
    // The declared animation type and the actual presence of an animation are checked against the
    // same flag, so they cannot drift apart.
    EXPECT_EQ(model["animation_type"], c.animated ? 1 : 0) << c.kind;
    EXPECT_EQ(c.glb->document.contains("animations"), c.animated) << c.kind;
    if (c.animated) {
      EXPECT_EQ(model["animation_trigger_name"], c.glb->document["animations"][0]["name"]);
    }
    // Arrays compare element by element, so the order of the joints is fixed as well.
    EXPECT_EQ(model["tracked_joints"], json({"Wrist_L", "Wrist_R", "Ankle_L", "Ankle_R"}));
    // The kind is turned into a std::string because comparing two char pointers would compare
    // addresses, not text.
    EXPECT_EQ(configuration.contains("quality_standards"), std::string(c.kind) == "standard");
    // Trails are recorded only into downloadable elements; every kind has the emitters.
    ASSERT_EQ(configuration["trail_emitters"].size(), 4u);
    for (const json& emitter : configuration["trail_emitters"]) {
      EXPECT_EQ(emitter["sections"].empty(), std::string(c.kind) != "element") << c.kind;
    }
  }
}

// Every joint with a body part is an anatomy joint; the parts join all of them
// but the face into lines over the whole body, both sides alike.
TEST_F(JumpBundleTest, AnatomyJointsAndPartsCoverTheBody) {
  const Glb glb = ParseGlb(*bytes_);
  const json& configuration = Configuration(glb);
  std::map<std::string, int> joints;
  for (const json& joint : configuration["anatomy_joints"])
    joints[joint["node"]] = joint["body_part"];
  std::map<std::string, int> expected;
  for (const Joint& joint : avatar_->skeleton.joints) {
    if (joint.body_part) expected[joint.name] = static_cast<int>(*joint.body_part);
  }
  // Comparing whole maps catches a missing joint, an extra one and a wrong body part alike.
  EXPECT_EQ(joints, expected);

  // Collects the joints at the ends of parts. Intermediate joints are not added, so a joint found
  // only there would count as not drawn.
  std::set<std::string> drawn;
  std::map<int, std::vector<std::string>> firsts;  // part type -> first joints
  for (const json& part : configuration["anatomy_parts"]) {
    const std::string first = part["first"];
    ASSERT_TRUE(part.contains("second")) << first;  // every part draws at least one line
    for (const char* member : {"first", "second", "symmetric"}) {
      if (!part.contains(member)) continue;
      EXPECT_TRUE(joints.contains(part[member])) << part[member];
      drawn.insert(part[member].get<std::string>());
    }
    firsts[part["part_type"].get<int>()].push_back(first);
    const int shown = part["current_visible_distance"];
    // The current distance must lie strictly between the limits; equal to either one fails.
    EXPECT_LT(part["min_visible_distance"].get<int>(), shown);
    EXPECT_GT(part["max_visible_distance"].get<int>(), shown);
  }
  for (const auto& [name, body_part] : expected) {
    const bool face =
        body_part == 1 || body_part == 5 || body_part == 6 || body_part == 13 || body_part == 14;
    // Works both ways: a face joint that is drawn fails just like a body joint that is not.
    EXPECT_EQ(drawn.contains(name), !face) << name;
  }
  // Widths run from the left joint through the middle to the right one.
  for (const auto& [type, first, symmetric] :
       {std::tuple{2, "Shoulder_L", "Shoulder_R"}, std::tuple{5, "Hip_L", "Hip_R"}}) {
    // Without this flag the loop would pass silently if no part of the type existed.
    bool found = false;
    for (const json& part : configuration["anatomy_parts"]) {
      if (part["part_type"] != type) continue;
      found = true;
      EXPECT_EQ(part["first"], first);
      EXPECT_EQ(part["symmetric"], symmetric);
      // The second joint is the middle of the line, so its body part must belong to neither side.
      EXPECT_TRUE(::orvant::velmora::HumanPoseDescription::GetBodySideFor(
                      static_cast<BodyPart>(joints.at(part["second"]))) == BodySide::Central_axle);
    }
    EXPECT_TRUE(found) << type;
  }
  // Each limb has one part per side, the left one listed first. The last two characters of the
  // first joint's name tell the side, as "_L" does in "Hip_L".
  for (int limb : {11, 12, 13, 14}) {
    ASSERT_EQ(firsts[limb].size(), 2u) << limb;
    EXPECT_EQ(firsts[limb][0].substr(firsts[limb][0].size() - 2), "_L");
    EXPECT_EQ(firsts[limb][1].substr(firsts[limb][1].size() - 2), "_R");
  }
  EXPECT_EQ(firsts[9].size(), 1u);   // neck
  EXPECT_EQ(firsts[10].size(), 1u);  // spine
}

// The reference model's quality standards give every primitive of every skin
// renderer a material of its own slot at each quality; Low casts no shadows.
TEST_F(JumpBundleTest, StandardModelNamesEveryPrimitivesMaterialPerQuality) {
  const Glb glb = ParseGlb(WriteStandardGlb(*avatar_));
  const json& doc = glb.document;
  const json& standards = Configuration(glb)["quality_standards"];
  ASSERT_EQ(standards.size(), 3u);
  const char* levels[] = {"Low", "Medium", "High"};
  for (int level = 0; level < 3; ++level) {
    const json& standard = standards[level];
    EXPECT_EQ(standard["graphics_quality"], level);
    ASSERT_EQ(standard["specific_renderers"].size(), 3u);
    for (const json& renderer : standard["specific_renderers"]) {
      const json& node = doc["nodes"][NodeNamed(doc, renderer["renderer"])];
      const json& primitives = doc["meshes"][node["mesh"].get<size_t>()]["primitives"];
      // Materials are matched to primitives by position, so both lists need the same length before
      // they are indexed together.
      ASSERT_EQ(renderer["opaque_materials"].size(), primitives.size()) << renderer["renderer"];
      for (size_t p = 0; p < primitives.size(); ++p) {
        const std::string own = doc["materials"][primitives[p]["material"].get<size_t>()]["name"];
        const json& material = doc["materials"][renderer["opaque_materials"][p].get<size_t>()];
        // A primitive's own material name plus the level gives the expected one: a material called
        // "Skin" would need "Skin Low" at level 0.
        EXPECT_EQ(material["name"], own + " " + levels[level]);
        EXPECT_EQ(material["extras"]["shader"], "Lit");
      }
      EXPECT_TRUE(renderer["transparent_materials"].empty());
      EXPECT_EQ(renderer["cast_shadows"], level != 0) << levels[level];
      EXPECT_EQ(renderer["receive_shadows"], true);
    }
  }
}

// The idle avatar stands on both blades for its whole loop (every probe on the
// ice, the blades still) while the body moves, and ends in the pose it starts in.
TEST_F(JumpBundleTest, IdleAvatarLoopsSeamlesslyOnBothBlades) {
  const Glb glb = ParseGlb(WriteIdleGlb(*avatar_, SynthesizeIdle(*avatar_)));
  const json& doc = glb.document;
  const BundlePlayer player(glb);
  const size_t frames = player.Frame_count();
  // The time of the last key is the length of the loop, given that the keys start at 0.
  const float duration = player.Time(frames - 1);
  EXPECT_GE(duration, 3.5f);
  EXPECT_LE(duration, 4.5f);
  const json& configuration = Configuration(glb);
  std::vector<std::pair<int, float>> probes;
  for (const json& emitter : configuration["trail_emitters"]) {
    for (const json& probe : emitter["probes"]) {
      const int node = NodeNamed(doc, probe);
      probes.emplace_back(node, doc["nodes"][node]["extras"]["collider"]["radius"].get<float>());
    }
  }
  // Of the four emitters only the two ankles have probes, three on each blade.
  ASSERT_EQ(probes.size(), 6u);
  const int hips = NodeNamed(doc, "Hips"), chest = NodeNamed(doc, "Chest");
  const std::vector<Vec3> first = player.Positions(0);
  float hips_sway = 0.0f, chest_motion = 0.0f, blade_motion = 0.0f;
  for (size_t f = 0; f < frames; ++f) {
    const std::vector<Vec3> at = player.Positions(f);
    for (const auto& [node, radius] : probes) {
      // The ice is the plane y = 0, so a probe sphere reaches it when its centre is lower than its
      // radius.
      EXPECT_LT(at[node].y, radius) << doc["nodes"][node]["name"] << " frame " << f;
      // Measured against the first frame, not the previous one, so a slow drift adds up and is
      // noticed.
      blade_motion = std::max(blade_motion, glm::length(at[node] - first[node]));
    }
    hips_sway = std::max(hips_sway, std::abs(at[hips].x - first[hips].x));
    chest_motion = std::max(chest_motion, glm::length(at[chest] - first[chest]));
  }
  EXPECT_LT(blade_motion, 0.002f);
  EXPECT_GT(hips_sway, 0.01f);      // the weight shifts
  EXPECT_GT(chest_motion, 0.005f);  // and the chest breathes
  // Seamless: the last keys are the first keys.
  const std::vector<Vec3> last = player.Positions(frames - 1);
  // Every node is compared, since a jump in any one of them would be visible each time the loop
  // restarts.
  for (size_t n = 0; n < first.size(); ++n) EXPECT_LT(glm::length(last[n] - first[n]), 1e-4f) << n;
}

// Recorded trails, read back from the bundle and checked against the file's own
// animation: ankle sections lie on the drawing surface exactly while a blade
// probe touches the ice (none in the flight), wrist sections follow the wrist at
// every step, and each run goes Start, Motion..., End.
class RecordedTrailTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordedTrailTest, SectionsFollowTheJointsAndTheIce) {
  const ElementId element = *ParseElementKey(GetParam());
  const Avatar avatar = BuildAvatar(element.avatar);
  const JumpClip clip = SynthesizeJump(avatar, element);
  const Glb glb = ParseGlb(WriteJumpGlb(avatar, clip));
  const json& doc = glb.document;
  const BundlePlayer player(glb);
  const size_t frames = player.Frame_count();
  std::vector<std::vector<Vec3>> world(frames);
  // All frames are computed up front because every emitter goes through them again.
  for (size_t f = 0; f < frames; ++f) world[f] = player.Positions(f);
  const float duration = player.Time(frames - 1);
  // A clip has one interval fewer than it has frames: 121 frames over 2 s give a rate of 60.
  const float rate = static_cast<float>(frames - 1) / duration;
  const JumpTiming timing = PlannedTiming(JumpKindFor(element.action, element.feature));
  // Step times of 30 a second, and the end.
  std::vector<size_t> steps;
  // Every second frame gives 30 steps a second when the keys are 60 a second. Eight frames yield
  // 0, 2, 4, 6 and then the added end frame 7; with seven, frame 6 is already the end.
  for (size_t f = 0; f < frames; f += 2) steps.push_back(f);
  if (steps.back() != frames - 1) steps.push_back(frames - 1);

  // Both counters run over all emitters, because one leg alone may draw little or nothing.
  int ground_before = 0, ground_after = 0;
  for (const json& emitter : Configuration(glb)["trail_emitters"]) {
    const std::string joint_name = emitter["joint"];
    SCOPED_TRACE(joint_name);
    const int joint = NodeNamed(doc, joint_name);
    const bool ankle = IsAnkle(emitter["body_part"]);
    EXPECT_EQ(emitter["visualization_mode"], ankle ? 2 : 1);
    const std::vector<Section> sections = SectionsOf(emitter);
    // A free leg that never touches the ice draws nothing; the wrists always draw.
    ASSERT_TRUE(ankle || !sections.empty());

    // Runs: Start (its ribbon begins where it ends), then Motions continuing the
    // previous ribbon, closed by End; times strictly increasing.
    for (size_t i = 0; i < sections.size(); ++i) {
      const Section& s = sections[i];
      EXPECT_FLOAT_EQ(s.start_width, ankle ? 0.03f : 0.02f);
      EXPECT_FLOAT_EQ(s.end_width, s.start_width);
      // A run opens at the start of the list or right after a section that ended the previous run.
      const bool opens = i == 0 || sections[i - 1].state == 2;
      if (opens) {
        // A run of one step is its own End.
        EXPECT_TRUE(s.state == 1 ||
                    (s.state == 2 && (i + 1 == sections.size() || sections[i + 1].state == 1)))
            << "section " << i << " state " << s.state;
        EXPECT_EQ(s.start, s.end) << i;
      } else {
        EXPECT_NE(s.state, 1) << i;
        // Exact equality is intended: the joining point is stored twice and must be the same
        // number both times, or the ribbon would show a gap.
        EXPECT_EQ(s.start, sections[i - 1].end) << i;
        EXPECT_GT(s.time, sections[i - 1].time) << i;
      }
    }
    if (!sections.empty()) {
      EXPECT_EQ(sections.back().state, 2);
    }
    // The body part's time interval spans its recorded trail.
    int intervals = 0;
    for (const json& interval : Configuration(glb)["model"]["trail_time_intervals"]) {
      if (interval["body_part"] != emitter["body_part"]) continue;
      ++intervals;
      // An empty trail has the interval 0 to 0.
      EXPECT_FLOAT_EQ(interval["time_interval"][0].get<float>(),
                      sections.empty() ? 0.0f : sections.front().time);
      EXPECT_FLOAT_EQ(interval["time_interval"][1].get<float>(),
                      sections.empty() ? 0.0f : sections.back().time);
    }
    EXPECT_EQ(intervals, 1);

    // The map points into `sections`, which must neither change nor go away while it is in use.
    std::map<size_t, const Section*> by_frame;
    for (const Section& s : sections) {
      const size_t f = static_cast<size_t>(std::lround(s.time * rate));
      ASSERT_LT(f, frames);
      // Rounding to a frame would accept a time up to half a frame off, so the time is also
      // checked against that frame's key.
      EXPECT_NEAR(s.time, player.Time(f), 1e-4f);
      by_frame[f] = &s;
    }
    if (!ankle) {
      // Equal counts, together with a hit for each step below, rule out sections at any other
      // frame.
      EXPECT_EQ(by_frame.size(), steps.size());
      for (size_t f : steps) {
        ASSERT_TRUE(by_frame.contains(f)) << "no wrist section at frame " << f;
        EXPECT_LT(glm::length(by_frame[f]->end - world[f][joint]), 1e-3f) << "frame " << f;
      }
      continue;
    }
    std::vector<std::pair<int, float>> probes;  // front, middle, back
    for (const json& probe : emitter["probes"]) {
      const int node = NodeNamed(doc, probe);
      ASSERT_GE(node, 0);
      // As children of the ankle, the probes move and tilt with the foot.
      EXPECT_EQ(player.Parent(static_cast<size_t>(node)), joint);
      const json& collider = doc["nodes"][node]["extras"]["collider"];
      EXPECT_EQ(collider["type"], "sphere");
      EXPECT_EQ(collider["trigger"], true);
      probes.emplace_back(node, collider["radius"].get<float>());
    }
    ASSERT_EQ(probes.size(), 3u);
    for (size_t f : steps) {
      const float seconds = player.Time(f);
      // Allow a millimetre for the quantised rotation keys either way.
      const auto touching = [&](float margin) {
        // Returns the first touching probe in the order front, middle, back, or -1. With a radius
        // of 0.010, a margin of 0.001 accepts centres below 0.011 and a margin of -0.001 only
        // those below 0.009.
        for (const auto& [node, radius] : probes) {
          if (world[f][node].y < radius + margin) return node;
        }
        return -1;
      };
      const auto found = by_frame.find(f);
      if (found == by_frame.end()) {
        // A missing section is checked with the strict margin and an existing one with the
        // generous margin, so a probe within a millimetre of the contact limit passes either way.
        EXPECT_LT(touching(-1e-3f), 0)
            << "blade on the ice without a section at " << seconds << " s";
        continue;
      }
      const Section& s = *found->second;
      // The 0.05 s at both ends allow for real contact that ends or begins slightly off the
      // planned times.
      EXPECT_FALSE(seconds > timing.take_off + 0.05f && seconds < timing.landing - 0.05f)
          << "section in the flight at " << seconds << " s";
      if (seconds < timing.take_off) ++ground_before;
      if (seconds > timing.landing) ++ground_after;
      const int probe = touching(1e-3f);
      ASSERT_GE(probe, 0) << "section without a blade on the ice at " << seconds << " s";
      // The drawing surface lies 5 mm above the ice, so ribbons keep this height however deep the
      // probe is.
      EXPECT_NEAR(s.end.y, 0.005f, 1e-6f);
      EXPECT_NEAR(s.start.y, 0.005f, 1e-6f);
      // Prefers a probe that touches without any margin. The generous search may stop at a front
      // probe that just misses while the middle one is really on the ice, and the section would
      // then be compared with the wrong point.
      const Vec3 p = world[f][touching(0.0f) >= 0 ? touching(0.0f) : probe];
      EXPECT_LT(glm::length(Vec3(s.end.x - p.x, 0.0f, s.end.z - p.z)), 2e-3f) << seconds << " s";
    }
  }
  // Not vacuous: the skates drew on the ice before the take-off and after the landing.
  EXPECT_GT(ground_before, 10);
  EXPECT_GT(ground_after, 10);
}

// The keys cover three avatars, four kinds of jump and each turn count from 1 to 4.
INSTANTIATE_TEST_SUITE_P(Jumps, RecordedTrailTest,
                         ::testing::Values("Woman-Lutz-3", "Man-Axel-1", "Dummy-ToeLoop-2",
                                           "Man-Loop-4"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Test names may hold only letters, digits and underscores, so
                           // "Woman-Lutz-3" becomes "Woman_Lutz_3".
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace velmora::studio
