#pragma once

// AnatomyJoint: marks a bone of the skeleton as a tracked body part. Trails hang
// their emitters on it and the anatomy overlay draws a sphere at it.
//
// The sphere (AnatomyJointVisualization) is made when the joint is created: a
// copy of the joint template that models control offers (AnatomyJointTemplateLink),
// or, without one, a small lit sphere made here with a trigger sphere collider, on
// the anatomy layer. The sphere starts hidden, like the joint, until Show. A
// joint marked adjusting_only shows its sphere only while the application
// adjusts the anatomy (AnatomyProcessLink says so): then it is out from the
// start; otherwise Show leaves it hidden.

#include <string>
#include <string_view>

#include "core/enumerations.h"
#include "core/graphics_quality.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// Models control's joint sphere template, for the joints to copy.
class AnatomyJointTemplateLink {
 public:
  virtual ~AnatomyJointTemplateLink() = default;
  // The template's name (copies are named after it).
  virtual std::string Anatomy_joint_template_name() const = 0;
  // A copy of the template as the last child of `parent`; null when there is no template.
  virtual engine::SceneObject* InstantiateAnatomyJoint(engine::World& world,
                                                       engine::SceneObject& parent) = 0;
};

// What the application is busy with; Default when nobody answers.
class AnatomyProcessLink {
 public:
  virtual ~AnatomyProcessLink() = default;
  virtual ProcessType Process_type() const = 0;
};

// The sphere at a joint. Its collider, renderer and visible transform are taken
// from its own object when it is created, each only if not set before.
class AnatomyJointVisualization : public engine::Component {
 public:
  engine::WeakRef<engine::physics::Collider> joint_collider;
  engine::WeakRef<engine::render::MeshRenderer> mesh_renderer;
  engine::WeakRef<engine::SceneObject> joint_visible_transform;

  engine::physics::Collider* Joint_collider() const { return joint_collider.Get(); }
  engine::render::MeshRenderer* Mesh_renderer() const { return mesh_renderer.Get(); }
  engine::Transform* Joint_visible_transform() const;

  // Takes the parts left unset from its own object (also before its creation
  // hook, for a sphere made under an object not yet active).
  void TakeOwnParts();

  void OnCreated() override { TakeOwnParts(); }
};

class AnatomyJoint : public engine::Component {
 public:
  // Name of the sphere made in code when models control has no template.
  static constexpr const char* kDefaultSphereName = "Anatomy Joint";

  AnatomyJoint() = default;
  // Configured before the joint's creation hook makes its sphere.
  AnatomyJoint(BodyPart part, bool use_trigger_sphere, bool adjusting_only_sphere)
      : body_part(part), use_trigger(use_trigger_sphere), adjusting_only(adjusting_only_sphere) {}

  // Configured on the template.
  BodyPart body_part = BodyPart::Body;
  bool use_trigger = false;     // the sphere's collider is enabled
  bool adjusting_only = false;  // the sphere is shown only while the anatomy is adjusted
  // Set by the template or made at creation.
  engine::WeakRef<AnatomyJointVisualization> joint_sphere;

  BodyPart Body_part() const { return body_part; }
  void Body_part(BodyPart part) { body_part = part; }
  bool Use_trigger() const { return use_trigger; }
  void Use_trigger(bool use) { use_trigger = use; }
  bool Adjusting_only() const { return adjusting_only; }
  void Adjusting_only(bool adjusting) { adjusting_only = adjusting; }
  bool Is_visible() const { return is_visible; }
  AnatomyJointVisualization* Joint_sphere() const { return joint_sphere.Get(); }

  // The bone: always this component's own transform, also before the joint's
  // creation hook has run (a model at the root is created before its bones).
  engine::Transform* Joint_transform() const { return &Transform(); }

  // Makes the sphere under the joint (see the top of this file).
  void Initialize();
  // Activates the sphere; an adjusting_only joint only with `include_adjusted`.
  void Show(bool include_adjusted = false);
  void Hide();
  // The sphere's local scale becomes (radius, radius, radius).
  void SetSize(float radius);
  // The sphere takes the axis, left or right anatomy material of `kit`; other
  // sides, a missing kit or material change nothing.
  void SetMaterial(const GraphicsQuality* kit, BodySide body_side);

  void OnCreated() override;

 private:
  engine::SceneObject* MakeDefaultSphere();

  bool is_visible = false;
};

// The anatomy material of `side` in `kit`; null for Body, a missing kit or material.
std::shared_ptr<engine::render::Material> AnatomyMaterialFor(const GraphicsQuality* kit,
                                                             BodySide side);

}  // namespace orvant::velmora
