/*
 * Makes and drives the sphere that stands for a joint. OnCreated calls Initialize unless a sphere
 * was set beforehand. Initialize copies the linked template or falls back to MakeDefaultSphere,
 * then names the sphere, centres it on the joint and stores its visualization in joint_sphere.
 * Show, Hide, SetSize and SetMaterial reach the sphere through that weak reference and skip it
 * when it is empty.
 */
#include "model/anatomy_joint.h"

#include <memory>
#include <string_view>

#include "core/settings_control.h"
#include "core/settings_layers.h"
#include "engine/bundle/bundle_mesh.h"
#include "engine/core/world.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_system.h"

namespace orvant::velmora {

namespace {

// The sphere made in code is one unit across, so its scale is the drawn diameter.
constexpr float kDefaultSphereRadius = 0.5f;

int AnatomyLayer(engine::World& world) {
  if (const SettingsControl* settings = SettingsControl::Instance(world)) {
    return settings->Anatomy_layer_ID();
  }
  return SettingsLayers::NameToLayer("Anatomy");
}

// Key of the default spheres' mesh among the renderer's shared meshes: one for
// every sphere drawn by that renderer, made when the first is and given back
// with the last.
constexpr std::string_view kSphereMeshKey = "Anatomy Joint Sphere";

}  // namespace

std::shared_ptr<engine::render::Material> AnatomyMaterialFor(const GraphicsQuality* kit,
                                                             BodySide side) {
  if (!kit) return nullptr;
  switch (side) {
    case BodySide::Central_axle:
      return kit->Anatomy_axle_material;
    case BodySide::Left_side:
      return kit->Anatomy_side_left_material;
    case BodySide::Right_side:
      return kit->Anatomy_side_right_material;
    default:
      return nullptr;
  }
}

// --- AnatomyJointVisualization ---

engine::Transform* AnatomyJointVisualization::Joint_visible_transform() const {
  engine::SceneObject* object = joint_visible_transform.Get();
  return object ? &object->Transform() : nullptr;
}

void AnatomyJointVisualization::TakeOwnParts() {
  if (!joint_collider) joint_collider = Object().GetComponent<engine::physics::Collider>();
  if (!mesh_renderer) mesh_renderer = Object().GetComponent<engine::render::MeshRenderer>();
  if (!joint_visible_transform) joint_visible_transform = &Object();
}

// --- AnatomyJoint ---

void AnatomyJoint::OnCreated() {
  is_visible = false;
  if (!joint_sphere) Initialize();
}

engine::SceneObject* AnatomyJoint::MakeDefaultSphere() {
  engine::SceneObject* sphere = World().CreateObject(kDefaultSphereName, &Object());
  auto* renderer = sphere->AddComponent<engine::render::MeshRenderer>();
  // Without a render system the sphere gets no mesh, but it still gets its material and collider,
  // so the rest of Initialize works the same.
  if (auto* render_system = World().Instances().Get<engine::render::RenderSystem>()) {
    engine::bundle::SharedMesh mesh = render_system->Shared_meshes().Get(
        kSphereMeshKey, [] { return engine::render::MakeSphere(kDefaultSphereRadius, 12, 8); });
    // The renderer takes the mesh before the next line moves the shared handle away. The owner
    // component then keeps this sphere's share of the mesh.
    renderer->Mesh(mesh->Get());
    sphere->AddComponent<engine::bundle::BundleMeshOwner>(std::move(mesh));
  }
  renderer->Material(engine::render::Material::Create("Lit").material);
  renderer->Cast_shadows(false);
  renderer->Receive_shadows(false);
  auto* collider = sphere->AddComponent<engine::physics::SphereCollider>();
  collider->Radius(kDefaultSphereRadius);
  return sphere;
}

void AnatomyJoint::Initialize() {
  engine::SceneObject* sphere = nullptr;
  std::string template_name = kDefaultSphereName;
  if (auto* link = World().FindObjectOfType<AnatomyJointTemplateLink>(true)) {
    sphere = link->InstantiateAnatomyJoint(World(), Object());
    // The template's name is used only when a copy was really made. A link that returns null
    // leaves the default name, so a bone called Head then gets "Anatomy Joint For Head".
    if (sphere) template_name = link->Anatomy_joint_template_name();
  }
  if (!sphere) sphere = MakeDefaultSphere();

  sphere->Name(template_name + " For " + Object().Name());
  const int layer = AnatomyLayer(World());
  // A layer outside 0 to 31 is not applied, and the sphere keeps the layer it was made with.
  if (layer >= 0 && layer < 32) sphere->Layer(layer);
  sphere->Transform().Local_position(engine::Vec3(0.0f));

  AnatomyJointVisualization* visualization = sphere->GetComponent<AnatomyJointVisualization>();
  if (!visualization) visualization = sphere->AddComponent<AnatomyJointVisualization>();
  // Called directly because the collider is read just below, and the visualization's own creation
  // hook may not have run yet.
  visualization->TakeOwnParts();
  joint_sphere = visualization;

  if (engine::physics::Collider* collider = visualization->Joint_collider()) {
    collider->Is_trigger(true);
    collider->SetEnabled(use_trigger);
  }

  // The sphere starts hidden, as the joint is (Show brings it out), so that a
  // joint outside every anatomy part does not stand in the scene for good; an
  // adjusting-only sphere is out while the anatomy is being adjusted.
  bool shown = false;
  if (adjusting_only) {
    const AnatomyProcessLink* process = World().FindObjectOfType<AnatomyProcessLink>(true);
    shown = process && process->Process_type() == ProcessType::Adjusting;
  }
  // Only the object's active state is set here. is_visible is left alone, so an adjusting-only
  // sphere can be out while Is_visible() still returns false.
  sphere->SetActive(shown);
}

void AnatomyJoint::Show(bool include_adjusted) {
  // Returns before is_visible changes, so a refused Show leaves both the flag and the sphere as
  // they were.
  if (adjusting_only && !include_adjusted) return;
  is_visible = true;
  if (AnatomyJointVisualization* sphere = joint_sphere.Get()) sphere->Object().SetActive(true);
}

// Unlike Show, this makes no exception for adjusting-only joints. Their sphere goes too, and a
// plain Show() does not bring it back.
void AnatomyJoint::Hide() {
  is_visible = false;
  if (AnatomyJointVisualization* sphere = joint_sphere.Get()) sphere->Object().SetActive(false);
}

void AnatomyJoint::SetSize(float radius) {
  if (AnatomyJointVisualization* sphere = joint_sphere.Get()) {
    // For the default sphere, SetSize(0.2f) gives a drawn radius of 0.5 × 0.2 = 0.1 when the
    // parents are unscaled. The collider has the same base radius as the mesh.
    sphere->Transform().Local_scale(engine::Vec3(radius));
  }
}

void AnatomyJoint::SetMaterial(const GraphicsQuality* kit, BodySide body_side) {
  std::shared_ptr<engine::render::Material> material = AnatomyMaterialFor(kit, body_side);
  // A null material must not reach the renderer, so the sphere keeps the one it has.
  if (!material) return;
  AnatomyJointVisualization* sphere = joint_sphere.Get();
  engine::render::MeshRenderer* renderer = sphere ? sphere->Mesh_renderer() : nullptr;
  if (renderer) renderer->Material(std::move(material));
}

}  // namespace orvant::velmora
