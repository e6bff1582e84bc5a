#pragma once

// A main level reduced to what the animation camera reads: the null renderer, the
// models control with a current model, the camera made by its builder, and the
// level's values (box, menu pointer, teleport layer) as plain fields the camera's
// sources read.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camera/animation_camera_builder.h"
#include "camera/animation_camera_control.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/extras_value.h"
#include "engine/bundle/template.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "model/model_adaptive.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora::test {

namespace engine = ::velmora::engine;

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr int kTeleportLayer = 9;
inline constexpr engine::IVec2 kScreen{1280, 720};

struct CameraTestLevel {
  // Draws with `renderer` when given (it must outlive the level), else with the null renderer.
  explicit CameraTestLevel(engine::render::Renderer* renderer = nullptr);

  // A still figure (no animation) with its axles at the origin and the centre 1 m up.
  ModelAdaptive* AddStillModel();
  // The studio's element `key` ("Woman-Flip-2") as the current model; null on failure.
  ModelAdaptive* AddStudioModel(const std::string& key);
  // Bound mode around the current model at `outlook`, placed at once, enabled,
  // and one frame run (the camera reads the box before it).
  void StartBound(OutlookMode outlook = OutlookMode::Left);
  void StartFree();
  void Frames(int count);

  engine::render::NullRenderer null_renderer;
  engine::World world;
  engine::World::Scope scope;
  engine::render::RenderSystem* render_system = nullptr;
  ModelsControl* models = nullptr;
  AnimationCameraControl* camera = nullptr;
  CameraWorldBox box{engine::Vec3(-30.0f, 0.1f, -15.0f), engine::Vec3(30.0f, 20.0f, 15.0f)};
  bool pointer_over_menu = false;
  CameraGestures frame_gestures;  // what the late update reads while frames run
  std::unique_ptr<engine::bundle::BundleFile> bundle;
  engine::bundle::Template still_template;
};

namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;

inline CameraTestLevel::CameraTestLevel(engine::render::Renderer* renderer) : scope(world) {
  world.Input().window_size = kScreen;
  render_system =
      world.CreateObject("Render System")
          ->AddComponent<engine::render::RenderSystem>(renderer ? *renderer : null_renderer);
  models = world.CreateObject("Models Control")->AddComponent<ModelsControl>();
  CameraSceneSources sources;
  sources.gestures = [this] { return frame_gestures; };
  sources.pointer_is_over_menu = [this] { return pointer_over_menu; };
  sources.world_box = [this] { return box; };
  sources.teleport_layer_mask = [] { return 1u << kTeleportLayer; };
  camera = BuildAnimationCamera(world, std::move(sources));
}

inline ModelAdaptive* CameraTestLevel::AddStillModel() {
  still_template = {};
  still_template.name = "Still Skater";
  bundle::TemplateNode root;
  root.name = "Root";
  root.extras = std::make_shared<const bundle::ExtrasValue>(bundle::ExtrasValue::String("model"));
  still_template.nodes = {root};
  models->model_extras_handler = [](engine::SceneObject& object, const bundle::ExtrasValue&) {
    auto* model = object.AddComponent<ModelAdaptive>();
    model->default_model_center_offset = engine::Vec3(0.0f, 1.0f, 0.0f);
    model->model_center_offset = engine::Vec3(0.0f, 1.0f, 0.0f);
  };
  engine::SceneObject* object = models->InstantiateModel(&still_template);
  return object ? object->GetComponent<ModelAdaptive>() : nullptr;
}

inline ModelAdaptive* CameraTestLevel::AddStudioModel(const std::string& key) {
  const auto element = studio::ParseElementKey(key);
  if (!element) return nullptr;
  const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
  bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
      studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
  if (!loaded.Ok()) {
    ADD_FAILURE() << key << ": " << loaded.error;
    return nullptr;
  }
  bundle = std::move(loaded.file);
  const bundle::Template& source = *bundle->Default_template();
  models->model_extras_handler = SkaterExtrasHandler(source);
  engine::SceneObject* object = models->InstantiateModel(&source);
  return object ? object->GetComponent<ModelAdaptive>() : nullptr;
}

inline void CameraTestLevel::StartBound(OutlookMode outlook) {
  Model* model = models->Current_model();
  ASSERT_NE(model, nullptr);
  camera->SetOutlookMode(outlook);
  engine::Transform* center = model->Model_center_transform() ? model->Model_center_transform()
                                                              : model->Model_base_transform();
  camera->SetMovementMode(MovementMode::Bound, model->Camera_best_view_transform(), center,
                          model->Model_vertical_axle_transform(),
                          model->Model_horizontal_axle_transform(), false);
  camera->FastLookAtTarget(model->Model_forward_transform());
  camera->EnableCamera();
  Frames(1);
}

inline void CameraTestLevel::StartFree() {
  Model* model = models->Current_model();
  ASSERT_NE(model, nullptr);
  engine::Transform* center = model->Model_center_transform() ? model->Model_center_transform()
                                                              : model->Model_base_transform();
  camera->SetMovementMode(MovementMode::Free, nullptr, center,
                          model->Model_vertical_axle_transform(),
                          model->Model_horizontal_axle_transform(), false);
  camera->EnableCamera();
  Frames(1);
}

inline void CameraTestLevel::Frames(int count) {
  for (int i = 0; i < count; ++i) world.Frame(kFrame);
}

}  // namespace orvant::velmora::test
