/*
 * Checks the environment manager in two ways. The first test takes the surroundings as
 * BuildEnvironment makes them and reads the world's bounds, the colliders, the layer masks, the
 * spot light and the grid after one frame. The second wires a bare manager by hand to three
 * scenery parts, a camera and a settings component, then applies environment levels under
 * different graphics qualities. The quality and the background details come from the settings, so
 * that component is created and given a quality before a level is applied.
 */
#include "app/environment_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/settings_configuration.h"
#include "core/settings_control.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_renderer.h"
#include "model/quality_standard.h"

namespace orvant::velmora {
namespace {

constexpr float kDt = 1.0f / 60.0f;
using E = EnvironmentLevel;
using Q = GraphicsQualityLevel;

TEST(EnvironmentManager, BuiltSurroundingsBoundTheWorldAndHideTheGridAtStart) {
  engine::render::NullRenderer renderer;
  engine::World world;
  EnvironmentManager* environment = BuildEnvironment(world, &renderer);
  world.Frame(kDt);
  EXPECT_EQ(environment->World_box_min(),
            engine::Vec3(-kWorldHalfWidth, kWorldMinHeight, -kWorldHalfWidth));
  EXPECT_EQ(environment->World_box_max(),
            engine::Vec3(kWorldHalfWidth, kWorldMaxHeight, kWorldHalfWidth));
  // The edges must exist, but their colliders are off once the first frame has run, while the box
  // checked above can still be read from the manager.
  for (const auto* edge :
       {&environment->edge_min_x, &environment->edge_max_x, &environment->edge_min_y,
        &environment->edge_max_y, &environment->edge_min_z, &environment->edge_max_z}) {
    ASSERT_NE(edge->Get(), nullptr);
    EXPECT_FALSE(edge->Get()->GetComponent<engine::physics::Collider>()->Enabled());
  }
  // The trails' and the models' references.
  ASSERT_NE(environment->Ice_surface_collider(), nullptr);
  ASSERT_NE(environment->Drawing_surface_transform(), nullptr);
  EXPECT_GT(environment->Drawing_surface_transform()->Position().y,
            environment->Ice_collider_transform()->Position().y);
  ASSERT_NE(environment->Teleport_area_collider(), nullptr);
  const int teleport_layer = environment->Teleport_area_collider()->Object().Layer();
  // The mask has a single bit, at the position of the layer: a collider on layer 3 would need the
  // mask 8.
  EXPECT_EQ(environment->teleport_layer_mask, 1u << teleport_layer);
  // Without a common bit, a query made with one mask cannot pick up the surface that belongs to
  // the other.
  EXPECT_EQ(environment->ice_layer_mask & environment->teleport_layer_mask, 0u);
  ASSERT_NE(environment->Spot_light(), nullptr);
  EXPECT_TRUE(environment->Spot_light()->Shadows());
  // The grid: hidden at start, and toggling twice restores it.
  EXPECT_FALSE(environment->Ice_grid_visible());
  environment->SwitchIceGrid();
  EXPECT_TRUE(environment->Ice_grid_visible());
  environment->SwitchIceGrid();
  EXPECT_FALSE(environment->Ice_grid_visible());
}

// A scenery part with a standard for one quality only.
struct Part {
  engine::SceneObject* object;
  engine::render::MeshRenderer* renderer;
  // Two separate material instances, so comparing pointers is enough to tell which one the
  // renderer holds.
  std::shared_ptr<engine::render::Material> own;
  std::shared_ptr<engine::render::Material> high;
};

// The mesh sits on a child while the quality standard sits on the part itself, which is the object
// the environment manager is given. A swap therefore has to go through the standard's list of
// renderers to reach the mesh.
Part MakePart(engine::World& world, const char* name) {
  Part part;
  part.object = world.CreateObject(name);
  part.own = engine::render::Material::Create("Lit").material;
  part.high = engine::render::Material::Create("Lit").material;
  part.renderer =
      world.CreateObject("Mesh", part.object)
          ->AddComponent<engine::render::MeshRenderer>(engine::render::MeshId{}, part.own);
  auto* standard = part.object->AddComponent<QualityStandard>();
  // High is the sole quality with a replacement, so under another quality the renderer should keep
  // its own material.
  standard->graphics_quality = Q::High;
  SpecificRenderer specific;
  specific.Specific_renderer = part.renderer->Weak<engine::render::MeshRenderer>();
  specific.Opaque_materials = {part.high};
  standard->specific_renderers.push_back(specific);
  return part;
}

TEST(EnvironmentManager, LevelsSwitchTheSceneryMaterialsAndBackground) {
  engine::World world;
  SettingsConfiguration configuration;
  for (const E level : {E::Ice, E::Rink, E::Stadium}) {
    EnvironmentDetail detail;
    detail.Environment_level = level;
    // Ice is the one level with a solid background, so the camera's clear mode shows whether the
    // applied level's detail was used.
    detail.Camera_clear_flags =
        level == E::Ice ? engine::render::ClearMode::Solid_color : engine::render::ClearMode::Sky;
    configuration.environment_details.push_back(detail);
  }
  auto* settings = world.CreateObject("Settings")->AddComponent<SettingsControl>(configuration);
  settings->Graphics_quality(Q::Medium);
  const Part ice = MakePart(world, "Ice");
  const Part rink = MakePart(world, "Rink");
  const Part stadium = MakePart(world, "Stadium");
  auto* camera = world.CreateObject("Camera")->AddComponent<engine::render::Camera>();
  auto* environment = world.CreateObject("Environment")->AddComponent<EnvironmentManager>();
  environment->ice = ice.object->Weak();
  environment->rink = rink.object->Weak();
  environment->stadium = stadium.object->Weak();
  environment->camera = camera->Weak<engine::render::Camera>();

  // Applying the stadium first means that the rink has to switch it off again. The levels build on
  // each other: the rink keeps the ice and hides the stadium, and the ice level hides the rink as
  // well.
  environment->ApplyEnvironmentLevel(E::Stadium);
  environment->ApplyEnvironmentLevel(E::Rink);
  EXPECT_TRUE(ice.object->Active_self());
  EXPECT_TRUE(rink.object->Active_self());
  EXPECT_FALSE(stadium.object->Active_self());
  // No standard for Medium: the materials stay.
  EXPECT_EQ(rink.renderer->Material(), rink.own);
  EXPECT_EQ(camera->Clear_mode(), engine::render::ClearMode::Sky);

  // The standard now matches the quality, so applying the level swaps the part's own material for
  // the high one.
  settings->Graphics_quality(Q::High);
  environment->ApplyEnvironmentLevel(E::Ice);
  EXPECT_FALSE(rink.object->Active_self());
  EXPECT_EQ(ice.renderer->Material(), ice.high);
  EXPECT_EQ(camera->Clear_mode(), engine::render::ClearMode::Solid_color);
  // The value 7 lies outside the three levels used here, so the ice level's state must remain: the
  // ice shown, the rink hidden.
  environment->ApplyEnvironmentLevel(static_cast<E>(7));  // no such level: nothing changes
  EXPECT_TRUE(ice.object->Active_self());
  EXPECT_FALSE(rink.object->Active_self());
}

}  // namespace
}  // namespace orvant::velmora
