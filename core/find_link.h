#pragma once

// How a layer reaches the component above it that implements one of its link
// interfaces: the first live component, inactive ones included, that takes part as
// `Link`; null when none does. Nothing keeps the result across frames.

#include "engine/core/world.h"

namespace orvant::velmora {

template <class Link>
Link* FindLink(::velmora::engine::World& world) {
  return world.FindObjectOfType<Link>(true);
}

}  // namespace orvant::velmora
