/*
 * Feeds hand-built extras values to AddTrailEmittersFromConfiguration and checks the emitters it
 * puts on the joints. Small helpers build the tree of numbers, texts, lists and objects, and the
 * fixture supplies a short skeleton with named joints and probes. Errors are gathered in a vector
 * owned by the caller while the good entries are still applied, so the tests look at the returned
 * emitters and at the messages together.
 */
#include "model/trail_configuration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/bundle/extras_value.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "model/human_trail_collision.h"
#include "model/human_trail_emitter.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
namespace physics = ::velmora::engine::physics;

using engine::Vec3;
using engine::bundle::ExtrasKind;
using engine::bundle::ExtrasValue;

// Numbers are handed over as doubles, codes for body parts and modes included. That is why a body
// part of 9.5 can be written at all and has to be turned down by the reader.
ExtrasValue Num(double value) { return ExtrasValue::Number(value); }
ExtrasValue Str(std::string value) { return ExtrasValue::String(std::move(value)); }

ExtrasValue List(std::initializer_list<ExtrasValue> items) {
  ExtrasValue value;
  // The kind is set by hand along with the matching member; a value filled without it would not be
  // marked as an array.
  value.kind = ExtrasKind::Array;
  value.array = items;
  return value;
}

ExtrasValue Object(std::vector<std::pair<std::string, ExtrasValue>> members) {
  ExtrasValue value;
  value.kind = ExtrasKind::Object;
  // Members are put in order of name before they are stored, so a test may list them as it reads
  // best: joint written before body_part ends up after it.
  std::sort(members.begin(), members.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  value.object = std::move(members);
  return value;
}

// Lays out one section as ten numbers in a fixed order: state, start x, y, z, end x, y, z, start
// width, end width, time. The widths are 0.02 and 0.03 throughout, and the time is the last
// number.
ExtrasValue SectionNumbers(double state, Vec3 start, Vec3 end, double time) {
  return List({Num(state), Num(start.x), Num(start.y), Num(start.z), Num(end.x), Num(end.y),
               Num(end.z), Num(0.02), Num(0.03), Num(time)});
}

// Looks for a part of a message, so the tests pin down which entry is named and leave the rest of
// the wording free.
bool Mentions(const std::vector<std::string>& errors, const std::string& text) {
  return std::any_of(errors.begin(), errors.end(), [&](const std::string& error) {
    return error.find(text) != std::string::npos;
  });
}

// Model Base / Hips / {Wrist_L, Ankle_L / {Probe Front_L, Probe Middle_L, Probe Back_L}},
// the probes with their trigger spheres as the engine makes them from a bundle.
class TrailConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = world.CreateObject("Model Base");
    engine::SceneObject* hips = world.CreateObject("Hips", root);
    wrist = world.CreateObject("Wrist_L", hips);
    ankle = world.CreateObject("Ankle_L", hips);
    for (const char* name : {"Probe Front_L", "Probe Middle_L", "Probe Back_L"}) {
      engine::SceneObject* probe = world.CreateObject(name, ankle);
      auto* sphere = probe->AddComponent<physics::SphereCollider>();
      sphere->Is_trigger(true);
      // Kept in the order front, middle, back, so probes[1] is the middle one in the checks.
      probes.push_back(probe);
    }
  }

  engine::World world;
  // Declared after the world it refers to, so it is also closed before the world is destroyed.
  engine::World::Scope scope{world};
  engine::SceneObject* root = nullptr;
  engine::SceneObject* wrist = nullptr;
  engine::SceneObject* ankle = nullptr;
  std::vector<engine::SceneObject*> probes;
};

TEST_F(TrailConfigurationTest, EmittersGoOnTheirJointsWithProbesAndRecordedSections) {
  // Codes and names meet in the checks below: body part 9 is the left wrist and 12 the left ankle,
  // and mode 1 is Always and 2 Surface.
  const ExtrasValue velmora = Object(
      {{"trail_emitters",
        List({Object({{"joint", Str("Wrist_L")},
                      {"body_part", Num(9)},
                      {"visualization_mode", Num(1)},
                      {"sections",
                       List({SectionNumbers(1, {0.1f, 1.0f, 0.2f}, {0.3f, 1.1f, 0.4f}, 0.0),
                             SectionNumbers(2, {0.3f, 1.1f, 0.4f}, {0.5f, 1.2f, 0.6f}, 0.05)})}}),
              Object({{"joint", Str("Ankle_L")},
                      {"body_part", Num(12)},
                      {"visualization_mode", Num(2)},
                      {"probes",
                       List({Str("Probe Front_L"), Str("Probe Middle_L"), Str("Probe Back_L")})},
                      {"sections", List({})}})})}});
  std::vector<std::string> errors;
  const std::vector<HumanTrailEmitter*> emitters =
      AddTrailEmittersFromConfiguration(*root, velmora, errors);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(emitters.size(), 2u);

  HumanTrailEmitter* hand = emitters[0];
  EXPECT_EQ(&hand->Object(), wrist);
  EXPECT_EQ(hand->Body_part(), BodyPart::LWrist);
  EXPECT_EQ(hand->Visualization_mode(), TrailVisualizationMode::Always);
  // The wrist entry names no probes, which is allowed and leaves the emitter without colliders.
  EXPECT_TRUE(hand->Trail_colliders().empty());
  ASSERT_EQ(hand->Trail_sections().size(), 2u);
  const TrailSection& second = hand->Trail_sections()[1];
  EXPECT_EQ(hand->Trail_sections()[0].Section_state, TrailSectionState::Start);
  EXPECT_EQ(second.Section_state, TrailSectionState::End);
  // Into the scene's space as the engine reads the file's nodes.
  EXPECT_EQ(second.Line_local_start_position, engine::gltf::FromGltfPosition({0.3f, 1.1f, 0.4f}));
  // The z axis changes sign on the way into the scene: 0.6 in the file becomes -0.6, while x and y
  // stay as they are.
  EXPECT_EQ(second.Line_local_end_position, Vec3(0.5f, 1.2f, -0.6f));
  EXPECT_FLOAT_EQ(second.Start_width, 0.02f);
  EXPECT_FLOAT_EQ(second.End_width, 0.03f);
  EXPECT_FLOAT_EQ(second.Real_animation_time, 0.05f);
  EXPECT_FALSE(second.Drawn());  // drawn once the trail is initialised

  HumanTrailEmitter* foot = emitters[1];
  EXPECT_EQ(&foot->Object(), ankle);
  EXPECT_EQ(foot->Body_part(), BodyPart::LAnkle);
  EXPECT_EQ(foot->Visualization_mode(), TrailVisualizationMode::Surface);
  ASSERT_EQ(foot->Trail_colliders().size(), 3u);
  // The named accessors and the collider list must lead to the same components, in the order in
  // which the entry lists its probes.
  HumanTrailCollision* named[] = {foot->Front_collider(), foot->Middle_collider(),
                                  foot->Back_collider()};
  for (std::size_t i = 0; i < 3; ++i) {
    // Adds the index to a failure message, since the checks of the three probes are otherwise
    // alike.
    SCOPED_TRACE(i);
    ASSERT_NE(named[i], nullptr);
    EXPECT_EQ(&named[i]->Object(), probes[i]);
    EXPECT_EQ(foot->Trail_colliders()[i].Get(), named[i]);
    EXPECT_EQ(named[i]->Own_collider(), probes[i]->GetComponent<physics::Collider>());
    EXPECT_EQ(named[i]->Collider_transform(), &probes[i]->Transform());
  }
}

TEST_F(TrailConfigurationTest, BadEntriesAreSkippedWithAMessage) {
  // Entries 0 to 5 each have one defect that rules out the whole entry: not an object, unknown
  // joint, body part 99, body part 9.5, no joint, mode 7. Entry 6 is usable with faults inside it,
  // and entry 7 asks for the ankle a second time.
  const ExtrasValue velmora = Object(
      {{"trail_emitters",
        List({Str("not an entry"), Object({{"joint", Str("Elbow_L")}, {"body_part", Num(8)}}),
              Object({{"joint", Str("Wrist_L")}, {"body_part", Num(99)}}),
              Object({{"joint", Str("Wrist_L")}, {"body_part", Num(9.5)}}),
              Object({{"body_part", Num(9)}}),
              Object({{"joint", Str("Wrist_L")},
                      {"body_part", Num(9)},
                      {"visualization_mode", Num(7)}}),
              Object({{"joint", Str("Ankle_L")},
                      {"body_part", Num(12)},
                      {"probes",
                       List({Str("Probe Front_L"), Str("Probe Lost_L"), Str("Probe Back_L")})},
                      {"sections",
                       List({SectionNumbers(1, Vec3(0.0f), Vec3(0.1f), 0.0), List({Num(0), Num(1)}),
                             SectionNumbers(5, Vec3(0.0f), Vec3(0.1f), 0.1),
                             SectionNumbers(0, Vec3(0.1f), Vec3(0.2f), 0.2)})}}),
              Object({{"joint", Str("Ankle_L")}, {"body_part", Num(20)}})})}});
  std::vector<std::string> errors;
  const std::vector<HumanTrailEmitter*> emitters =
      AddTrailEmittersFromConfiguration(*root, velmora, errors);

  ASSERT_EQ(emitters.size(), 1u);
  HumanTrailEmitter* foot = emitters[0];
  EXPECT_EQ(&foot->Object(), ankle);
  // The missing middle probe leaves its place empty; the back one keeps its own.
  EXPECT_EQ(foot->Trail_colliders().size(), 2u);
  EXPECT_EQ(&foot->Front_collider()->Object(), probes[0]);
  EXPECT_EQ(foot->Middle_collider(), nullptr);
  EXPECT_EQ(&foot->Back_collider()->Object(), probes[2]);
  // Of the four sections, number 1 has two numbers instead of ten and number 2 has state 5.
  // Numbers 0 and 3 remain, so index 1 now holds the time 0.2.
  ASSERT_EQ(foot->Trail_sections().size(), 2u);
  EXPECT_FLOAT_EQ(foot->Trail_sections()[1].Real_animation_time, 0.2f);
  // Three of the refused entries named the wrist, and none of them may leave a half-made emitter
  // on it.
  EXPECT_EQ(wrist->GetComponent<HumanTrailEmitter>(), nullptr);

  // One message for each fault: six refused entries, one lost probe, two bad sections and one
  // repeated joint make ten.
  EXPECT_EQ(errors.size(), 10u);
  for (const char* text : {"trail emitter 0", "\"Elbow_L\"", "trail emitter 2", "trail emitter 3",
                           "trail emitter 4", "trail emitter 5", "\"Probe Lost_L\"", "section 1",
                           "section 2", "already has an emitter"}) {
    EXPECT_TRUE(Mentions(errors, text)) << text;
  }
}

// A configuration without the list is normal and stays silent, while a list of the wrong kind is
// reported.
TEST_F(TrailConfigurationTest, WithoutAListNothingIsAdded) {
  std::vector<std::string> errors;
  EXPECT_TRUE(AddTrailEmittersFromConfiguration(*root, Object({}), errors).empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(AddTrailEmittersFromConfiguration(*root, Object({{"trail_emitters", Num(3)}}), errors)
                  .empty());
  // The vector is shared by both calls and was empty after the first, so this one message comes
  // from the number given in place of a list.
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace orvant::velmora
