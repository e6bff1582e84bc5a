#include "camera/animation_camera_builder.h"

#include "camera/animation_camera_control.h"
#include "core/settings_control.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "model/anatomy_camera_control.h"

namespace orvant::velmora {

namespace {

constexpr float kNearClipPlane = 0.05f;  // metres: the camera may come close to the skater
constexpr float kFarClipPlane = 200.0f;  // metres: the far end of the rink with room
const engine::Vec4 kSkyColor{0.62f, 0.78f, 0.93f, 1.0f};

// Bound distance of every preset, metres: at the starting 35 degrees a whole
// skater with raised arms and the travel of a jump fits the view, portrait or
// landscape, while still filling about half its height. One distance for all
// keeps the orbit's radius (taken when the mode is set) the preset's own.
constexpr float kBoundDistance = 5.0f;
constexpr OutlookMode kPresets[] = {
    OutlookMode::Left,        OutlookMode::Random,     OutlookMode::Right,
    OutlookMode::Top,         OutlookMode::Front,      OutlookMode::Back,
    OutlookMode::Bottom,      OutlookMode::Left_front, OutlookMode::Left_back,
    OutlookMode::Right_front, OutlookMode::Right_back,
};

}  // namespace

std::vector<OutlookFeature> DefaultOutlookFeatures() {
  std::vector<OutlookFeature> features;
  for (const OutlookMode mode : kPresets) {
    OutlookFeature feature;
    feature.Outlook_mode = mode;
    feature.Target_collider_radius = 0.5f;
    feature.Target_collider_height = 2.0f;
    feature.Camera_collider_radius = 0.01f;
    feature.Camera_bound_distance = kBoundDistance;
    feature.Lerp_change_time = 2.0f;
    features.push_back(feature);
  }
  return features;
}

void ConfigureAnimationCamera(AnimationCameraControl& control) {
  control.outlook_features = DefaultOutlookFeatures();
  // Per-frame follow factors over the change time (0..1 of it): after a change the
  // camera eases in from a loose follow to a firm one; reducing eases it back out.
  control.rotation_damping_gain_curve = engine::Curve::EaseInOut(0.0f, 0.02f, 1.0f, 0.3f);
  control.movement_damping_gain_curve = engine::Curve::EaseInOut(0.0f, 0.02f, 1.0f, 0.3f);
  control.rotation_damping_reducing_curve = engine::Curve::EaseInOut(0.0f, 0.3f, 1.0f, 0.05f);
  control.movement_damping_reducing_curve = engine::Curve::EaseInOut(0.0f, 0.3f, 1.0f, 0.05f);
  // Pans scale with the view's width: one at the starting 35 degrees.
  control.movement_to_fov_damping_curve = engine::Curve::Linear(7.0f, 0.2f, 77.0f, 2.2f);
  control.Smooth_rotation_finish(true);
  control.Smooth_movement_finish(true);
  control.Smooth_zoom_finish(true);
}

AnimationCameraControl* BuildAnimationCamera(engine::World& world, CameraSceneSources sources,
                                             engine::SceneObject* parent) {
  engine::SceneObject* object = world.CreateObject("Animation Camera", parent);
  // Built inactive so that the control is created with its content in place.
  object->SetActive(false);
  if (const SettingsControl* settings = SettingsControl::Instance(world)) {
    const int camera_layer = settings->Camera_layer_ID();
    if (camera_layer >= 0 && camera_layer < 32) object->Layer(camera_layer);
  }
  object->Transform().Position(engine::Vec3(0.0f, 1.6f, -6.0f));
  object->Transform().LookAt(engine::Vec3(0.0f, 1.0f, 0.0f));

  auto* camera = object->AddComponent<engine::render::Camera>();
  camera->Field_of_view(35.0f);
  camera->Near_clip_plane(kNearClipPlane);
  camera->Far_clip_plane(kFarClipPlane);
  camera->Clear_mode(engine::render::ClearMode::Sky);
  camera->Background_color(kSkyColor);

  auto* control = object->AddComponent<AnimationCameraControl>();
  control->camera_component = camera;
  ConfigureAnimationCamera(*control);
  control->scene_sources = std::move(sources);
  control->SetEnabled(false);
  object->SetActive(true);
  return control;
}

}  // namespace orvant::velmora
