/*
 * Builds the study sequence of every study action once, writes each as a binary glTF file in
 * memory, and checks both forms. Most tests read the written bytes back, through the engine's
 * loader or a plain glTF parser, so they see what a player of the file would see; the phase test
 * measures the skater's clip in the built sequence instead. The camera is evaluated here a second
 * time from the file's keys, independently of CameraAt, which has a test of its own. The fixture's
 * avatar and sequences are shared by its tests and must stay unchanged between them.
 */
#include "tools/studio/study_sequence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/bundle/bundle_loader.h"
#include "engine/platform/image_codec.h"
#include "tests/support/test_environment.h"
#include "tests/tools/studio/glb_reader.h"
#include "tools/studio/jump_report.h"
#include "tools/studio/jump_synthesis.h"
#include "tools/studio/study_bundle.h"
#include "tools/studio/trail_recording.h"

namespace velmora::studio {

namespace {

using nlohmann::json;
using namespace glb;

// One sequence in both forms: as built, with its clip, panels and moments, and as the bytes of its
// file.
struct BuiltStudy {
  StudySequence sequence;
  std::vector<uint8_t> bytes;
};

// The six sequences, built once with their files.
class StudySequenceTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the costly building is not repeated for each
  // test. The statics are null until then.
  static void SetUpTestSuite() {
    avatar_ = new Avatar(BuildAvatar(AvatarType::Dummy));
    studies_ = new std::map<FigureSkatingAction, BuiltStudy>();
    for (FigureSkatingAction action : StudyActions()) {
      // The bytes start empty because the writer needs the finished sequence; they are filled in
      // on the next line, before the pair moves into the map.
      BuiltStudy study{BuildStudySequence(*avatar_, action), {}};
      study.bytes = WriteStudyGlb(*avatar_, study.sequence);
      studies_->emplace(action, std::move(study));
    }
  }
  static void TearDownTestSuite() {
    delete studies_;
    delete avatar_;
  }
  static Avatar* avatar_;
  static std::map<FigureSkatingAction, BuiltStudy>* studies_;
};

Avatar* StudySequenceTest::avatar_ = nullptr;
std::map<FigureSkatingAction, BuiltStudy>* StudySequenceTest::studies_ = nullptr;

// The jumps that take off with the help of the other foot's toe pick. The tests expect a "Toe
// pick" panel and a measured pick for exactly these, and neither for the rest.
bool IsToeJump(FigureSkatingAction action) {
  return action == FigureSkatingAction::Flip || action == FigureSkatingAction::Lutz ||
         action == FigureSkatingAction::ToeLoop;
}

// Follows the first scene to its first root node and returns that node's study extras. The result
// refers into the parsed document, so the Glb must outlive it, and the lookups need every key on
// the way to be present.
const json& StudyExtrasOf(const Glb& glb) {
  const json& doc = glb.document;
  return doc["nodes"][doc["scenes"][0]["nodes"][0].get<size_t>()]["extras"]["velmora_study"];
}

// The camera as the file describes it, in glTF space: smoothstep easing between
// keys, held outside them.
struct FileCamera {
  // The field of view is vertical and in degrees: SeenBy converts it to radians and applies the
  // aspect ratio to the horizontal axis alone.
  Vec3 position, target;
  float field_of_view;
};

// Needs at least one key, with times in ascending order, which ExtrasDescribeTheSequence checks.
FileCamera FileCameraAt(const json& keys, float t) {
  const auto key = [&](size_t i) {
    return FileCamera{JsonVec3(keys[i]["position"]), JsonVec3(keys[i]["target"]),
                      keys[i]["field_of_view"].get<float>()};
  };
  if (t <= keys[0]["time"].get<float>()) return key(0);
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const float t0 = keys[i]["time"].get<float>(), t1 = keys[i + 1]["time"].get<float>();
    // Spans that end at or before t are passed over, so the one used has t0 <= t < t1 and the
    // division below cannot be by zero, even when two keys share a time. With keys at 2 s and 6 s,
    // t = 6 leaves the loop and gets the last key.
    if (t >= t1) continue;
    const float x = (t - t0) / (t1 - t0);
    const float u = x * x * (3.0f - 2.0f * x);
    const FileCamera a = key(i), b = key(i + 1);
    return {a.position + (b.position - a.position) * u, a.target + (b.target - a.target) * u,
            a.field_of_view + (b.field_of_view - a.field_of_view) * u};
  }
  return key(keys.size() - 1);
}

// Picture coordinates (-1..1, y up) and depth of a point seen by the camera in
// glTF's right-handed space, where a view's right is forward × up.
Vec3 SeenBy(const FileCamera& camera, float aspect, Vec3 p) {
  // The view must not point straight up or down, or the cross product with the world's up axis
  // would be zero and could not be normalized.
  const Vec3 forward = glm::normalize(camera.target - camera.position);
  const Vec3 right = glm::normalize(glm::cross(forward, Vec3(0.0f, 1.0f, 0.0f)));
  const Vec3 up = glm::cross(right, forward);
  const Vec3 d = p - camera.position;
  const float depth = glm::dot(d, forward);
  // Half the picture's height at depth 1. With a 90 degree field this is 1, so a point 2 ahead and
  // 1 to the right lands at x = 0.28 on a 16:9 picture but at 0.89 on a 9:16 one. Behind the
  // camera the depth is negative and the picture coordinates change sign, so callers have to check
  // the depth before trusting them.
  const float tan_half = std::tan(0.5f * glm::radians(camera.field_of_view));
  return {glm::dot(d, right) / (depth * tan_half * aspect), glm::dot(d, up) / (depth * tan_half),
          depth};
}

}  // namespace

// The engine's loader takes every sequence: its one template is the still root
// "Study Base", which carries the sequence and no skater configuration; the
// skater hangs under "Study Skater" and the clip "Study" lasts the sequence.
TEST_F(StudySequenceTest, EverySequenceLoadsAsAStudyRootOverTheSkater) {
  for (const auto& [action, study] : *studies_) {
    SCOPED_TRACE(ActionName(action));
    const engine::bundle::BundleLoadResult loaded = engine::bundle::BundleLoader::LoadBytes(
        std::span<const uint8_t>(study.bytes.data(), study.bytes.size()));
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    ASSERT_EQ(loaded.file->Template_count(), 1u);
    const engine::bundle::Template& root = *loaded.file->Default_template();
    EXPECT_EQ(root.name, "Study Base");
    const engine::bundle::TemplateNode& base = root.nodes[0];
    EXPECT_EQ(base.position, Vec3(0.0f));
    EXPECT_EQ(base.rotation, engine::IdentityQuat());
    EXPECT_EQ(base.mesh, -1);
    ASSERT_NE(base.extras, nullptr);
    // A "velmora" entry would be a skater configuration; the root may hold only the study's own.
    EXPECT_EQ(base.extras->Find("velmora"), nullptr);
    const engine::bundle::ExtrasValue* extras = base.extras->Find("velmora_study");
    ASSERT_NE(extras, nullptr);
    const int skater = root.FindNode("Study Skater");
    ASSERT_GE(skater, 0);
    EXPECT_EQ(root.nodes[skater].parent, 0);
    EXPECT_EQ(root.nodes[skater].extras, nullptr);
    EXPECT_GE(root.FindNode("Hips"), 0);
    EXPECT_EQ(root.meshes.size(), 3u);
    // Every node with a mesh must be a direct child of the skater node, not of a bone or of the
    // root.
    for (const engine::bundle::TemplateNode& node : root.nodes) {
      if (node.mesh >= 0) {
        EXPECT_EQ(node.parent, skater) << node.name;
      }
    }
    ASSERT_EQ(root.clips.size(), 1u);
    EXPECT_EQ(root.clips[0]->name, "Study");
    EXPECT_NEAR(root.clips[0]->duration, extras->Find("duration")->AsNumber(), 1e-3);
    // The root may have no joint in the skeleton, or no track in the clip; either way nothing
    // moves it. Only a track that exists has to be checked, and it must be empty.
    const int base_joint = root.skeleton->FindJoint("Study Base");
    if (base_joint >= 0 && static_cast<size_t>(base_joint) < root.clips[0]->tracks.size()) {
      const engine::animation::JointTrack& track = root.clips[0]->tracks[base_joint];
      EXPECT_TRUE(track.translations.empty() && track.rotations.empty() && track.scales.empty())
          << "the root is animated";
    }
  }
}

// The sequence's description: the element, a duration of 20-40 s, camera keys in
// order within it, four to six panels in order end to end, each with a title and
// a text in every language and one of the file's pictures.
TEST_F(StudySequenceTest, ExtrasDescribeTheSequence) {
  for (const auto& [action, study] : *studies_) {
    SCOPED_TRACE(ActionName(action));
    const Glb glb = ParseGlb(study.bytes);
    EXPECT_EQ(glb.document["scenes"][0]["name"],
              "Study Dummy-" + std::string(ActionName(action)) + "-1-Study");
    const json& extras = StudyExtrasOf(glb);
    EXPECT_EQ(extras["format"], 1);
    // JSON objects compare by content, so the order of the keys in the file does not matter, but
    // an additional key would fail.
    EXPECT_EQ(extras["element"], json({{"avatar", "Dummy"},
                                       {"action", std::string(ActionName(action))},
                                       {"feature", "Jump_1_Turn"},
                                       {"option", "Study"}}));
    EXPECT_FALSE(extras["play_on_enable"].get<bool>());
    const float duration = extras["duration"].get<float>();
    EXPECT_TRUE(std::isfinite(duration));
    EXPECT_GE(duration, 20.0f);
    EXPECT_LE(duration, 40.0f);

    const json& camera = extras["camera"];
    ASSERT_GE(camera.size(), 1u);
    // Starting from zero also rejects a negative first time. Equal neighbouring times pass, as the
    // camera lookup can handle them.
    float previous = 0.0f;
    for (const json& key : camera) {
      const float t = key["time"].get<float>();
      EXPECT_GE(t, previous);
      EXPECT_LE(t, duration);
      previous = t;
      EXPECT_GT(key["field_of_view"].get<float>(), 10.0f);
      EXPECT_LT(key["field_of_view"].get<float>(), 90.0f);
      // A target well away from the position keeps the viewing direction defined; the next check
      // reads component 1, the height, as glTF has y up.
      EXPECT_GT(glm::length(JsonVec3(key["target"]) - JsonVec3(key["position"])), 1.0f);
      EXPECT_GT(key["position"][1].get<float>(), 0.2f) << "t " << t << ": at or under the ice";
    }

    const json& panels = extras["panels"];
    ASSERT_GE(panels.size(), 4u);
    EXPECT_LE(panels.size(), 6u);
    EXPECT_EQ(panels[0]["start"].get<float>(), 0.0f);
    EXPECT_NEAR(panels.back()["end"].get<float>(), duration, 1e-3f);
    std::set<std::string> titles;
    for (size_t i = 0; i < panels.size(); ++i) {
      const json& panel = panels[i];
      EXPECT_LT(panel["start"].get<float>(), panel["end"].get<float>());
      // Together with the first start at 0 and the last end at the duration, this rules out
      // overlapping panels and panels outside the sequence.
      if (i > 0) {
        EXPECT_GE(panel["start"].get<float>(), panels[i - 1]["end"].get<float>());
      }
      // A missing language reads as an empty string here, so an absent translation and a blank one
      // fail alike.
      for (const char* language : kStudyLanguages) {
        EXPECT_FALSE(panel["title"].value(language, "").empty()) << i << " " << language;
        EXPECT_FALSE(panel["text"].value(language, "").empty()) << i << " " << language;
      }
      // The set drops repeated titles, so its size equals the number of panels only when all
      // English titles differ.
      titles.insert(panel["title"]["en"].get<std::string>());
      const int picture = panel["picture"].get<int>();
      EXPECT_GE(picture, 0);
      EXPECT_LT(picture, static_cast<int>(glb.document["images"].size()));
    }
    EXPECT_EQ(titles.size(), panels.size()) << "each phase has a panel of its own";
    EXPECT_EQ(titles.contains("Toe pick"), IsToeJump(action));
  }
}

// Every picture is an image of the file in a buffer view, decodes as PNG and
// is not blank: at least one pixel in fifty differs from the background.
TEST_F(StudySequenceTest, PicturesDecodeAsPng) {
  for (const auto& [action, study] : *studies_) {
    SCOPED_TRACE(ActionName(action));
    const Glb glb = ParseGlb(study.bytes);
    const json& images = glb.document["images"];
    ASSERT_EQ(images.size(), study.sequence.pictures.size());
    for (const json& image : images) {
      EXPECT_EQ(image["mimeType"], "image/png");
      // The image names a buffer view, whose offset and length cut the PNG out of the file's
      // binary chunk.
      const json& view = glb.document["bufferViews"][image["bufferView"].get<size_t>()];
      const std::span<const uint8_t> bytes(glb.bin.data() + view["byteOffset"].get<size_t>(),
                                           view["byteLength"].get<size_t>());
      const engine::platform::ImageResult decoded = engine::platform::DecodePng(bytes);
      ASSERT_TRUE(decoded.ok) << image["name"] << ": " << decoded.error;
      EXPECT_GE(decoded.image.width, 256);
      EXPECT_LE(decoded.image.width, 512);
      EXPECT_EQ(decoded.image.width, decoded.image.height);
      // The first pixel serves as the background colour. Another pixel counts as drawn when its
      // first three channels differ from it by more than 30 in total, which leaves out faint
      // shading and smoothing.
      const std::vector<uint8_t>& px = decoded.image.pixels;
      const int channels = decoded.image.channels;
      size_t drawn = 0;
      for (size_t p = 0; p < px.size(); p += channels) {
        if (std::abs(px[p] - px[0]) + std::abs(px[p + 1] - px[1]) + std::abs(px[p + 2] - px[2]) >
            30)
          ++drawn;
      }
      // For a picture of 256 by 256 the bound is 65536 / 50 = 1310 pixels, rounded down.
      EXPECT_GT(drawn, px.size() / channels / 50) << image["name"] << " is nearly empty";
    }
  }
}

// Through the file's own camera, every joint of the skater stays inside the
// picture and in front of the camera, on a landscape and on a portrait screen.
TEST_F(StudySequenceTest, SkaterStaysInTheCamerasView) {
  constexpr float kMargin = 0.95f;  // of the half width and height
  for (const auto& [action, study] : *studies_) {
    SCOPED_TRACE(ActionName(action));
    const Glb glb = ParseGlb(study.bytes);
    const json& camera = StudyExtrasOf(glb)["camera"];
    const BundlePlayer player(glb);
    // These are node indices, which also index the positions the player returns, so joints can be
    // looked up without going by name.
    std::vector<size_t> joints;
    for (const json& joint : glb.document["skins"][0]["joints"])
      joints.push_back(joint.get<size_t>());
    for (size_t frame = 0; frame < player.Frame_count(); frame += 5) {
      const float t = player.Time(frame);
      const FileCamera view = FileCameraAt(camera, t);
      const std::vector<Vec3> positions = player.Positions(frame);
      // The vertical field is the same on both screens, so the portrait one shows far less to the
      // sides and is the harder test of the skater's sideways movement.
      for (const float aspect : {16.0f / 9.0f, 9.0f / 16.0f}) {
        float worst = 0.0f;
        std::string worst_joint;
        for (size_t joint : joints) {
          const Vec3 seen = SeenBy(view, aspect, positions[joint]);
          // Checked before the picture coordinates are used, because dividing by a zero or
          // negative depth would make them meaningless.
          ASSERT_GT(seen.z, 0.5f) << "t " << t << ": behind the camera";
          // The larger of the two offsets decides, since leaving the picture on one axis is
          // enough. Keeping the worst joint gives one failure per frame and screen, with the
          // joint's name, instead of one for every joint.
          const float reach = std::max(std::abs(seen.x), std::abs(seen.y));
          if (reach > worst) {
            worst = reach;
            worst_joint = glb.document["nodes"][joint]["name"];
          }
        }
        EXPECT_LT(worst, kMargin) << "t " << t << " aspect " << aspect << ": " << worst_joint;
      }
    }
  }
}

// What the skater does matches the panels: the toe pick panel opens with the pick
// in the ice, the flight panel when the last blade leaves the ice and the landing
// panel when a blade meets it again; the slow motion and holds make the flight last
// far longer than the jump's own.
TEST_F(StudySequenceTest, PanelsFollowTheSkatersPhases) {
  for (const auto& [action, study] : *studies_) {
    SCOPED_TRACE(ActionName(action));
    const StudySequence& sequence = study.sequence;
    // Measures the clip as shown, slow motion and holds included, so the times found are on the
    // same clock as the panels' starts.
    const JumpReport measured = MeasureJump(*avatar_, sequence.clip);
    ASSERT_TRUE(measured.valid);
    // Finds a panel by the first of its titles; null means the sequence has no such panel, which
    // is expected for "Toe pick" on edge jumps.
    const auto panel_titled = [&](const char* title) -> const StudyPanel* {
      for (const StudyPanel& panel : sequence.panels)
        if (panel.title[0] == title) return &panel;
      return nullptr;
    };
    const StudyPanel* flight = panel_titled("In the air");
    const StudyPanel* landing = panel_titled("Landing");
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(landing, nullptr);
    // Three frames of tolerance, in seconds, for phase changes that fall between samples.
    constexpr float kFrames = 3.0f / kJumpSampleRate;
    EXPECT_NEAR(flight->start, measured.take_off_time, kFrames);
    EXPECT_NEAR(landing->start, measured.landing_time, kFrames);
    // The moments are times in the jump before it is slowed down. If it flies for 0.45 s, the
    // flight in the sequence has to last more than 2.25 s.
    EXPECT_GT(measured.flight_time, 5.0f * (sequence.moments.landing - sequence.moments.take_off));
    EXPECT_EQ(measured.toe_pick.has_value(), IsToeJump(action));
    if (const StudyPanel* pick = panel_titled("Toe pick")) {
      // Held with the pick in the ice.
      const Pose pose = SampleClip(sequence.clip, pick->start + 0.5f * kFrames);
      // The pose is taken one and a half frames after the panel starts, past the rounding at its
      // edge. Dereferencing the toe pick relies on this panel existing only for toe jumps.
      const BladeState blade = MeasureBlade(*avatar_, ComputeWorld(avatar_->skeleton, pose),
                                            static_cast<int>(*sequence.kind.toe_pick));
      EXPECT_TRUE(blade.on_pick);
      EXPECT_LT(blade.lowest, 0.01f);
    }
    // The measured foot is optional, so a take-off without a recognized foot fails this comparison
    // too.
    EXPECT_EQ(measured.take_off.foot, sequence.kind.take_off_foot);
    EXPECT_EQ(measured.take_off.side, sequence.kind.take_off_edge);
  }
}

// The camera eases between keys by smoothstep and holds outside them.
TEST(StudyCamera, EasesBetweenKeysAndHoldsOutside) {
  const std::vector<StudyCameraKey> keys = {{2.0f, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 4.0f}, 30.0f},
                                            {6.0f, {4.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 4.0f}, 50.0f}};
  struct Case {
    float time, x, field_of_view;
  };
  // The cases cover the time before the first key, inside the span, exactly on the last key and
  // after it. At 3 s a quarter of the span has passed: smoothstep gives 0.25² × (3 − 0.5) =
  // 0.15625, hence x = 4 × 0.15625 = 0.625 and a field of 30 + 20 × 0.15625 = 33.125. Linear
  // easing would give 1 and 35.
  for (const Case& c :
       {Case{0.0f, 0.0f, 30.0f}, Case{3.0f, 0.625f, 33.125f}, Case{4.0f, 2.0f, 40.0f},
        Case{6.0f, 4.0f, 50.0f}, Case{9.0f, 4.0f, 50.0f}}) {
    const StudyCameraKey at = CameraAt(keys, c.time);
    EXPECT_NEAR(at.position.x, c.x, 1e-5f) << c.time;
    EXPECT_NEAR(at.target.x, c.x, 1e-5f) << c.time;
    EXPECT_NEAR(at.field_of_view, c.field_of_view, 1e-4f) << c.time;
  }
}

// The Khronos validator finds neither errors nor warnings in a sequence.
TEST_F(StudySequenceTest, KhronosValidatorAcceptsASequence) {
  const std::string modules = VELMORA_GLTF_VALIDATOR_DIR "/node_modules";
  if (std::system("node --version > /dev/null 2>&1") != 0)
    VELMORA_REQUIREMENT_MISSING("node is not installed");
  if (!std::filesystem::exists(modules + "/gltf-validator")) {
    VELMORA_REQUIREMENT_MISSING("gltf-validator is not installed in "
                                << modules << " (build the velmora_gltf_validator target)");
  }
  const std::vector<uint8_t>& bytes = studies_->at(FigureSkatingAction::Lutz).bytes;
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("velmora_study_test_" + std::to_string(::getpid()) + ".glb");
  {
    // The stream lives in a block of its own, so the file is flushed and closed before the
    // validator opens it. Binary mode keeps the bytes unchanged.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // NODE_PATH lets the script find the validator's module outside its own folder. Error output
  // joins the standard output, so the pipe also carries Node's own messages into the failure text.
  const std::string command = "NODE_PATH=" + modules +
                              " node " VELMORA_SOURCE_DIR "/tests/tools/studio/validate_gltf.js " +
                              file.string() + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // Waits for the command to end and returns its wait status, which is 0 only after a normal exit
  // with code 0. The output has been read to its end by then, so the command cannot be stuck on a
  // full pipe.
  const int status = pclose(pipe);
  // Removed before the checks below, so a rejected sequence leaves no file behind.
  std::filesystem::remove(file);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("errors 0 warnings 0"), std::string::npos) << output;
}

}  // namespace velmora::studio
