#include "samples/model_viewer/model_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "content/assets_manager.h"
#include "content/assets_properties.h"
#include "core/graphics_quality.h"
#include "core/settings_configuration.h"
#include "core/settings_control.h"
#include "engine/animation/animator.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_system.h"
#include "engine/render/resource_handle.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "model/anatomy_camera_control.h"
#include "model/human_trail_emitter.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "samples/model_viewer/jump_framing.h"

namespace velmora::engine::samples {
namespace {

namespace app = ::orvant::velmora;

// Clip samples a second for the framing.
constexpr float kSamplesPerSecond = 60.0f;
// Side of the ice plane and of one grid cell, metres.
constexpr float kIceSize = 80.0f;
constexpr int kGridCellPixels = 64;
constexpr float kCameraFov = 30.0f;
// Degrees the side camera looks down, so the skates' trails on the ice show their width.
constexpr float kCameraElevation = 12.0f;
// Metres the lowest foot must rise above the ice to count as flight.
constexpr float kLiftOff = 0.04f;
// Seconds framed before the take-off and after the landing.
constexpr float kFramedSecondsAround = 0.3f;
// Height of the surface the skates' trails are drawn on, over the ice.
constexpr float kDrawingSurfaceHeight = 0.005f;
// Trail palette entries of the left and the right side (green, orange).
constexpr int32_t kLeftTrailColorIndex = 4;
constexpr int32_t kRightTrailColorIndex = 1;
// The graphics quality the viewer shows its skater at.
constexpr app::GraphicsQualityLevel kViewerQuality = app::GraphicsQualityLevel::High;

// Meshes and textures made for the viewer, given back to the renderer with the level.
class ViewerResources : public Component {
 public:
  // The host's renderer outlives its world and so this component.
  explicit ViewerResources(render::Renderer& renderer) : renderer_(renderer) {}
  render::MeshId AddMesh(const render::MeshData& data) {
    meshes_.emplace_back(renderer_, renderer_.CreateMesh(data));
    return meshes_.back().Get();
  }
  render::TextureId AddTexture(int width, int height, const std::vector<render::Rgba8>& pixels,
                               const render::SamplerOptions& sampler) {
    textures_.emplace_back(renderer_,
                           renderer_.CreateTexture(width, height, render::TextureFormat::Rgba8,
                                                   pixels.data(), sampler));
    return textures_.back().Get();
  }

 private:
  render::Renderer& renderer_;
  std::vector<render::MeshHandle> meshes_;
  std::vector<render::TextureHandle> textures_;
};

// The ice the skates touch and the surface their trails are drawn on.
class IceEnvironment : public Component, public app::TrailEnvironmentLink {
 public:
  IceEnvironment(WeakRef<physics::Collider> collider, WeakRef<SceneObject> surface)
      : collider_(std::move(collider)), surface_(std::move(surface)) {}
  physics::Collider* Ice_surface_collider() const override { return collider_.Get(); }
  engine::Transform* Drawing_surface_transform() const override {
    SceneObject* surface = surface_.Get();
    return surface != nullptr ? &surface->Transform() : nullptr;
  }

 private:
  WeakRef<physics::Collider> collider_;
  WeakRef<SceneObject> surface_;
};

std::shared_ptr<render::Material> MakeMaterial(std::string_view shader, Vec4 color, float gloss) {
  std::shared_ptr<render::Material> material = render::Material::Create(shader).material;
  material->Color(color);
  material->SetFloat(render::Material::kGlossiness, gloss);
  return material;
}

// One grid cell: white with a faint blue-grey line along two edges, tiled once a metre.
std::vector<render::Rgba8> GridCellPixels() {
  std::vector<render::Rgba8> pixels(static_cast<size_t>(kGridCellPixels * kGridCellPixels));
  for (int y = 0; y < kGridCellPixels; ++y) {
    for (int x = 0; x < kGridCellPixels; ++x) {
      const bool line = x < 1 || y < 1;
      const uint8_t v = line ? 222 : 255;
      pixels[static_cast<size_t>(y * kGridCellPixels + x)] =
          render::Rgba8{v, static_cast<uint8_t>(line ? 230 : 255), 255, 255};
    }
  }
  return pixels;
}

// The graphics records of the viewer: every level names its trail and anatomy
// materials (the skater's trails and anatomy parts take copies or colour them).
app::SettingsConfiguration ViewerSettings() {
  app::SettingsConfiguration configuration;
  for (const app::GraphicsQualityLevel level :
       {app::GraphicsQualityLevel::Low, app::GraphicsQualityLevel::Medium,
        app::GraphicsQualityLevel::High}) {
    app::GraphicsQuality record;
    record.Quality = level;
    record.Trail_hands_material = render::Material::Create("Transparent").material;
    record.Trail_skates_material = render::Material::Create("Transparent").material;
    record.Study_trails_material = render::Material::Create("Transparent").material;
    record.Anatomy_axle_material = render::Material::Create("Unlit").material;
    record.Anatomy_side_left_material = render::Material::Create("Unlit").material;
    record.Anatomy_side_right_material = render::Material::Create("Unlit").material;
    configuration.graphics_levels.push_back(std::move(record));
  }
  return configuration;
}

// Joint positions of the clip in world space (the skater's base stands at the
// origin), one row a sample time.
struct ClipSamples {
  int joint_count = 0;
  std::vector<Vec3> positions;  // row-major: sample * joint_count + joint
  Vec3 At(int sample, int joint) const {
    return positions[static_cast<size_t>(sample * joint_count + joint)];
  }
  int Sample_count() const {
    return joint_count == 0 ? 0 : static_cast<int>(positions.size()) / joint_count;
  }
};

ClipSamples SampleClip(animation::Animator& animator) {
  ClipSamples samples;
  const float length = animator.Length();
  const int count = std::max(2, static_cast<int>(std::ceil(length * kSamplesPerSecond)) + 1);
  animator.Rebind();
  const std::span<const WeakRef<SceneObject>> bones = animator.Bones();
  samples.joint_count = static_cast<int>(bones.size());
  samples.positions.reserve(static_cast<size_t>(count) * bones.size());
  for (int i = 0; i < count; ++i) {
    animator.Sample(static_cast<float>(i) / static_cast<float>(count - 1));
    for (const WeakRef<SceneObject>& bone : bones) {
      const SceneObject* object = bone.Get();
      samples.positions.push_back(object != nullptr ? object->Transform().Position() : Vec3(0.0f));
    }
  }
  return samples;
}

// Where the fixed camera and the light stand for the unmirrored skater; the
// mirrored skater is seen from these mirrored across the plane x = 0.
struct ViewerPlacement {
  Vec3 eye{0.0f, 1.0f, -5.0f};
  Vec3 target{0.0f, 1.0f, 0.0f};
  Vec3 light{0.0f, 6.0f, -4.0f};
  Vec3 light_target{0.0f, 0.8f, 0.0f};
};

Vec3 MirrorX(Vec3 p, bool mirror) { return mirror ? Vec3(-p.x, p.y, p.z) : p; }

// The visibility names of the status line and the dumped state.
const char* VisibilityName(app::VisibilityType visibility) {
  switch (visibility) {
    case app::VisibilityType::Anatomy:
      return "anatomy";
    case app::VisibilityType::Complex:
      return "complex";
    default:
      break;
  }
  return "model";
}

struct ViewerFlags {
  int speed_step = 0;
  bool mirror = false;
  bool trails = true;
  app::VisibilityType visibility = app::VisibilityType::Model;
};

// Keys, the mirror, the visibility and the overlay text, all through the
// skater model's own operations.
class ViewerControl : public Component {
 public:
  ViewerControl(host::Host& host, WeakRef<app::ModelFigureSkater> skater,
                WeakRef<app::ModelsControl> models, WeakRef<SceneObject> camera,
                WeakRef<SceneObject> light, ViewerPlacement placement, WeakRef<ui::Text> status,
                std::string element, ViewerFlags flags)
      : skater_(std::move(skater)),
        models_(std::move(models)),
        camera_(std::move(camera)),
        light_(std::move(light)),
        placement_(placement),
        status_(std::move(status)),
        element_(std::move(element)),
        flags_(flags) {
    host::StateRegistry& state = host.State();
    fields_.push_back(
        state.AddStateField("viewer.element", [this] { return host::JsonString(element_); }));
    fields_.push_back(state.AddStateField("viewer.normalized_time", [this] {
      const app::ModelFigureSkater* skater = skater_.Get();
      return host::JsonNumber(skater != nullptr ? skater->Normalized_animation_time() : 0.0);
    }));
    fields_.push_back(state.AddStateField("viewer.playing", [this] {
      const app::ModelFigureSkater* skater = skater_.Get();
      return host::JsonBool(skater != nullptr && skater->Is_playing());
    }));
    fields_.push_back(state.AddStateField("viewer.speed", [this] {
      const app::ModelFigureSkater* skater = skater_.Get();
      return host::JsonNumber(skater != nullptr ? skater->Current_animation_speed() : 0.0);
    }));
    fields_.push_back(
        state.AddStateField("viewer.mirror", [this] { return host::JsonBool(Mirrored()); }));
    fields_.push_back(
        state.AddStateField("viewer.trails", [this] { return host::JsonBool(flags_.trails); }));
    fields_.push_back(state.AddStateField("viewer.trails_shown",
                                          [this] { return host::JsonNumber(ShownSections()); }));
    fields_.push_back(state.AddStateField("viewer.visibility", [this] {
      return host::JsonString(VisibilityName(flags_.visibility));
    }));
    fields_.push_back(state.AddStateField("viewer.anatomy", [this] {
      const app::ModelFigureSkater* skater = skater_.Get();
      return host::JsonBool(skater != nullptr && skater->Anatomy_is_visible());
    }));
  }

  // The clockwise spin: the base's x scale negative, as the application makes
  // the model; the recorded trails follow the base's mirror. The camera and the
  // light are mirrored with it, so the picture is the mirror image.
  void SetMirror(bool mirror) {
    app::ModelFigureSkater* skater = skater_.Get();
    if (skater == nullptr) return;
    engine::Transform& base = *skater->Model_base_transform();
    const Vec3 scale = glm::abs(base.Local_scale());
    base.Local_scale(Vec3(mirror ? -scale.x : scale.x, scale.y, scale.z));
    skater->UpdateTrialsLocations();
    if (SceneObject* camera = camera_.Get()) {
      const Vec3 eye = MirrorX(placement_.eye, mirror);
      camera->Transform().Position(eye);
      camera->Transform().Rotation(LookRotation(MirrorX(placement_.target, mirror) - eye));
    }
    if (SceneObject* light = light_.Get()) {
      const Vec3 at = MirrorX(placement_.light, mirror);
      light->Transform().Position(at);
      light->Transform().Rotation(LookRotation(MirrorX(placement_.light_target, mirror) - at));
    }
  }

  // Model: the skin; Anatomy: the overlay alone; Complex: both.
  void SetVisibility(app::VisibilityType visibility) {
    flags_.visibility = visibility;
    app::ModelFigureSkater* skater = skater_.Get();
    if (skater == nullptr) return;
    const bool anatomy = visibility != app::VisibilityType::Model;
    if (app::ModelsControl* models = models_.Get()) models->Show_anatomy(anatomy);
    skater->SetQuality(kViewerQuality, visibility, false);
    if (anatomy) {
      skater->ShowAnatomy();
    } else {
      skater->HideAnatomy();
    }
    // An element's bundle draws with its own materials and has no quality
    // standard to say which renderers the anatomy hides: the skin is switched here.
    if (skater->Current_quality_standard() == nullptr) {
      for (const WeakRef<render::MeshRenderer>& slot : skater->renderers) {
        if (render::MeshRenderer* renderer = slot.Get()) {
          renderer->SetEnabled(visibility != app::VisibilityType::Anatomy);
        }
      }
    }
  }

  // The trails as the player screen switches them: both pairs' visibility in
  // models control, the emitters on or off, then each shown up to the current
  // time or hidden.
  void SetTrails(bool shown) {
    flags_.trails = shown;
    app::ModelFigureSkater* skater = skater_.Get();
    if (skater == nullptr) return;
    if (app::ModelsControl* models = models_.Get()) {
      models->Show_hand_trails(shown);
      models->Show_foot_trails(shown);
    }
    for (app::ModelTrailEmitter* emitter : Emitters()) {
      emitter->SetEnabled(shown);
      if (shown && emitter->Action_show_trail)
        emitter->Action_show_trail(skater->Real_animation_time());
      if (!shown && emitter->Action_hide_trail) emitter->Action_hide_trail();
    }
  }

  void OnUpdate() override {
    app::ModelFigureSkater* skater = skater_.Get();
    if (skater == nullptr) return;
    const Input& input = World().Input();
    if (input.Pressed(Key::Space)) {
      if (skater->Is_playing()) {
        skater->Pause();
      } else {
        skater->Play();
      }
    }
    const int last_step = static_cast<int>(kSpeedSteps.size()) - 1;
    const int step = std::clamp(
        flags_.speed_step + (input.Pressed(Key::Down) ? 1 : 0) - (input.Pressed(Key::Up) ? 1 : 0),
        0, last_step);
    if (step != flags_.speed_step) {
      flags_.speed_step = step;
      skater->SetAnimationSpeed(kSpeedSteps[static_cast<size_t>(step)]);
    }
    const int seek = (input.Pressed(Key::Right) ? 1 : 0) - (input.Pressed(Key::Left) ? 1 : 0);
    if (seek != 0) {
      float target = skater->Normalized_animation_time() + static_cast<float>(seek) * kSeekStep;
      target -= std::floor(target);
      skater->GoToAnimationNormalizedTime(target, skater->Is_playing()
                                                      ? app::ModelAnimationState::Playing
                                                      : app::ModelAnimationState::Paused);
    }
    if (input.Pressed(Key::M)) SetMirror(!Mirrored());
    if (input.Pressed(Key::T)) SetTrails(!flags_.trails);
    if (input.Pressed(Key::V)) {
      switch (flags_.visibility) {
        case app::VisibilityType::Model:
          SetVisibility(app::VisibilityType::Anatomy);
          break;
        case app::VisibilityType::Anatomy:
          SetVisibility(app::VisibilityType::Complex);
          break;
        default:
          SetVisibility(app::VisibilityType::Model);
          break;
      }
    }
  }

  void OnLateUpdate() override {
    ui::Text* status = status_.Get();
    const app::ModelFigureSkater* skater = skater_.Get();
    if (status == nullptr || skater == nullptr) return;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "%s   %.2f s / %.2f s   speed \xc3\x97%.2g   %s   %s spin   trails %s   %s",
                  element_.c_str(), skater->Real_animation_time(), skater->Total_animation_time(),
                  skater->Current_animation_speed(), skater->Is_playing() ? "playing" : "paused",
                  Mirrored() ? "clockwise" : "counterclockwise", flags_.trails ? "on" : "off",
                  VisibilityName(flags_.visibility));
    status->Content(buffer);
  }

 private:
  bool Mirrored() const {
    const app::ModelFigureSkater* skater = skater_.Get();
    return skater != nullptr && skater->Model_base_transform()->Local_scale().x < 0.0f;
  }

  std::vector<app::ModelTrailEmitter*> Emitters() const {
    std::vector<app::ModelTrailEmitter*> emitters;
    if (const app::ModelFigureSkater* skater = skater_.Get()) {
      for (app::ModelTrailEmitter* emitter :
           {skater->Hand_left_trail_emitter(), skater->Hand_right_trail_emitter(),
            skater->Foot_left_trail_emitter(), skater->Foot_right_trail_emitter()}) {
        if (emitter != nullptr) emitters.push_back(emitter);
      }
    }
    return emitters;
  }

  // Recorded trail sections shown now, over all four emitters.
  int ShownSections() const {
    int shown = 0;
    for (app::ModelTrailEmitter* emitter : Emitters()) {
      const auto* human = dynamic_cast<const app::HumanTrailEmitter*>(emitter);
      if (human == nullptr) continue;
      const render::TrailRenderer* trail = human->Trail_renderer();
      if (trail == nullptr || !trail->Object().Active_in_hierarchy()) continue;
      for (const app::TrailSection& section : human->Trail_sections()) {
        const render::TrailStrip* strip = human->StripOf(section);
        if (strip != nullptr && strip->visible) ++shown;
      }
    }
    return shown;
  }

  WeakRef<app::ModelFigureSkater> skater_;
  WeakRef<app::ModelsControl> models_;
  WeakRef<SceneObject> camera_;
  WeakRef<SceneObject> light_;
  ViewerPlacement placement_;
  WeakRef<ui::Text> status_;
  std::string element_;
  ViewerFlags flags_;
  std::vector<host::StateField> fields_;
};

ui::Text* OverlayLine(World& world, SceneObject* canvas, const char* name, float top, float size,
                      Vec4 color) {
  SceneObject* object = world.CreateObject(name, canvas);
  auto* rect = object->AddComponent<ui::RectTransform>();
  rect->Anchor_min(Vec2(0.0f, 1.0f));
  rect->Anchor_max(Vec2(1.0f, 1.0f));
  rect->Pivot(Vec2(0.0f, 1.0f));
  rect->Size_delta(Vec2(-32.0f, size * 1.6f));
  rect->Anchored_position(Vec2(16.0f, -top));
  auto* text = object->AddComponent<ui::Text>();
  text->Font_size(size);
  text->Color(color);
  text->Alignment(ui::TextAnchor::Middle_left);
  text->Raycast_target(false);
  return text;
}

// The camera and light placement that frame the jump itself (take-off to
// landing and a little either side), told by the feet leaving the ice; the
// approach and the exit may leave the picture. The skater stays where the
// application puts it (base at the origin) and the camera comes to it.
ViewerPlacement FrameSkater(host::Host& host, animation::Animator& animator) {
  const ClipSamples samples = SampleClip(animator);
  if (samples.Sample_count() == 0) return {};
  const animation::Skeleton& skeleton = *animator.Bound_skeleton();
  int hips = skeleton.FindJoint("Hips");
  if (hips < 0) hips = 0;
  std::vector<int> feet;
  for (const char* name : {"Ankle_L", "Ankle_R", "Toe_L", "Toe_R"}) {
    if (const int j = skeleton.FindJoint(name); j >= 0) feet.push_back(j);
  }
  if (feet.empty()) {
    for (int j = 0; j < skeleton.Joint_count(); ++j) feet.push_back(j);
  }
  std::vector<float> foot_heights;
  for (int i = 0; i < samples.Sample_count(); ++i) {
    float lowest = std::numeric_limits<float>::max();
    for (const int j : feet) lowest = std::min(lowest, samples.At(i, j).y);
    foot_heights.push_back(lowest);
  }
  const SampleWindow window = FindJumpWindow(
      foot_heights, kLiftOff, static_cast<int>(kFramedSecondsAround * kSamplesPerSecond));
  std::vector<Vec3> hips_path;
  for (int i = window.first; i <= window.last; ++i) hips_path.push_back(samples.At(i, hips));
  const std::span<const Vec3> body_points(
      samples.positions.data() + static_cast<size_t>(window.first * samples.joint_count),
      static_cast<size_t>((window.last - window.first + 1) * samples.joint_count));
  const IVec2 size = host.Framebuffer_size();
  JumpFramingInput input;
  input.hips_path = hips_path;
  input.body_points = body_points;
  input.vertical_fov_degrees = kCameraFov;
  input.elevation_degrees = kCameraElevation;
  input.aspect =
      size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 16.0f / 9.0f;
  const JumpFraming framing = FrameJump(input);

  // The framing turns and moves the skater; the viewer moves the camera the
  // other way instead.
  const Quat unturn = AngleAxis(-framing.yaw_degrees, axis::kUp);
  const auto to_world = [&](Vec3 framed) { return unturn * (framed - framing.offset); };
  ViewerPlacement placement;
  placement.eye = to_world(framing.eye);
  placement.target = to_world(framing.target);
  const Vec3 extent = framing.bounds_max - framing.bounds_min;
  const float light_height = 6.0f + 0.5f * extent.x;
  placement.light = to_world(Vec3(0.0f, light_height, framing.eye.z * 0.8f));
  placement.light_target = to_world(Vec3(0.0f, 0.8f, 0.0f));
  return placement;
}

// What the bundle's skater configuration made, or null when it made no skater.
app::ModelFigureSkater* MakeSkater(World& world, const bundle::Template& source, bool trails) {
  world.CreateObject("Settings")
      ->AddComponent<app::SettingsControl>(ViewerSettings())
      ->Graphics_quality(kViewerQuality);
  auto* properties = world.CreateObject("Assets Properties")->AddComponent<app::AssetsProperties>();
  // The trails in side colours, as a user picks them: the left side green, the right orange.
  for (const app::BodyPart part : {app::BodyPart::LWrist, app::BodyPart::LAnkle}) {
    properties->SetTrailColor(part, kLeftTrailColorIndex);
  }
  for (const app::BodyPart part : {app::BodyPart::RWrist, app::BodyPart::RAnkle}) {
    properties->SetTrailColor(part, kRightTrailColorIndex);
  }
  world.CreateObject("Assets Manager")->AddComponent<app::AssetsManager>();
  auto* models = world.CreateObject("Models Control")->AddComponent<app::ModelsControl>();
  models->Show_hand_trails(trails);
  models->Show_foot_trails(trails);
  models->Show_anatomy(false);
  models->model_extras_handler = app::SkaterExtrasHandler(source);
  SceneObject* object = models->InstantiateModel(&source);
  // The handler reads the template, which goes with the bundle file.
  models->model_extras_handler = nullptr;
  return object != nullptr ? object->GetComponent<app::ModelFigureSkater>() : nullptr;
}

// False when the bundle makes no playable skater.
bool BuildScene(World& world, host::Host& host, const bundle::Template& source, ViewerStart start) {
  render::Renderer& renderer = host.Renderer();
  if (auto* system = world.Instances().Get<render::RenderSystem>()) {
    system->Settings().ambient_color = Vec3(0.48f, 0.51f, 0.57f);
  }
  SceneObject* resources_object = world.CreateObject("Viewer Resources");
  auto* resources = resources_object->AddComponent<ViewerResources>(renderer);

  // The ice: a plane to see, a slab the skates touch and the trails' drawing surface.
  render::SamplerOptions grid_sampler;
  grid_sampler.repeat = true;
  grid_sampler.mipmaps = true;
  auto ice_material =
      MakeMaterial("Lit", Vec4(kIceColor[0], kIceColor[1], kIceColor[2], 1.0f), 0.35f);
  ice_material->Main_texture(
      resources->AddTexture(kGridCellPixels, kGridCellPixels, GridCellPixels(), grid_sampler));
  ice_material->Main_texture_scale_offset(Vec4(kIceSize, kIceSize, 0.0f, 0.0f));
  SceneObject* ice = world.CreateObject("Ice");
  auto* ice_renderer = ice->AddComponent<render::MeshRenderer>(
      resources->AddMesh(render::MakePlane(kIceSize)), std::move(ice_material));
  ice_renderer->Cast_shadows(false);
  auto* ice_collider = ice->AddComponent<physics::BoxCollider>();
  ice_collider->Size(Vec3(kIceSize, 0.1f, kIceSize));
  ice_collider->Center(Vec3(0.0f, -0.05f, 0.0f));
  SceneObject* surface = world.CreateObject("Drawing Surface", ice);
  surface->Transform().Local_position(Vec3(0.0f, kDrawingSurfaceHeight, 0.0f));
  ice->AddComponent<IceEnvironment>(ice_collider->Weak<physics::Collider>(), surface->Weak());

  app::ModelFigureSkater* skater = MakeSkater(world, source, start.trails);
  if (skater == nullptr || skater->Animator() == nullptr ||
      skater->Animator()->Bound_skeleton() == nullptr || skater->Total_animation_time() <= 0.0f) {
    return false;
  }
  const std::string element =
      !skater->animation_trigger_name.empty() ? skater->animation_trigger_name : source.name;
  const ViewerPlacement placement = FrameSkater(host, *skater->Animator());

  SceneObject* camera_object = world.CreateObject("Camera");
  auto* camera = camera_object->AddComponent<render::Camera>();
  camera->Field_of_view(kCameraFov);
  camera->Near_clip_plane(0.1f);
  camera->Far_clip_plane(120.0f);
  camera->Clear_mode(render::ClearMode::Solid_color);
  camera->Background_color(Vec4(kSkyColor[0], kSkyColor[1], kSkyColor[2], 1.0f));
  // The anatomy is drawn by its own camera over the scene.
  if (const auto* settings = app::SettingsControl::Instance(world)) {
    const int anatomy_layer = settings->Anatomy_layer_ID();
    if (anatomy_layer >= 0 && anatomy_layer < 32)
      camera->Culling_mask(camera->Culling_mask() & ~(1u << anatomy_layer));
  }
  app::BuildAnatomyCamera(world, *camera);

  SceneObject* light_object = world.CreateObject("Spot Light");
  auto* light = light_object->AddComponent<render::Light>();
  light->Type(render::LightType::Spot);
  light->Color(Vec3(1.0f, 0.97f, 0.92f));
  light->Intensity(0.8f);
  const float light_height = placement.light.y;
  light->Range(3.0f * light_height);
  const float reach =
      std::max(3.0f, 2.0f * (light_height - 6.0f));  // the framed width, from the height
  light->Spot_angle(
      std::min(130.0f, 2.0f * glm::degrees(std::atan2(0.9f * reach + 3.0f, light_height))));
  light->Shadows(true);

  // The overlay: element, time, speed and state, and the keys.
  SceneObject* systems = world.CreateObject("UI Systems");
  systems->AddComponent<ui::UiSystem>()->SetRenderer(&renderer);
  SceneObject* canvas = world.CreateObject("Overlay Canvas");
  canvas->AddComponent<ui::Canvas>()->Sorting_order(0);
  // A narrow window takes smaller text, so that each line stays on one row.
  const float text_scale =
      std::clamp(static_cast<float>(host.Framebuffer_size().x) / 960.0f, 0.5f, 1.0f);
  ui::Text* status = OverlayLine(world, canvas, "Status", 12.0f * text_scale, 18.0f * text_scale,
                                 Vec4(0.95f, 0.97f, 1.0f, 1.0f));
  ui::Text* keys = OverlayLine(world, canvas, "Keys", 42.0f * text_scale, 13.0f * text_scale,
                               Vec4(0.70f, 0.76f, 0.84f, 1.0f));
  keys->Content(
      "Space play/pause   Up/Down speed   Left/Right seek   M mirror   V model/anatomy/complex   T "
      "trails");

  ViewerFlags flags;
  flags.trails = start.trails;
  auto* control = world.CreateObject("Viewer Control")
                      ->AddComponent<ViewerControl>(
                          host, skater->Weak<app::ModelFigureSkater>(),
                          app::ModelsControl::Instance(world)->Weak<app::ModelsControl>(),
                          camera_object->Weak(), light_object->Weak(), placement,
                          status->Weak<ui::Text>(), element, flags);
  control->SetMirror(start.mirror);
  switch (start.visibility) {
    case ViewerVisibility::Model:
      control->SetVisibility(app::VisibilityType::Model);
      break;
    case ViewerVisibility::Anatomy:
      control->SetVisibility(app::VisibilityType::Anatomy);
      break;
    case ViewerVisibility::Complex:
      control->SetVisibility(app::VisibilityType::Complex);
      break;
  }

  // Start pose: playing from the start, or paused at the given moment.
  if (start.seek.has_value()) {
    skater->GoToAnimationNormalizedTime(*start.seek, app::ModelAnimationState::Paused);
  } else {
    skater->GoToAnimationNormalizedTime(0.0f, app::ModelAnimationState::Paused);
    skater->Play();
  }
  return true;
}

}  // namespace

std::string CheckViewerBundle(const bundle::BundleFile& file) {
  return app::CheckSkaterBundle(file);
}

bool BuildModelViewer(host::Host& host, std::shared_ptr<bundle::BundleFile> file, ViewerStart start,
                      std::string* error) {
  if (file == nullptr || !CheckViewerBundle(*file).empty()) {
    if (error != nullptr) *error = file == nullptr ? "no bundle" : CheckViewerBundle(*file);
    return false;
  }
  World& world = host.Running_world();
  auto built_flag = std::make_shared<bool>(false);
  // The host owns the world, so it outlives every level the builder makes.
  world.RegisterLevel(std::string(kModelViewerLevel), [&host, file, start, built_flag](World& w) {
    bool& built = *built_flag;
    if (!file->Is_loaded()) return;
    built = BuildScene(w, host, *file->Default_template(), start);
    // The instance holds what it draws; the file's share goes back before the
    // renderer does.
    file->Unload();
  });
  if (!world.LoadLevelNow(kModelViewerLevel)) {
    if (error != nullptr) *error = "the model viewer level could not be loaded";
    return false;
  }
  if (!*built_flag) {
    if (error != nullptr) *error = "the bundle's skater model cannot be made from it";
    return false;
  }
  return true;
}

host::LevelSetup ModelViewerSetup(std::shared_ptr<bundle::BundleFile> file, ViewerStart start) {
  return [file = std::move(file), start](host::Host& host, std::string* error) {
    return BuildModelViewer(host, file, start, error);
  };
}

}  // namespace velmora::engine::samples
