#pragma once

// Starting the player, as the main menu does once an element's model is made, and
// opening a skater bundle given on the command line: its skater becomes the
// current model (mirrored for the chosen spin, at the current quality and
// visibility, with its bound collider) and the player starts on it.

#include <memory>
#include <string>

#include "engine/bundle/bundle_file.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace orvant::velmora::scenes {

namespace engine = ::velmora::engine;

// The player comes up on the current model: the environment and the player's
// screens are shown, the layout goes from Header to the collapsed window, and the
// animation camera takes the model's starting outlook in Bound mode.
void StartAnimationScene(engine::World& world);

// Added to the main level when a bundle was given: before the level's first frame
// it makes the bundle's skater the current model and starts the player; a bundle
// whose skater cannot be made leaves the level on its Header layout with the
// failure dialog. The file is unloaded once its template is instantiated.
class BundleOpening : public engine::Component {
 public:
  BundleOpening(std::shared_ptr<engine::bundle::BundleFile> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}
  // A bundle that was asked for and could not be read: the dialog says why.
  explicit BundleOpening(std::string failure) : failure_(std::move(failure)) {}
  void OnStart() override;
  // The model was made and the player started.
  bool Opened() const { return opened_; }

 private:
  std::shared_ptr<engine::bundle::BundleFile> file_;
  std::string name_;
  std::string failure_;
  bool opened_ = false;
};

// Shows `message` in the level's information dialog (one button that closes it).
void ShowOpeningFailure(engine::World& world, const std::string& message);

}  // namespace orvant::velmora::scenes
