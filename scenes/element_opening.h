#pragma once

// Opening what the command line names: a skater bundle, whose skater becomes the
// current model (mirrored for the chosen spin, at the current quality and
// visibility, with its bound collider), or an element of the catalogue; the
// player starts on it as the main menu starts it, and leaving it comes back to
// the menu.

#include <memory>
#include <string>

#include "engine/bundle/bundle_file.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace orvant::velmora::scenes {

namespace engine = ::velmora::engine;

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

// Added to the main level when an element was named on the command line
// (`--element Man-Lutz-3`): before the level's first frame it chooses the element
// in the catalogue as the main menu does and opens it (downloading its archive
// with progress when it is not on the device); the player starts on its model.
class ElementChoiceOpening : public engine::Component {
 public:
  explicit ElementChoiceOpening(std::string key) : key_(std::move(key)) {}
  void OnStart() override;

 private:
  std::string key_;
};

// Shows `message` in the level's information dialog (one button that closes it).
void ShowOpeningFailure(engine::World& world, const std::string& message);

}  // namespace orvant::velmora::scenes
