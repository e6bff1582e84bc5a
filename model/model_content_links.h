#pragma once

// What a skater model asks of the content manager and of the element properties
// (their palettes and colour kits). Found like the links of model_links.h: the
// first live component that implements the interface, looked up when needed and
// never kept. Without a participant a model keeps its materials, makes no trail
// emitters of its own, and draws trails and the anatomy in white.

#include <cstdint>

#include "core/enumerations.h"
#include "engine/core/math.h"
#include "model/color_kits.h"

namespace velmora::engine {
class World;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class HumanTrailEmitter;
class ModelAdaptive;

class ModelContentLink {
 public:
  virtual ~ModelContentLink() = default;
  // The standard model of `avatar_type` (it holds the quality standards whose
  // materials every model of that avatar shares); null when there is none.
  virtual const ModelAdaptive* GetModelStandard(AvatarType avatar_type) const = 0;
  // A new emitter for `body_part` copied from the trail kit of `avatar_type`'s
  // group and named like the kit's template; null when the group has no kit for
  // that body part. `option` is the figure skater's option (None for others).
  virtual HumanTrailEmitter* CreateTrailEmitter(engine::World& world, AvatarType avatar_type,
                                                BodyPart body_part, FigureSkatingOption option) = 0;
};

class ModelColorsLink {
 public:
  virtual ~ModelColorsLink() = default;
  // The colour of `body_part`'s trail kit; white when there is no kit.
  virtual engine::Vec4 GetTrailColor(BodyPart body_part) const = 0;
  // The kit of a side; null when there is none.
  virtual const AnatomyColorKit* GetAnatomyColorKit(BodySide body_side) const = 0;
  // The kit of the side `body_part` belongs to; null when the part has no side
  // or the side no kit.
  virtual const AnatomyColorKit* GetAnatomyColorKit(BodyPart body_part) const = 0;
  // The anatomy palette's colour; index 0 for an index outside the palette.
  virtual engine::Vec4 GetAnatomyColor(int32_t color_index) const = 0;
};

}  // namespace orvant::velmora
