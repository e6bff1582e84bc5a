#include "samples/model_viewer/model_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "samples/model_viewer/jump_framing.h"

namespace velmora::engine::samples {
namespace {

// Clip samples a second for the framing and the trails.
constexpr float kSamplesPerSecond = 60.0f;
// Side of the ice plane and of one grid cell, metres.
constexpr float kIceSize = 80.0f;
constexpr int kGridCellPixels = 64;
constexpr float kCameraFov = 30.0f;
constexpr float kJointRadius = 0.035f;
// Metres the lowest foot must rise above the ice to count as flight.
constexpr float kLiftOff = 0.04f;
// Seconds framed before the take-off and after the landing.
constexpr float kFramedSecondsAround = 0.3f;

const Vec4 kLeftColor(0.25f, 0.62f, 1.0f, 1.0f);
const Vec4 kRightColor(1.0f, 0.50f, 0.18f, 1.0f);
const Vec4 kCentreColor(0.96f, 0.96f, 0.90f, 1.0f);

enum class Side { Left, Right, Centre };

Side SideOf(std::string_view joint_name) {
  if (joint_name.ends_with("_L")) return Side::Left;
  if (joint_name.ends_with("_R")) return Side::Right;
  return Side::Centre;
}

// Colours name the skater's own sides: a mirrored skater's left is the
// original's right, so the sides swap with the mirror.
Vec4 SideColor(Side side, bool mirrored) {
  if (mirrored && side != Side::Centre) side = side == Side::Left ? Side::Right : Side::Left;
  switch (side) {
    case Side::Left: return kLeftColor;
    case Side::Right: return kRightColor;
    case Side::Centre: break;
  }
  return kCentreColor;
}

// Meshes and textures made for the viewer, given back to the renderer with the level.
class ViewerResources : public Component {
 public:
  // The host's renderer outlives its world and so this component.
  explicit ViewerResources(render::Renderer& renderer) : renderer_(renderer) {}
  render::MeshId AddMesh(const render::MeshData& data) {
    const render::MeshId id = renderer_.CreateMesh(data);
    meshes_.push_back(id);
    return id;
  }
  render::TextureId AddTexture(int width, int height, const std::vector<render::Rgba8>& pixels,
                               const render::SamplerOptions& sampler) {
    const render::TextureId id =
        renderer_.CreateTexture(width, height, render::TextureFormat::Rgba8, pixels.data(), sampler);
    textures_.push_back(id);
    return id;
  }
  void OnDestroyed() override {
    for (const render::MeshId id : meshes_) renderer_.DestroyMesh(id);
    for (const render::TextureId id : textures_) renderer_.DestroyTexture(id);
    meshes_.clear();
    textures_.clear();
  }

 private:
  render::Renderer& renderer_;
  std::vector<render::MeshId> meshes_;
  std::vector<render::TextureId> textures_;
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

// Joint positions of the clip in the skater root's space, one row a sample time.
struct ClipSamples {
  float step_seconds = 0.0f;  // between rows
  int joint_count = 0;
  std::vector<Vec3> positions;  // row-major: sample * joint_count + joint
  Vec3 At(int sample, int joint) const {
    return positions[static_cast<size_t>(sample * joint_count + joint)];
  }
  int Sample_count() const { return joint_count == 0 ? 0 : static_cast<int>(positions.size()) / joint_count; }
};

ClipSamples SampleClip(animation::Animator& animator, SceneObject& root) {
  ClipSamples samples;
  const float length = animator.Length();
  const int count = std::max(2, static_cast<int>(std::ceil(length * kSamplesPerSecond)) + 1);
  samples.step_seconds = length / static_cast<float>(count - 1);
  const std::span<const WeakRef<SceneObject>> bones = animator.Bones();
  samples.joint_count = static_cast<int>(bones.size());
  samples.positions.reserve(static_cast<size_t>(count) * bones.size());
  for (int i = 0; i < count; ++i) {
    animator.Sample(static_cast<float>(i) / static_cast<float>(count - 1));
    for (const WeakRef<SceneObject>& bone : bones) {
      const SceneObject* object = bone.Get();
      samples.positions.push_back(object != nullptr
                                      ? root.Transform().InverseTransformPoint(object->Transform().Position())
                                      : Vec3(0.0f));
    }
  }
  return samples;
}

// Normalized time of the animator's current state within its pass, in [0, 1].
float WrappedNormalized(const animation::Animator& animator) {
  const float length = animator.Length();
  if (length <= 0.0f) return 0.0f;
  return std::clamp(animator.Clip_time() / length, 0.0f, 1.0f);
}

struct ViewerFlags {
  bool playing = true;
  int speed_step = 0;
  bool mirror = false;
  bool trails = true;
  bool anatomy = false;
};

// A fading ribbon behind one joint, from the recorded clip samples up to the
// animator's current clip time. On a child of the skater root, in its space.
class JointTrail : public Component {
 public:
  JointTrail(std::shared_ptr<const ClipSamples> samples, int joint, WeakRef<SceneObject> bone, Side side,
             std::shared_ptr<const ViewerFlags> flags)
      : samples_(std::move(samples)), joint_(joint), bone_(std::move(bone)), side_(side),
        flags_(std::move(flags)) {}

  void OnLateUpdate() override {
    auto* line = Object().GetComponent<render::LineRenderer>();
    auto* animator = Object().GetComponentInParent<animation::Animator>();
    if (line == nullptr || animator == nullptr) return;
    const float now = animator->Clip_time();
    const int last = samples_->step_seconds > 0.0f
                         ? std::min(static_cast<int>(now / samples_->step_seconds), samples_->Sample_count() - 1)
                         : 0;
    const int first = std::max(0, last - static_cast<int>(kTrailSeconds / std::max(samples_->step_seconds, 1e-3f)));
    points_.clear();
    for (int i = first; i <= last; ++i) points_.push_back(samples_->At(i, joint_));
    if (const SceneObject* bone = bone_.Get()) {
      points_.push_back(Transform().InverseTransformPoint(bone->Transform().Position()));
    }
    const bool show = flags_->trails && points_.size() >= 2;
    line->SetEnabled(show);
    if (!show) return;
    const size_t n = points_.size();
    const Vec4 color = SideColor(side_, flags_->mirror);
    colors_.resize(n);
    widths_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const float fresh = static_cast<float>(i) / static_cast<float>(n - 1);  // 0 at the tail, 1 at the joint
      colors_[i] = Vec4(color.r, color.g, color.b, fresh * fresh * 0.9f);
      widths_[i] = glm::mix(0.01f, 0.05f, fresh);
    }
    line->Positions(points_);
    line->Colors(colors_);
    line->Widths(widths_);
  }

 private:
  std::shared_ptr<const ClipSamples> samples_;
  int joint_;
  WeakRef<SceneObject> bone_;
  Side side_;
  std::shared_ptr<const ViewerFlags> flags_;
  std::vector<Vec3> points_;
  std::vector<Vec4> colors_;
  std::vector<float> widths_;
};

// Body lines between the joints of one chain, in world space, after animation.
class BodyLine : public Component {
 public:
  BodyLine(std::vector<WeakRef<SceneObject>> joints, Side start, Side end, std::shared_ptr<const ViewerFlags> flags)
      : joints_(std::move(joints)), start_(start), end_(end), flags_(std::move(flags)) {}
  void OnLateUpdate() override {
    auto* line = Object().GetComponent<render::LineRenderer>();
    if (line == nullptr) return;
    points_.clear();
    for (const WeakRef<SceneObject>& joint : joints_) {
      if (const SceneObject* object = joint.Get()) points_.push_back(object->Transform().Position());
    }
    line->SetEnabled(flags_->anatomy && points_.size() >= 2);
    line->Positions(points_);
    line->Start_color(SideColor(start_, flags_->mirror));
    line->End_color(SideColor(end_, flags_->mirror));
  }

 private:
  std::vector<WeakRef<SceneObject>> joints_;
  Side start_;
  Side end_;
  std::shared_ptr<const ViewerFlags> flags_;
  std::vector<Vec3> points_;
};

// Colours a joint sphere by the side it stands for.
class JointColor : public Component {
 public:
  JointColor(Side side, std::shared_ptr<const ViewerFlags> flags) : side_(side), flags_(std::move(flags)) {}
  void OnLateUpdate() override {
    if (auto* renderer = Object().GetComponent<render::MeshRenderer>(); renderer && renderer->Material()) {
      renderer->Material()->Color(SideColor(side_, flags_->mirror));
    }
  }

 private:
  Side side_;
  std::shared_ptr<const ViewerFlags> flags_;
};

// Keys, the speed and pause state, the mirror, the visibility and the overlay
// text. On the skater root, next to its Animator.
class ViewerControl : public Component {
 public:
  ViewerControl(host::Host& host, std::shared_ptr<ViewerFlags> flags, WeakRef<SceneObject> mirror,
                std::vector<WeakRef<Component>> skin, std::vector<WeakRef<SceneObject>> anatomy,
                WeakRef<ui::Text> status, std::string element)
      : flags_(std::move(flags)), mirror_(std::move(mirror)), skin_(std::move(skin)),
        anatomy_(std::move(anatomy)), status_(std::move(status)), element_(std::move(element)) {
    host::StateRegistry& state = host.State();
    fields_.push_back(state.AddStateField("viewer.element", [this] { return host::JsonString(element_); }));
    fields_.push_back(state.AddStateField("viewer.normalized_time", [this] {
      const auto* animator = Object().GetComponent<animation::Animator>();
      return host::JsonNumber(animator != nullptr ? WrappedNormalized(*animator) : 0.0);
    }));
    fields_.push_back(state.AddStateField("viewer.playing", [this] { return host::JsonBool(flags_->playing); }));
    fields_.push_back(state.AddStateField(
        "viewer.speed", [this] { return host::JsonNumber(kSpeedSteps[static_cast<size_t>(flags_->speed_step)]); }));
    fields_.push_back(state.AddStateField("viewer.mirror", [this] { return host::JsonBool(flags_->mirror); }));
    fields_.push_back(state.AddStateField("viewer.trails", [this] { return host::JsonBool(flags_->trails); }));
    fields_.push_back(state.AddStateField(
        "viewer.visibility", [this] { return host::JsonString(flags_->anatomy ? "anatomy" : "skin"); }));
  }

  void Apply() {
    auto* animator = Object().GetComponent<animation::Animator>();
    if (animator != nullptr) {
      animator->Speed(flags_->playing ? kSpeedSteps[static_cast<size_t>(flags_->speed_step)] : 0.0f);
    }
    if (SceneObject* mirror = mirror_.Get()) {
      mirror->Transform().Local_scale(Vec3(flags_->mirror ? -1.0f : 1.0f, 1.0f, 1.0f));
    }
    for (const WeakRef<Component>& part : skin_) {
      if (Component* c = part.Get()) c->SetEnabled(!flags_->anatomy);
    }
    for (const WeakRef<SceneObject>& sphere : anatomy_) {
      if (SceneObject* object = sphere.Get()) object->SetActive(flags_->anatomy);
    }
  }

  void OnUpdate() override {
    const Input& input = World().Input();
    auto* animator = Object().GetComponent<animation::Animator>();
    if (input.Pressed(Key::Space)) flags_->playing = !flags_->playing;
    const int last_step = static_cast<int>(kSpeedSteps.size()) - 1;
    if (input.Pressed(Key::Up)) flags_->speed_step = std::max(0, flags_->speed_step - 1);
    if (input.Pressed(Key::Down)) flags_->speed_step = std::min(last_step, flags_->speed_step + 1);
    if (input.Pressed(Key::M)) flags_->mirror = !flags_->mirror;
    if (input.Pressed(Key::V)) flags_->anatomy = !flags_->anatomy;
    if (input.Pressed(Key::T)) flags_->trails = !flags_->trails;
    const int seek = (input.Pressed(Key::Right) ? 1 : 0) - (input.Pressed(Key::Left) ? 1 : 0);
    if (seek != 0 && animator != nullptr && animator->Current_state() != nullptr) {
      float target = WrappedNormalized(*animator) + static_cast<float>(seek) * kSeekStep;
      target -= std::floor(target);
      animator->Play(animator->Current_state()->name, target);
    }
    Apply();
  }

  void OnLateUpdate() override {
    ui::Text* status = status_.Get();
    const auto* animator = Object().GetComponent<animation::Animator>();
    if (status == nullptr || animator == nullptr) return;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "%s   %.2f s / %.2f s   speed \xc3\x97%.2g   %s   %s spin   trails %s   %s", element_.c_str(),
                  animator->Clip_time(), animator->Length(),
                  kSpeedSteps[static_cast<size_t>(flags_->speed_step)], flags_->playing ? "playing" : "paused",
                  flags_->mirror ? "clockwise" : "counterclockwise", flags_->trails ? "on" : "off",
                  flags_->anatomy ? "anatomy" : "skin");
    status->Content(buffer);
  }

 private:
  std::shared_ptr<ViewerFlags> flags_;
  WeakRef<SceneObject> mirror_;
  std::vector<WeakRef<Component>> skin_;
  std::vector<WeakRef<SceneObject>> anatomy_;
  WeakRef<ui::Text> status_;
  std::string element_;
  std::vector<host::StateField> fields_;
};

ui::Text* OverlayLine(World& world, SceneObject* canvas, const char* name, float top, float size, Vec4 color) {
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

// False when the instance has no playable clip (its Animator refused every state).
bool BuildScene(World& world, host::Host& host, const bundle::Template& source, ViewerStart start) {
  render::Renderer& renderer = host.Renderer();
  if (auto* system = world.Instances().Get<render::RenderSystem>()) {
    system->Settings().ambient_color = Vec3(0.48f, 0.51f, 0.57f);
  }
  SceneObject* resources_object = world.CreateObject("Viewer Resources");
  auto* resources = resources_object->AddComponent<ViewerResources>(renderer);

  // The skater: Mirror (at the origin, the camera's plane) > Stage (framing) > root.
  SceneObject* mirror = world.CreateObject("Mirror");
  SceneObject* stage = world.CreateObject("Stage", mirror);
  SceneObject* root = bundle::Instantiate(source, world, stage, renderer);
  auto* animator = root->GetComponent<animation::Animator>();
  if (animator == nullptr || animator->State_count() == 0 || animator->Bound_skeleton() == nullptr) return false;
  const std::string element = animator->State(0).name;
  animator->Rebind();
  animator->Play(0, 0.0f);
  auto samples = std::make_shared<ClipSamples>(SampleClip(*animator, *root));
  const animation::Skeleton& skeleton = *animator->Bound_skeleton();

  // Frame the jump itself (take-off to landing and a little either side), told
  // by the feet leaving the ice; the approach and the exit may leave the picture.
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
  for (int i = 0; i < samples->Sample_count(); ++i) {
    float lowest = std::numeric_limits<float>::max();
    for (const int j : feet) lowest = std::min(lowest, samples->At(i, j).y);
    foot_heights.push_back(lowest);
  }
  const SampleWindow window =
      FindJumpWindow(foot_heights, kLiftOff, static_cast<int>(kFramedSecondsAround * kSamplesPerSecond));
  std::vector<Vec3> hips_path;
  for (int i = window.first; i <= window.last; ++i) hips_path.push_back(samples->At(i, hips));
  const std::span<const Vec3> body_points(
      samples->positions.data() + static_cast<size_t>(window.first * samples->joint_count),
      static_cast<size_t>((window.last - window.first + 1) * samples->joint_count));
  const IVec2 size = host.Framebuffer_size();
  JumpFramingInput framing_input;
  framing_input.hips_path = hips_path;
  framing_input.body_points = body_points;
  framing_input.vertical_fov_degrees = kCameraFov;
  framing_input.aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 16.0f / 9.0f;
  const JumpFraming framing = FrameJump(framing_input);
  stage->Transform().Local_rotation(AngleAxis(framing.yaw_degrees, axis::kUp));
  stage->Transform().Local_position(framing.offset);

  // Start pose: playing from the start, or paused at the given moment.
  auto flags = std::make_shared<ViewerFlags>();
  flags->mirror = start.mirror;
  flags->trails = start.trails;
  flags->playing = !start.seek.has_value();
  animator->Play(0, start.seek.value_or(0.0f));

  SceneObject* camera_object = world.CreateObject("Camera");
  auto* camera = camera_object->AddComponent<render::Camera>();
  camera->Field_of_view(kCameraFov);
  camera->Near_clip_plane(0.1f);
  camera->Far_clip_plane(120.0f);
  camera->Clear_mode(render::ClearMode::Solid_color);
  camera->Background_color(Vec4(kSkyColor[0], kSkyColor[1], kSkyColor[2], 1.0f));
  camera_object->Transform().Position(framing.eye);
  camera_object->Transform().Rotation(LookRotation(framing.target - framing.eye));

  // The light stays in the mirror plane too, so a mirrored skater is lit as the mirror image.
  const Vec3 extent = framing.bounds_max - framing.bounds_min;
  SceneObject* light_object = world.CreateObject("Spot Light");
  auto* light = light_object->AddComponent<render::Light>();
  light->Type(render::LightType::Spot);
  light->Color(Vec3(1.0f, 0.97f, 0.92f));
  light->Intensity(0.8f);
  const float light_height = 6.0f + 0.5f * extent.x;
  const Vec3 light_position(0.0f, light_height, framing.eye.z * 0.8f);
  light->Range(3.0f * light_height);
  light->Spot_angle(std::min(130.0f, 2.0f * glm::degrees(std::atan2(0.9f * extent.x + 3.0f, light_height))));
  light->Shadows(true);
  light_object->Transform().Position(light_position);
  light_object->Transform().Rotation(LookRotation(Vec3(0.0f, 0.8f, 0.0f) - light_position));

  render::SamplerOptions grid_sampler;
  grid_sampler.repeat = true;
  grid_sampler.mipmaps = true;
  auto ice_material = MakeMaterial("Lit", Vec4(kIceColor[0], kIceColor[1], kIceColor[2], 1.0f), 0.35f);
  ice_material->Main_texture(resources->AddTexture(kGridCellPixels, kGridCellPixels, GridCellPixels(), grid_sampler));
  ice_material->Main_texture_scale_offset(Vec4(kIceSize, kIceSize, 0.0f, 0.0f));
  SceneObject* ice = world.CreateObject("Ice");
  auto* ice_renderer = ice->AddComponent<render::MeshRenderer>(resources->AddMesh(render::MakePlane(kIceSize)),
                                                                std::move(ice_material));
  ice_renderer->Cast_shadows(false);

  // What V hides: the bundle's own renderers, collected before the overlay adds its own.
  std::vector<WeakRef<Component>> skin;
  for (auto* r : root->GetComponentsInChildren<render::SkinnedMeshRenderer>(true)) skin.push_back(r->Weak<Component>());
  for (auto* r : root->GetComponentsInChildren<render::MeshRenderer>(true)) skin.push_back(r->Weak<Component>());

  // Anatomy: a sphere on every joint, lines along the body's chains.
  const std::span<const WeakRef<SceneObject>> bones = animator->Bones();
  const render::MeshId sphere_mesh = resources->AddMesh(render::MakeSphere(kJointRadius, 12, 8));
  std::vector<WeakRef<SceneObject>> anatomy;
  for (int j = 0; j < skeleton.Joint_count(); ++j) {
    SceneObject* bone = bones[static_cast<size_t>(j)].Get();
    if (bone == nullptr || bone == root) continue;
    SceneObject* sphere = world.CreateObject("Joint " + skeleton.Joint_name(j), bone);
    auto* sphere_renderer = sphere->AddComponent<render::MeshRenderer>(
        sphere_mesh, MakeMaterial("Lit", SideColor(SideOf(skeleton.Joint_name(j)), false), 0.3f));
    sphere_renderer->Cast_shadows(false);
    sphere->AddComponent<JointColor>(SideOf(skeleton.Joint_name(j)), flags);
    sphere->SetActive(false);
    anatomy.push_back(sphere->Weak());
  }
  static constexpr std::array<std::array<const char*, 5>, 5> kChains = {{
      {"Hips", "Spine", "Chest", "Neck", "Head"},
      {"Chest", "Shoulder_L", "Elbow_L", "Wrist_L", "Hand_L"},
      {"Chest", "Shoulder_R", "Elbow_R", "Wrist_R", "Hand_R"},
      {"Hips", "Hip_L", "Knee_L", "Ankle_L", "Toe_L"},
      {"Hips", "Hip_R", "Knee_R", "Ankle_R", "Toe_R"},
  }};
  for (const auto& chain : kChains) {
    std::vector<WeakRef<SceneObject>> joints;
    for (const char* name : chain) {
      const int j = skeleton.FindJoint(name);
      if (j >= 0 && bones[static_cast<size_t>(j)].Get() != nullptr) joints.push_back(bones[static_cast<size_t>(j)]);
    }
    if (joints.size() < 2) continue;  // a skeleton without this chain draws no line for it
    SceneObject* line_object = world.CreateObject(std::string("Body Line ") + chain[1]);
    auto* line = line_object->AddComponent<render::LineRenderer>();
    line->Use_world_space(true);
    line->Alignment(render::LineAlignment::View);
    line->Start_width(0.02f);
    line->End_width(0.02f);
    line_object->AddComponent<BodyLine>(std::move(joints), SideOf(chain[1]), SideOf(chain[4]), flags);
  }

  // Trails behind both wrists and both ankles; a skeleton without one skips it.
  for (const char* name : {"Wrist_L", "Wrist_R", "Ankle_L", "Ankle_R"}) {
    const int j = skeleton.FindJoint(name);
    if (j < 0) continue;
    SceneObject* trail = world.CreateObject(std::string("Trail ") + name, root);
    auto* line = trail->AddComponent<render::LineRenderer>();
    line->Use_world_space(false);
    line->Alignment(render::LineAlignment::View);
    trail->AddComponent<JointTrail>(samples, j, bones[static_cast<size_t>(j)], SideOf(name), flags);
  }

  // The overlay: element, time, speed and state, and the keys.
  SceneObject* systems = world.CreateObject("UI Systems");
  systems->AddComponent<ui::UiSystem>()->SetRenderer(&renderer);
  SceneObject* canvas = world.CreateObject("Overlay Canvas");
  canvas->AddComponent<ui::Canvas>()->Sorting_order(0);
  ui::Text* status = OverlayLine(world, canvas, "Status", 12.0f, 18.0f, Vec4(0.95f, 0.97f, 1.0f, 1.0f));
  ui::Text* keys = OverlayLine(world, canvas, "Keys", 42.0f, 13.0f, Vec4(0.70f, 0.76f, 0.84f, 1.0f));
  keys->Content("Space play/pause   Up/Down speed   Left/Right seek   M mirror   V skin/anatomy   T trails");

  auto* control = root->AddComponent<ViewerControl>(host, flags, mirror->Weak(), std::move(skin),
                                                    std::move(anatomy), status->Weak<ui::Text>(), element);
  control->Apply();
  return true;
}

}  // namespace

std::string CheckViewerBundle(const bundle::BundleFile& file) {
  const bundle::Template* source = file.Default_template();
  if (source == nullptr) return "the bundle has no scene";
  if (source->clips.empty() || source->skeleton == nullptr) return "the bundle has no animation clip";
  return {};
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
    if (error != nullptr) *error = "the bundle's animation clip cannot be played";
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
