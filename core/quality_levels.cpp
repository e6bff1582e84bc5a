/*
 * Looks a level up by exact name, remembers it by index and copies its two shadow settings into
 * the render system.
 */
#include "core/quality_levels.h"

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

bool QualityLevels::SetCurrentByName(std::string_view name, engine::World* world) {
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    if (levels_[i].Name != name) continue;
    // Set before the world is looked at, so the choice holds without one.
    current_ = i;
    if (world) {
      if (auto* render = world->Instances().Get<engine::render::RenderSystem>()) {
        render->Settings().shadows.enabled = levels_[i].Shadows;
        render->Settings().shadows.map_size = levels_[i].Shadow_map_size;
      }
    }
    return true;
  }
  return false;
}

}  // namespace orvant::velmora
