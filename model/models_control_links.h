#pragma once

// What models control asks of the managers and screens around it. Each one that
// takes part implements its interface beside its component base; models control
// finds the first live component that does (inactive objects included) at the
// moment it needs it and keeps no reference. A missing participant is skipped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::engine {
class Transform;
}

namespace orvant::velmora {

class Model;

// The player screen's sliders, driven by the current model's callbacks.
class ModelsPlayerSlidersLink {
 public:
  virtual ~ModelsPlayerSlidersLink() = default;
  // Seconds of the animation the linear slider spans.
  virtual void SetLinearSliderRange(float min_value, float max_value) = 0;
  // Moves the linear slider to the model's time; `force_changes` makes the slider
  // report the change even when its value did not move.
  virtual void UpdateLinearSlider(bool force_changes) = 0;
  virtual bool Has_frames_slider() const = 0;
  virtual void UpdateFramesSlider() = 0;
  // The frames strip is being dragged or still gliding.
  virtual bool Frames_strip_is_moving() const = 0;
};

// The content manager, which owns the models it made and destroys them.
class ModelsContentLink {
 public:
  virtual ~ModelsContentLink() = default;
  // Destroys `model`'s object and forgets what the content kept for it.
  virtual void DestroyModel(Model& model) = 0;
};

// The environment: the ice the marked areas lie on.
class ModelsEnvironmentLink {
 public:
  virtual ~ModelsEnvironmentLink() = default;
  // The ice collider's placement; null when the environment has none.
  virtual engine::Transform* Ice_collider_transform() const = 0;
};

// One colour index stored under a key whose name the level configures.
struct StoredColorChoice {
  // Empty: the choice has no key and is not stored.
  std::string key_name;
  int32_t color_index = 0;
};

// The avatar groups of the content manager, each with its avatar colour.
class ModelsAvatarColorsLink {
 public:
  virtual ~ModelsAvatarColorsLink() = default;
  // One a group, in group order.
  virtual std::vector<StoredColorChoice> Avatar_color_choices() const = 0;
  // `group` indexes Avatar_color_choices().
  virtual void Avatar_color_index(std::size_t group, int32_t color_index) = 0;
};

// The element properties' colour kits of the trails and of the anatomy overlay.
class ModelsColorKitsLink {
 public:
  virtual ~ModelsColorKitsLink() = default;
  // One a kit, in kit order.
  virtual std::vector<StoredColorChoice> Trail_color_choices() const = 0;
  virtual void Trail_color_index(std::size_t kit, int32_t color_index) = 0;
  virtual std::vector<StoredColorChoice> Anatomy_color_choices() const = 0;
  virtual void Anatomy_color_index(std::size_t kit, int32_t color_index) = 0;
};

}  // namespace orvant::velmora
