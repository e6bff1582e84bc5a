#pragma once

// BundleNodeExtras: the glTF extras of the node an object was instantiated from,
// for application components to read their configuration. Shared with the
// template (read-only), so instances cost no copy.

#include <memory>

#include "engine/bundle/extras_value.h"
#include "engine/core/component.h"

namespace velmora::engine::bundle {

class BundleNodeExtras : public Component {
 public:
  explicit BundleNodeExtras(std::shared_ptr<const ExtrasValue> extras)
      : extras_(std::move(extras)) {}
  const ExtrasValue& Extras() const { return *extras_; }

 private:
  std::shared_ptr<const ExtrasValue> extras_;  // never null
};

}  // namespace velmora::engine::bundle
