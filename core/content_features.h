#pragma once

// ContentFeatures: a saved placement of a piece of screen content, so that the
// tutorial can move the content and put it back.

#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/rect_transform.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct ContentFeatures {
  engine::WeakRef<engine::ui::RectTransform> Content_rect_transform;
  engine::Vec3 Content_position{0.0f};
  engine::Vec3 Content_scale{0.0f};
};

}  // namespace orvant::velmora
