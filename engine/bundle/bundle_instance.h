#pragma once

// BundleInstance: on the root object of every instantiated template: which
// template it came from and the scene's extras (the element's own configuration).

#include <memory>
#include <string>

#include "engine/bundle/extras_value.h"
#include "engine/core/component.h"

namespace velmora::engine::bundle {

class BundleInstance : public Component {
 public:
  BundleInstance(std::string template_name, std::shared_ptr<const ExtrasValue> scene_extras)
      : template_name_(std::move(template_name)), scene_extras_(std::move(scene_extras)) {}

  const std::string& Template_name() const { return template_name_; }
  // Null value when the scene had no extras.
  const ExtrasValue& Scene_extras() const;

 private:
  std::string template_name_;
  std::shared_ptr<const ExtrasValue> scene_extras_;  // null when none
};

}  // namespace velmora::engine::bundle
