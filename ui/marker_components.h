#pragma once

// Components that carry scene data and have no behaviour of their own: other
// screens read their fields.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {
class Image;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// A plain button.
class CheckButton : public engine::Component {};

class RadioButtonControl : public engine::Component {
 public:
  engine::WeakRef<engine::ui::Image> image_checked;
  engine::WeakRef<engine::ui::Image> image_unchecked;
};

class AlphaRepeater : public engine::Component {
 public:
  engine::WeakRef<engine::ui::Image> child_image;
};

class CheckForObjectActivation : public engine::Component {};

class ParametricControl : public engine::Component {};

// The audio sources of an object, for screens that check what plays.
class CheckForPlayingAudio : public engine::Component {
 public:
  std::vector<engine::WeakRef<engine::Component>> audio_sources;
};

}  // namespace orvant::velmora
