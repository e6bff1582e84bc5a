#pragma once

// QualityLevels: the renderer's named quality levels ("Low", "Medium", "High"), each a
// set of render settings that are costly to change (the shadow map is reallocated).
// Making a level current copies its settings into the World's render system.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine {
class World;
}

namespace orvant::velmora {

struct QualityLevel {
  std::string Name;
  bool Shadows = true;
  // Texels a side of the shadow map.
  int Shadow_map_size = 1024;
};

class QualityLevels {
 public:
  QualityLevels() = default;
  explicit QualityLevels(std::vector<QualityLevel> levels) : levels_(std::move(levels)) {}

  const std::vector<QualityLevel>& Levels() const { return levels_; }
  // nullopt until a level has been made current.
  std::optional<std::size_t> Current_index() const { return current_; }
  const QualityLevel* Current() const { return current_ ? &levels_[*current_] : nullptr; }

  // Makes the first level named `name` current and, when `world` has a render system,
  // applies its settings there. False (and no change) when no level has that name.
  bool SetCurrentByName(std::string_view name, ::velmora::engine::World* world);

 private:
  std::vector<QualityLevel> levels_;
  std::optional<std::size_t> current_;
};

}  // namespace orvant::velmora
