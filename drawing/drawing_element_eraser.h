#pragma once

// The eraser: a round cursor that lives while the finger is down and hides
// every curve section it passes over. It checks for overlap where it lands and
// along each move (so a tap erases, and a fast stroke skips nothing), and keeps
// each touched element's snapshot from before its first contact, so that the
// release can record one command per touched element.

#include <memory>
#include <span>
#include <vector>

#include "drawing/drawing_element.h"

namespace orvant::velmora::modules::drawing {

struct ErasingElementState {
  DrawingElement* Drawing_element = nullptr;
  std::unique_ptr<commands::ChangingState> Initial_state;
};

class DrawingElementEraser : public DrawingElement {
 public:
  DrawingElementEraser(DrawingBoard& board, std::string name);

  const commands::ChangingState& State() const override { return *state_; }
  commands::ChangingState& State() override { return *state_; }

  void ActivateElement(Vec3 position) override;
  void ChangePosition(Vec3 position) override;
  void ChangeShape(Vec3 position) override { ChangePosition(position); }

  std::span<const ErasingElementState> Touched_element_states() const { return touched_; }
  // Hands the touched elements over (the eraser keeps none).
  std::vector<ErasingElementState> TakeTouchedElementStates() { return std::move(touched_); }
  float Radius() const { return Tuning().eraser_radius; }

 protected:
  std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const override;
  void CollectSelectionColliders(std::vector<SelectionCollider>& /*out*/) const override {}

 private:
  // Touches every erasing collider within reach of the path from `from` to `to`.
  void EraseAlong(Vec3 from, Vec3 to);

  std::unique_ptr<commands::ChangingState> state_;
  std::vector<ErasingElementState> touched_;
  bool activated_ = false;
};

}  // namespace orvant::velmora::modules::drawing
