/*
 * Takes a studio element key all the way to a playing figure skater in a world. StudioBundle
 * builds the avatar, synthesizes the jump, writes it as GLB bytes and loads them again, so the
 * writer and the loader are tried against each other. The template is then copied with
 * SkaterExtrasHandler, which supplies the skater, joint and emitter components. With the animation
 * paused at its start, middle and end, the test counts the visible trail strips of one wrist.
 */
#include "model/skater_bundle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/element_names.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "model/anatomy_joint.h"
#include "model/human_trail_emitter.h"
#include "model/model_figure_skater.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora {
namespace {

namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;

constexpr float kFrame = 1.0f / 60.0f;

// A studio bundle of `key`, loaded as the application loads a downloaded one.
std::unique_ptr<bundle::BundleFile> StudioBundle(const char* key) {
  // A key that cannot be parsed gives null, which the caller has to check before using the bundle.
  const auto element = studio::ParseElementKey(key);
  if (!element) return nullptr;
  // The same avatar goes into the synthesis and into the writer, so the motion belongs to the body
  // it is stored with.
  const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
  bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
      studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
  // Reports the loader's message but does not stop here; the caller's own check of the file ends
  // the test.
  EXPECT_TRUE(loaded.Ok()) << loaded.error;
  return std::move(loaded.file);
}

class SkaterBundle : public ::testing::Test {
 protected:
  SkaterBundle() : scope_(world_) {
    world_.CreateObject("Render System")->AddComponent<engine::render::RenderSystem>(renderer_);
  }
  // Comes before the world so that it outlives the render system created there.
  engine::render::NullRenderer renderer_;
  engine::World world_;
  engine::World::Scope scope_;
};

// The studio's element becomes a playing skater whose recorded trails grow with
// the animation: nothing shown at the start, every section by the end.
TEST_F(SkaterBundle, StudioElementBecomesAPlayingSkaterWithRecordedTrails) {
  std::unique_ptr<bundle::BundleFile> file = StudioBundle("Woman-Flip-2");
  ASSERT_TRUE(file);
  // A reference into the loaded bundle, so the file has to stay alive for as long as the template
  // is used.
  const bundle::Template& source = *file->Default_template();
  engine::SceneObject* root =
      bundle::Instantiate(source, world_, nullptr, renderer_, SkaterExtrasHandler(source));
  ASSERT_NE(root, nullptr);
  auto* skater = root->GetComponent<ModelFigureSkater>();
  ASSERT_NE(skater, nullptr);
  // The three parts of Woman-Flip-2 come back as avatar, action and feature, the 2 as a jump of
  // two turns.
  EXPECT_EQ(skater->Avatar_type(), AvatarType::Woman);
  EXPECT_EQ(skater->Action(), FigureSkatingAction::Flip);
  EXPECT_EQ(skater->Feature(), FigureSkatingFeature::Jump_2_Turns);
  EXPECT_GE(root->GetComponentsInChildren<AnatomyJoint>().size(), 20u);

  // One frame is run before the animation time and the emitters are read.
  world_.Frame(kFrame);
  ASSERT_GT(skater->Total_animation_time(), 3.0f);
  const std::vector<ModelTrailEmitter*> tracked = {
      skater->Hand_left_trail_emitter(), skater->Hand_right_trail_emitter(),
      skater->Foot_left_trail_emitter(), skater->Foot_right_trail_emitter()};
  for (ModelTrailEmitter* emitter : tracked) {
    ASSERT_NE(emitter, nullptr);
    // The skater hands out its emitters by their base type, while the recorded sections belong to
    // the human kind.
    auto* human = dynamic_cast<HumanTrailEmitter*>(emitter);
    ASSERT_NE(human, nullptr);
    EXPECT_FALSE(human->Trail_sections().empty())
        << ElementNames::BodyPartName(emitter->Body_part());
  }

  // Counts the sections whose strip exists and is visible. A section without a strip counts as not
  // shown.
  auto shown = [&](const HumanTrailEmitter& emitter) {
    int count = 0;
    for (const TrailSection& section : emitter.Trail_sections()) {
      const engine::render::TrailStrip* strip = emitter.StripOf(section);
      if (strip && strip->visible) ++count;
    }
    return count;
  };
  auto* left_wrist = dynamic_cast<HumanTrailEmitter*>(skater->Hand_left_trail_emitter());
  left_wrist->SetEnabled(true);
  // Paused keeps the animation at the chosen time during the frame, and that frame brings the
  // strips up to date with it.
  skater->GoToAnimationNormalizedTime(0.0f, ModelAnimationState::Paused);
  world_.Frame(kFrame);
  EXPECT_EQ(shown(*left_wrist), 0);
  skater->GoToAnimationNormalizedTime(0.5f, ModelAnimationState::Paused);
  world_.Frame(kFrame);
  const int halfway = shown(*left_wrist);
  EXPECT_GT(halfway, 0);
  // Strictly between none and all, so a trail that appears in one go would fail here.
  EXPECT_LT(halfway, static_cast<int>(left_wrist->Trail_sections().size()));
  // At the end every section is shown but one laid down at the very last moment.
  skater->GoToAnimationNormalizedTime(1.0f, ModelAnimationState::Paused);
  world_.Frame(kFrame);
  int before_end = 0;
  for (const TrailSection& section : left_wrist->Trail_sections()) {
    // The strict comparison leaves out a section recorded exactly at the total time. At most one
    // such section is accepted: of 40 sections, 39 or 40 must lie before the end.
    if (section.Real_animation_time < skater->Total_animation_time()) ++before_end;
  }
  EXPECT_GE(before_end, static_cast<int>(left_wrist->Trail_sections().size()) - 1);
  EXPECT_EQ(shown(*left_wrist), before_end);
}

}  // namespace
}  // namespace orvant::velmora
