#pragma once

// QualityStandard: for one graphics quality, which materials each renderer of a
// scenery part or of a skater model uses (its specific renderers). A skater
// model carries one ModelQualityStandard per quality; the adaptive model
// (model_adaptive.h) picks the one of the settings' quality.

#include <vector>

#include "core/enumerations.h"
#include "engine/core/component.h"
#include "ui/offset_kit.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class QualityStandard : public engine::Component {
 public:
  GraphicsQualityLevel graphics_quality = GraphicsQualityLevel::Auto;
  std::vector<SpecificRenderer> specific_renderers;

  GraphicsQualityLevel Graphics_quality() const { return graphics_quality; }
  void Graphics_quality(GraphicsQualityLevel quality) { graphics_quality = quality; }
  const std::vector<SpecificRenderer>& Specific_renderers() const { return specific_renderers; }
};

// The quality standard placed on skater models; it adds nothing to its base.
class ModelQualityStandard : public QualityStandard {};

}  // namespace orvant::velmora
