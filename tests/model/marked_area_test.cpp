/*
 * Checks how a marked area shows, fades and hides its sprite as the world is stepped frame by
 * frame. The fixture builds one area with a red sprite, and the tests drive it by activating its
 * object and running frames. A Disappeared area hides itself at its first frame; shown again, it
 * fades along its alpha curve, hides, and restores its starting colour. A Stable area stays as it
 * is.
 */
#include "model/marked_area.h"

#include <gtest/gtest.h>

#include "engine/core/curve.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

// Eight frames a second: every timer value below is exact in binary.
constexpr float kFrame = 0.125f;

class MarkedAreaTest : public ::testing::Test {
 protected:
  MarkedAreaTest() : scope_(world_) {}

  MarkedArea* MakeArea(MarkedAreaType type) {
    engine::SceneObject* object = world_.CreateObject("Area");
    sprite_ = object->AddComponent<engine::render::SpriteRenderer>();
    // Coloured before the area is added: the tests expect this red as the starting colour without
    // assigning it.
    sprite_->Color(kRed);
    // The type is template content: set before the area is created.
    object->SetActive(false);
    MarkedArea* area = object->AddComponent<MarkedArea>();
    area->Area_type(type);
    // Falls from 1 at the start to 0 at the end of the fade: at 0.125 s of 0.5 s the fraction is
    // 0.25 and the opacity 0.75.
    area->alpha_curve = engine::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    object->SetActive(true);
    return area;
  }
  void Frame() { world_.Frame(kFrame); }

  static constexpr engine::Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
  engine::World world_;
  // Built from world_, so it must stay declared after it.
  engine::World::Scope scope_;
  engine::render::SpriteRenderer* sprite_ = nullptr;
};

TEST_F(MarkedAreaTest, DisappearedAreaHidesBeforeItsFirstFrame) {
  MarkedArea* area = MakeArea(MarkedAreaType::Disappeared);
  EXPECT_EQ(area->Starting_color(), kRed);
  Frame();
  EXPECT_FALSE(area->Object().Active_self());
}

TEST_F(MarkedAreaTest, ShownDisappearedAreaFadesAlongItsCurveThenHides) {
  MarkedArea* area = MakeArea(MarkedAreaType::Disappeared);
  Frame();
  area->Object().SetActive(true);
  EXPECT_EQ(sprite_->Color(), kRed);

  // Opacity at timer 0, 0.125 … 0.5 of the 0.5 s fade; hidden once the timer is past it.
  for (float alpha : {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}) {
    Frame();
    ASSERT_TRUE(area->Object().Active_self()) << alpha;
    EXPECT_FLOAT_EQ(sprite_->Color().a, alpha);
    EXPECT_FLOAT_EQ(sprite_->Color().r, 1.0f);
  }
  // The sixth frame: the timer is now 0.625 s, beyond the 0.5 s fade. At exactly 0.5 s the area
  // was still active, with opacity 0.
  Frame();
  EXPECT_FALSE(area->Object().Active_self());
  // Hidden, the sprite holds its starting colour for the next showing.
  EXPECT_EQ(sprite_->Color(), kRed);

  area->Object().SetActive(true);
  EXPECT_FLOAT_EQ(area->Timer(), 0.0f);
  Frame();
  EXPECT_FLOAT_EQ(sprite_->Color().a, 1.0f);
}

TEST_F(MarkedAreaTest, StableAreaStaysShownInItsColour) {
  MarkedArea* area = MakeArea(MarkedAreaType::Stable);
  // 2.5 s in total, well beyond the 0.5 s after which a Disappeared area would be gone.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_TRUE(area->Object().Active_self());
  EXPECT_EQ(sprite_->Color(), kRed);
}

TEST_F(MarkedAreaTest, ZeroFadeTimeHidesAtTheFirstFrame) {
  MarkedArea* area = MakeArea(MarkedAreaType::Disappeared);
  area->Fade_time(0.0f);
  Frame();
  area->Object().SetActive(true);
  Frame();
  EXPECT_FALSE(area->Object().Active_self());
  EXPECT_EQ(sprite_->Color(), kRed);
}

TEST_F(MarkedAreaTest, NewStartingColourIsShownAndKeptAcrossShowings) {
  MarkedArea* area = MakeArea(MarkedAreaType::Disappeared);
  const engine::Vec4 blue{0.0f, 0.0f, 1.0f, 1.0f};
  area->Starting_color(blue);
  EXPECT_EQ(sprite_->Color(), blue);
  Frame();
  area->Object().SetActive(true);
  // The first frame after showing has timer 0 and opacity 1, so the colour can be compared whole.
  Frame();
  EXPECT_EQ(sprite_->Color(), blue);
}

}  // namespace
}  // namespace orvant::velmora
