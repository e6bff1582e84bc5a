#pragma once

// The undo framework of the drawing mode: a changeable element keeps its whole
// visible condition in one state record; a change is recorded as two full
// snapshots of that record, before and after.

#include <memory>
#include <string_view>

#include "engine/core/math.h"

namespace orvant::velmora::modules::commands {

using ::velmora::engine::Vec3;

// What is happening to an element; in a recorded final snapshot, the kind of change.
enum class ChangingProcess {
  Default = 0,
  Created = 1,
  Selected = 2,
  Position = 3,
  Geometry = 4,
  Content = 5,
  Color = 6,
  Outline = 7,
  Deleted = 8,
};

std::string_view ChangingProcessName(ChangingProcess process);

// The common part of every element state. Derived records add their own fields
// and copy them in GetValuesFrom when the source is of their class (or derived).
class ChangingState {
 public:
  ChangingState() = default;
  virtual ~ChangingState() = default;

  // Copies the common fields, then every field of this record's class that the
  // source also has. Never shares a list or a string with the source.
  virtual void GetValuesFrom(const ChangingState& source);
  // Whether `other` holds the same values, the process aside (what the element
  // shows and where it is); records of different classes never do.
  virtual bool SameValues(const ChangingState& other) const;
  // A new record of this record's class with its defaults.
  virtual std::unique_ptr<ChangingState> CreateEmpty() const;
  // A new record of this record's class holding its values.
  std::unique_ptr<ChangingState> CreateCopy() const { return CreateCopy(*this); }
  // A new record of this record's class with the values of `source` copied in.
  std::unique_ptr<ChangingState> CreateCopy(const ChangingState& source) const;

  bool activity = true;  // present on the plane
  ChangingProcess process = ChangingProcess::Default;
  Vec3 position{0.0f};         // world position of the element
  float virtual_scale = 1.0f;  // line-width factor

  ChangingState(const ChangingState&) = delete;
  ChangingState& operator=(const ChangingState&) = delete;
};

// Something whose changes can be undone. Its object may be inactive (deleted
// elements stay alive, hidden, so that undo can bring them back).
class ChangingElement {
 public:
  ChangingElement() = default;
  virtual ~ChangingElement() = default;
  ChangingElement(const ChangingElement&) = delete;
  ChangingElement& operator=(const ChangingElement&) = delete;

  virtual const commands::ChangingState& State() const = 0;
  virtual commands::ChangingState& State() = 0;
  virtual std::string_view Element_name() const = 0;

  bool Object_active() const { return object_active_; }

  virtual void Delete() { object_active_ = false; }
  virtual void Restore() { object_active_ = true; }
  // The object's activity follows the state's.
  virtual void UpdateElement() { object_active_ = State().activity; }
  virtual void InitializeElement(const ChangingState& new_state, ChangingProcess final_process);

 protected:
  void Object_active(bool active) { object_active_ = active; }

 private:
  bool object_active_ = true;
};

}  // namespace orvant::velmora::modules::commands
