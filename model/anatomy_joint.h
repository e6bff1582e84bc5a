#pragma once

// AnatomyJoint: marks a bone of the skeleton as a tracked body part. Trails hang
// their emitters on it and the anatomy overlay draws a sphere at it.
//
// This holds what the animated model needs of a joint: its body part and its
// bone. The overlay's sphere (its template, trigger, visibility and size) is not
// built here yet: Is_visible stays false until the overlay exists.

#include "core/enumerations.h"
#include "engine/core/component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class AnatomyJoint : public engine::Component {
 public:
  // Configured on the template.
  BodyPart body_part = BodyPart::Body;
  bool use_trigger = false;     // the sphere's collider is enabled
  bool adjusting_only = false;  // the sphere is shown only while the anatomy is adjusted

  BodyPart Body_part() const { return body_part; }
  void Body_part(BodyPart part) { body_part = part; }
  bool Use_trigger() const { return use_trigger; }
  void Use_trigger(bool use) { use_trigger = use; }
  bool Adjusting_only() const { return adjusting_only; }
  void Adjusting_only(bool adjusting) { adjusting_only = adjusting; }
  bool Is_visible() const { return is_visible; }

  // The bone: always this component's own transform, also before the joint's
  // creation hook has run (a model at the root is created before its bones).
  engine::Transform* Joint_transform() const { return &Transform(); }

  void OnCreated() override { is_visible = false; }

 private:
  bool is_visible = false;
};

}  // namespace orvant::velmora
