/*
 * Links an emitter to its model, joint, emission point and holder through weak references;
 * transforms are kept as their scene objects and looked up on each read.
 */
#include "model/model_trail_emitter.h"

#include "model/anatomy_joint.h"
#include "model/model.h"

namespace orvant::velmora {

Model* ModelTrailEmitter::Parent_model() const { return parent_model.Get(); }

void ModelTrailEmitter::Parent_model(Model* model) { parent_model = model; }

// Never null: falls back to this component's own transform when no object is set or it is gone.
engine::Transform* ModelTrailEmitter::Emitter_transform() const {
  engine::SceneObject* object = emitter_object.Get();
  return object ? &object->Transform() : &Transform();
}

void ModelTrailEmitter::Emitter_transform(engine::Transform* transform) {
  emitter_object = transform ? &transform->Object() : nullptr;
}

AnatomyJoint* ModelTrailEmitter::Anatomy_joint() const { return anatomy_joint.Get(); }

void ModelTrailEmitter::Anatomy_joint(AnatomyJoint* joint) { anatomy_joint = joint; }

// Has no such fallback, so callers must check for null.
engine::Transform* ModelTrailEmitter::Trail_holder_transform() const {
  engine::SceneObject* object = trail_holder.Get();
  return object ? &object->Transform() : nullptr;
}

void ModelTrailEmitter::Trail_holder_transform(engine::Transform* transform) {
  trail_holder = transform ? &transform->Object() : nullptr;
}

}  // namespace orvant::velmora
