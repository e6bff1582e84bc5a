/*
 * Gives state records their copying, comparing and cloning, built on virtual calls so that derived
 * records can extend each step. A clone starts as an empty record and is then filled from a
 * source.
 */
#include "drawing/changing_state.h"

#include <typeinfo>

namespace orvant::velmora::modules::commands {

std::string_view ChangingProcessName(ChangingProcess process) {
  switch (process) {
    case ChangingProcess::Default:
      return "Default";
    case ChangingProcess::Created:
      return "Created";
    case ChangingProcess::Selected:
      return "Selected";
    case ChangingProcess::Position:
      return "Position";
    case ChangingProcess::Geometry:
      return "Geometry";
    case ChangingProcess::Content:
      return "Content";
    case ChangingProcess::Color:
      return "Color";
    case ChangingProcess::Outline:
      return "Outline";
    case ChangingProcess::Deleted:
      return "Deleted";
  }
  // Reached only by a value outside the enumeration.
  return "Default";
}

void ChangingState::GetValuesFrom(const ChangingState& source) {
  activity = source.activity;
  process = source.process;
  position = source.position;
  virtual_scale = source.virtual_scale;
}

bool ChangingState::SameValues(const ChangingState& other) const {
  // The dynamic classes are compared, so a base record and a derived one differ even when their
  // common fields match.
  return typeid(*this) == typeid(other) && activity == other.activity &&
         position == other.position && virtual_scale == other.virtual_scale;
}

std::unique_ptr<ChangingState> ChangingState::CreateEmpty() const {
  return std::make_unique<ChangingState>();
}

std::unique_ptr<ChangingState> ChangingState::CreateCopy(const ChangingState& source) const {
  // Both calls are virtual. A derived record that does not override CreateEmpty would be cloned as
  // its base, without its own fields.
  std::unique_ptr<ChangingState> copy = CreateEmpty();
  copy->GetValuesFrom(source);
  return copy;
}

void ChangingElement::InitializeElement(const ChangingState& /*new_state*/,
                                        ChangingProcess final_process) {
  // Only the process is set; an element that must take over the values has to override this.
  State().process = final_process;
}

}  // namespace orvant::velmora::modules::commands
