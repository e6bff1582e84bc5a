#pragma once

// AvatarGroup: the catalogue group of one avatar type — its elements, its
// reference model with the quality standards, the template of its idle avatar,
// its colour choices and the trail templates its models take when they bring no
// emitters of their own. The content manager holds the list.
//
// TrailKit: the trail emitter template of one body part, as a factory that makes
// a new emitter in a World (configured as the template says) and the name the
// copy takes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/enumerations.h"
#include "core/model_element.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class World;
}
namespace velmora::engine::bundle {
struct Template;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class HumanTrailEmitter;
class ModelAdaptive;

// Makes a new emitter on an object of its own; null when it cannot.
using TrailEmitterFactory = std::function<HumanTrailEmitter*(engine::World& world)>;

struct TrailKit {
  BodyPart Body_part = BodyPart::Body;
  TrailEmitterFactory Trail_emitter_prefab;
  // The template's name, which each copy takes; empty keeps the factory's name.
  std::string Trail_emitter_name;
};

struct AvatarGroup {
  AvatarType Avatar_type = AvatarType::Dummy;
  // The avatar's reference model, whose quality standards every model of the
  // avatar shares; null until it is loaded.
  engine::WeakRef<ModelAdaptive> Quality_standard;
  // The idle avatar of the avatar screen, owned by the loaded bundle it comes
  // from and valid while that bundle is; null until loaded.
  const engine::bundle::Template* Avatar_prefab = nullptr;
  // Indices into the element properties' avatar and recording colours.
  int32_t Avatar_color_index = 0;
  int32_t Recording_color_index = 0;
  // Name of the stored key of Avatar_color_index; empty: not stored.
  std::string Avatar_color_key;
  std::vector<TrailKit> Model_trails;
  std::vector<ModelElement> Model_elements;

  // Some element of the group comes from a downloadable bundle.
  bool Has_asset_bundle_elements() const {
    for (const ModelElement& element : Model_elements) {
      if (element.Is_asset_bundle) return true;
    }
    return false;
  }
};

}  // namespace orvant::velmora
