/*
 * Sets up a level with a turning, skinned figure, a ribbon behind its wrist and a control panel,
 * tied together by one shared TourSettings. The panel's callbacks write that object and the figure
 * and trail components read it as they update, so neither side needs a pointer to the other.
 * Loading the level runs the registered builder: the scene first, then the panel with the same
 * settings. The figure's bones are posed in OnUpdate and the trail samples the wrist in
 * OnLateUpdate.
 */
#include "samples/engine_tour/engine_tour.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_system.h"
#include "engine/render/resource_handle.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "samples/engine_tour/mannequin.h"
#include "samples/engine_tour/tour_panel.h"
#include "samples/engine_tour/tour_settings.h"

namespace velmora::engine::samples {
namespace {

// Degrees a second the figure turns about its vertical axis.
constexpr float kTurnSpeed = 36.0f;
// Wrist positions kept for the trail: one a frame, so about a second at 60 Hz.
constexpr size_t kTrailSamples = 72;

// Gives meshes made for the tour back to the renderer with the level.
class TourMeshes : public Component {
 public:
  // The host's renderer outlives its world and so this component.
  explicit TourMeshes(render::Renderer& renderer) : renderer_(renderer) {}
  // Callers get a plain id while the handle stays in meshes_, so an id must not be used once this
  // component is gone.
  render::MeshId Add(const render::MeshData& data) {
    meshes_.emplace_back(renderer_, renderer_.CreateMesh(data));
    return meshes_.back().Get();
  }

 private:
  render::Renderer& renderer_;
  std::vector<render::MeshHandle> meshes_;
};

// Poses the mannequin's bone objects every frame and turns the figure.
class MannequinMotion : public Component {
 public:
  MannequinMotion(std::shared_ptr<const animation::Skeleton> skeleton,
                  std::vector<WeakRef<SceneObject>> bones,
                  std::shared_ptr<const TourSettings> settings)
      : skeleton_(std::move(skeleton)), bones_(std::move(bones)), settings_(std::move(settings)) {}

  // The pose is a function of absolute time, but the heading is summed from frame deltas, so a
  // change of turn_speed alters the rate without making the figure jump.
  void OnUpdate() override {
    const float t = static_cast<float>(World().Time().Time_since_start());
    PoseMannequin(*skeleton_, t, pose_);
    // Bones and poses are matched by joint index; a bone object that no longer exists is skipped
    // and the others still move.
    for (size_t i = 0; i < bones_.size() && i < pose_.size(); ++i) {
      if (SceneObject* bone = bones_[i].Get()) {
        bone->Transform().SetLocalTrs(pose_[i].translation, pose_[i].rotation, pose_[i].scale);
      }
    }
    if (auto* body = Object().GetComponent<render::SkinnedMeshRenderer>();
        body && body->Material()) {
      // The index is used unchecked, so whoever writes figure_colour must keep it in range, as the
      // dropdown's listener does by clamping.
      const float* rgb = kFigureColours[settings_->figure_colour].rgb;
      body->Material()->Color(Vec4(rgb[0], rgb[1], rgb[2], 1.0f));
    }
    // At turn_speed 1 a full turn takes 360 / 36 = 10 seconds; at the slider's top value of 3 it
    // takes about 3.3.
    heading_ =
        WrapDegrees(heading_ + kTurnSpeed * settings_->turn_speed * World().Time().Delta_time());
    Transform().Local_rotation(AngleAxis(heading_, axis::kUp));
  }

 private:
  std::shared_ptr<const animation::Skeleton> skeleton_;
  std::vector<WeakRef<SceneObject>> bones_;
  std::shared_ptr<const TourSettings> settings_;
  std::vector<animation::JointPose> pose_;
  float heading_ = 200.0f;  // degrees; starts turned three-quarters towards the camera
};

// Feeds a LineRenderer with the recent world positions of a bone, newest first,
// opaque and wide at the bone and fading to nothing at the tail.
class BoneTrail : public Component {
 public:
  BoneTrail(WeakRef<SceneObject> bone, std::shared_ptr<const TourSettings> settings)
      : bone_(std::move(bone)), settings_(std::move(settings)) {}

  // Hiding the trail only disables the renderer: sampling goes on, so the ribbon comes back with
  // its current shape instead of growing again from the wrist.
  void OnLateUpdate() override {
    auto* line = Object().GetComponent<render::LineRenderer>();
    SceneObject* bone = bone_.Get();
    if (line == nullptr || bone == nullptr) return;
    line->SetEnabled(settings_->show_trail);
    samples_.insert(samples_.begin(), bone->Transform().Position());
    if (samples_.size() > kTrailSamples) samples_.pop_back();
    const size_t n = samples_.size();
    colors_.resize(n);
    widths_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      // The n > 1 test avoids dividing by zero on the first sample. With 72 samples, i = 0 gives
      // alpha 0.9 and width 0.07, i = 36 gives about 0.22 and 0.04, and i = 71 gives 0 and 0.01.
      const float along = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
      const float fade = 1.0f - along;
      colors_[i] = Vec4(0.35f, 0.85f, 1.0f, fade * fade * 0.9f);
      widths_[i] = glm::mix(0.07f, 0.01f, along);
    }
    line->Positions(samples_);
    line->Colors(colors_);
    line->Widths(widths_);
  }

 private:
  WeakRef<SceneObject> bone_;
  std::shared_ptr<const TourSettings> settings_;
  std::vector<Vec3> samples_;
  std::vector<Vec4> colors_;
  std::vector<float> widths_;
};

std::shared_ptr<render::Material> MakeMaterial(std::string_view shader, Vec4 color, float gloss) {
  std::shared_ptr<render::Material> material = render::Material::Create(shader).material;
  material->Color(color);
  material->SetFloat(render::Material::kGlossiness, gloss);
  return material;
}

void BuildScene(World& world, render::Renderer& renderer,
                const std::shared_ptr<TourSettings>& settings) {
  if (auto* system = world.Instances().Get<render::RenderSystem>()) {
    system->Settings().ambient_color = Vec3(0.30f, 0.33f, 0.38f);
  }
  SceneObject* resources = world.CreateObject("Tour Meshes");
  auto* meshes = resources->AddComponent<TourMeshes>(renderer);

  SceneObject* camera_object = world.CreateObject("Camera");
  auto* camera = camera_object->AddComponent<render::Camera>();
  camera->Field_of_view(38.0f);
  camera->Near_clip_plane(0.1f);
  camera->Far_clip_plane(60.0f);
  camera->Clear_mode(render::ClearMode::Sky);
  // The scene fills only what the opaque panel leaves free: no pixel is shaded twice.
  camera->Viewport_rect(Vec4(0.0f, 0.0f, 1.0f - kPanelWidthFraction, 1.0f));
  const Vec3 eye(0.0f, 1.55f, -4.4f);
  camera_object->Transform().Position(eye);
  // LookRotation is given a direction, hence target minus eye: (0, -0.6, 4.4) here, a downward
  // tilt of about 8 degrees.
  camera_object->Transform().Rotation(LookRotation(Vec3(0.0f, 0.95f, 0.0f) - eye));

  SceneObject* light_object = world.CreateObject("Spot Light");
  auto* light = light_object->AddComponent<render::Light>();
  light->Type(render::LightType::Spot);
  light->Color(Vec3(1.0f, 0.96f, 0.9f));
  light->Intensity(1.1f);
  light->Range(18.0f);
  light->Spot_angle(70.0f);
  light->Shadows(true);
  const Vec3 light_position(-2.2f, 5.2f, -2.6f);
  light_object->Transform().Position(light_position);
  light_object->Transform().Rotation(LookRotation(Vec3(0.0f, 0.4f, 0.0f) - light_position));

  SceneObject* floor = world.CreateObject("Floor");
  floor->AddComponent<render::MeshRenderer>(
      meshes->Add(render::MakePlane(60.0f)),
      MakeMaterial("Lit", Vec4(0.56f, 0.62f, 0.68f, 1.0f), 0.15f));
  floor->GetComponent<render::MeshRenderer>()->Cast_shadows(false);

  // The figure: bone objects under its root, the skinned body on the root.
  auto mannequin = std::make_shared<Mannequin>(BuildMannequin(16));
  SceneObject* figure = world.CreateObject("Mannequin");
  const animation::Skeleton& skeleton = mannequin->skeleton;
  std::vector<SceneObject*> bone_objects;
  std::vector<WeakRef<SceneObject>> bones;
  // Parents must come before their children in joint order, since bone_objects[parent] has to
  // exist already. A joint with a negative parent hangs from the figure, so turning the figure
  // carries the whole skeleton.
  for (int i = 0; i < skeleton.Joint_count(); ++i) {
    const int parent = skeleton.Parent(i);
    SceneObject* bone =
        world.CreateObject(skeleton.Joint_name(i), parent < 0 ? figure : bone_objects[parent]);
    // Rest poses are relative to the parent: the spine at height 1.10 under the pelvis at 0.96
    // gets a local y of 0.14.
    const animation::JointPose& rest = skeleton.Rest_poses()[static_cast<size_t>(i)];
    bone->Transform().SetLocalTrs(rest.translation, rest.rotation, rest.scale);
    bone_objects.push_back(bone);
    bones.push_back(bone->Weak());
  }
  // The colour given here lasts until MannequinMotion's first update replaces it with the one
  // chosen in the settings.
  auto* body = figure->AddComponent<render::SkinnedMeshRenderer>(
      meshes->Add(mannequin->mesh), MakeMaterial("Lit", Vec4(0.86f, 0.80f, 0.74f, 1.0f), 0.45f));
  // Bones, inverse bind matrices and the mesh's bone indices all follow joint order; reordering
  // one alone would deform the body.
  body->Bones(bones);
  body->Inverse_bind_matrices(mannequin->inverse_bind);
  // The aliasing constructor points at the skeleton but shares ownership of the whole Mannequin,
  // which therefore lives as long as the component holds the pointer.
  figure->AddComponent<MannequinMotion>(
      std::shared_ptr<const animation::Skeleton>(mannequin, &mannequin->skeleton), bones, settings);

  SceneObject* trail = world.CreateObject("Wrist Trail");
  auto* line = trail->AddComponent<render::LineRenderer>();
  // BoneTrail supplies world positions, so the trail object's own transform must not be applied to
  // them.
  line->Use_world_space(true);
  line->Alignment(render::LineAlignment::View);
  trail->AddComponent<BoneTrail>(bone_objects[mannequin_joint::kRightWrist]->Weak(), settings);
}

}  // namespace

bool BuildEngineTour(host::Host& host, std::string* error) {
  World& world = host.Running_world();
  // The host owns the world, so it outlives every level the builder makes.
  world.RegisterLevel(std::string(kEngineTourLevel), [&host](World& w) {
    // Settings are made inside the builder, so each load starts from the defaults rather than from
    // values left by an earlier one.
    auto settings = std::make_shared<TourSettings>();
    BuildScene(w, host.Renderer(), settings);
    BuildTourPanel(w, host, settings);
  });
  if (!world.LoadLevelNow(kEngineTourLevel)) {
    if (error != nullptr) *error = "the engine tour level could not be loaded";
    return false;
  }
  return true;
}

host::LevelSetup EngineTourSetup() {
  return [](host::Host& host, std::string* error) { return BuildEngineTour(host, error); };
}

}  // namespace velmora::engine::samples
