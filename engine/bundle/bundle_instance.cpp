/*
 * Answers with one shared default value when an instance carries no extras.
 */
#include "engine/bundle/bundle_instance.h"

namespace velmora::engine::bundle {

const ExtrasValue& BundleInstance::Scene_extras() const {
  static const ExtrasValue kNone;
  return scene_extras_ ? *scene_extras_ : kNone;
}

}  // namespace velmora::engine::bundle
