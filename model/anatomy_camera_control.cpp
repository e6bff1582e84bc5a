/*
 * Keeps a second camera in step with the main one so that one layer can be drawn over the finished
 * picture. BuildAnatomyCamera copies the clip planes, viewport and target once and hands both
 * cameras to the component. The field of view is copied on enabling and again in a late update
 * when it differs. The culling mask is applied only on enabling, so a later change to it waits for
 * the next enable.
 */
#include "model/anatomy_camera_control.h"

#include "core/settings_control.h"
#include "core/settings_layers.h"
#include "engine/core/world.h"

namespace orvant::velmora {

void AnatomyCameraControl::OnCreated() {
  if (!anatomy_camera) anatomy_camera = Object().GetComponent<engine::render::Camera>();
}

void AnatomyCameraControl::OnEnabled() {
  engine::render::Camera* camera = anatomy_camera.Get();
  if (!camera) return;
  camera->SetEnabled(true);
  if (engine::render::Camera* main = main_camera.Get()) {
    camera->Field_of_view(main->Field_of_view());
  }
  camera->Culling_mask(culling_mask);
}

void AnatomyCameraControl::OnDisabled() {
  if (engine::render::Camera* camera = anatomy_camera.Get()) camera->SetEnabled(false);
}

void AnatomyCameraControl::OnLateUpdate() { FollowFieldOfView(); }

void AnatomyCameraControl::FollowFieldOfView() {
  engine::render::Camera* camera = anatomy_camera.Get();
  engine::render::Camera* main = main_camera.Get();
  if (camera && main && camera->Field_of_view() != main->Field_of_view()) {
    camera->Field_of_view(main->Field_of_view());
  }
}

AnatomyCameraControl* BuildAnatomyCamera(engine::World& world,
                                         engine::render::Camera& main_camera) {
  engine::SceneObject* object =
      world.CreateObject(AnatomyCameraControl::kObjectName, &main_camera.Object());
  object->Transform().Local_position(engine::Vec3(0.0f));
  object->Transform().Local_rotation(engine::IdentityQuat());
  auto* camera = object->AddComponent<engine::render::Camera>();
  camera->Clear_mode(engine::render::ClearMode::Depth_only);
  camera->Depth(main_camera.Depth() + 1.0f);
  camera->Near_clip_plane(main_camera.Near_clip_plane());
  camera->Far_clip_plane(main_camera.Far_clip_plane());
  camera->Viewport_rect(main_camera.Viewport_rect());
  camera->Target_texture(main_camera.Target_texture());
  camera->SetEnabled(false);

  const SettingsControl* settings = SettingsControl::Instance(world);
  const int layer =
      settings ? settings->Anatomy_layer_ID() : SettingsLayers::NameToLayer("Anatomy");
  // The camera is already on the object here, so OnCreated can find it even before anatomy_camera
  // is assigned below.
  auto* control = object->AddComponent<AnatomyCameraControl>();
  control->main_camera = &main_camera;
  control->anatomy_camera = camera;
  // The range check guards the shift, because shifting a 32-bit value by a negative count or by 32
  // or more is undefined. Layer 5 gives 1u << 5 = 32, and a layer out of range gives 0, which
  // selects no layer.
  control->culling_mask = layer >= 0 && layer < 32 ? (1u << layer) : 0u;
  control->SetEnabled(false);
  return control;
}

}  // namespace orvant::velmora
