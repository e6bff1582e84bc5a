#pragma once

// SoffitesExchangeManager: keeps the placement of every object below its own in the
// stored settings, so a hand-arranged set of objects can be put back later. Save,
// Load and Clear are bound to controls of the level; nothing else calls them.
//
// Each object (inactive ones included, its own object excepted) is stored as nine
// texts under its name followed by "Px", "Py", "Pz" (world position, metres),
// "Rx", "Ry", "Rz" (world Euler angles, degrees) and "Sx", "Sy", "Sz" (local scale).
// Numbers are written with a point as decimal separator; a comma written by an
// older build is read as a point.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/weak_ref.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class SoffitesExchangeManager : public engine::Component {
 public:
  // Writes the nine texts of every object below this one. False without a settings store.
  bool Save();
  // Restores the objects in depth-first order, parents before children. A missing or
  // unreadable number ends it at that object (the ones before keep their restored
  // placement) and gives false.
  bool Load();
  // Deletes the nine keys of every object gathered by the last Save or Load.
  void Clear();

  // This object followed by all its descendants, as gathered by the last Save or Load.
  std::size_t Soffite_count() const { return soffite_transforms_.size(); }

 private:
  void Gather();

  engine::WeakRef<engine::SceneObject> parent_transform_;
  std::vector<engine::WeakRef<engine::SceneObject>> soffite_transforms_;
};

}  // namespace orvant::velmora
