#pragma once

// ModelTrailEmitter: a body part's trail as its model drives it. The model
// (model.h) creates one emitter per anatomy joint, hangs it on the joint's bone,
// makes its trail holder, and then only calls the two display callbacks: every
// frame after animation Action_show_trail with the animation time in seconds (the
// trail is drawn up to that time), and Action_hide_trail when a looping animation
// starts over. Another component may take the callbacks over to draw the trail
// its own way. Whether the component is enabled is the trail's on/off switch: the
// model skips disabled emitters.
//
// The recorded ribbons themselves (sections, line renderers, colours, materials,
// recording) belong to the concrete body-part emitter deriving from this.

#include <functional>

#include "core/enumerations.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/weak_ref.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class AnatomyJoint;
class Model;

class ModelTrailEmitter : public engine::Component {
 public:
  // Configured on the emitter's template.
  BodyPart body_part = BodyPart::Body;

  // Display callbacks, installed by the owner before the trail is initialised.
  std::function<void(float real_animation_time)> Action_show_trail;
  std::function<void()> Action_hide_trail;

  BodyPart Body_part() const { return body_part; }

  Model* Parent_model() const;
  void Parent_model(Model* model);
  // The point the trail is emitted from; the emitter's own transform unless set.
  engine::Transform* Emitter_transform() const;
  void Emitter_transform(engine::Transform* transform);
  AnatomyJoint* Anatomy_joint() const;
  void Anatomy_joint(AnatomyJoint* joint);
  // The object holding the trail's ribbons, made by CreateTrailHolder; null before.
  engine::Transform* Trail_holder_transform() const;
  void Trail_holder_transform(engine::Transform* transform);

  // Makes the trail holder under `parent_transform` for `model` and `part`, and
  // remembers it as Trail_holder_transform.
  virtual void CreateTrailHolder(engine::Transform& parent_transform, Model& model,
                                 BodyPart part) = 0;
  // Builds the recorded trail under the holder, then shows all of it when
  // `is_visible`, else hides it (through the callbacks).
  virtual void InitializeTrail(bool is_visible) = 0;
  // Re-places the recorded trail relative to where the model's base now stands.
  virtual void UpdateTrailLocation() = 0;
  // Display of the recorded trail: the sections laid down before
  // `real_animation_time` seconds (every section for a negative time).
  virtual void ShowTrailWithArray(float real_animation_time) = 0;
  virtual void HideTrailWithArray() = 0;

 private:
  engine::WeakRef<Model> parent_model;
  engine::WeakRef<engine::SceneObject> emitter_object;
  engine::WeakRef<AnatomyJoint> anatomy_joint;
  engine::WeakRef<engine::SceneObject> trail_holder;
};

}  // namespace orvant::velmora
