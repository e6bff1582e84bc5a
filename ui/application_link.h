#pragma once

// What the screens of this layer ask of the application manager above them. The
// manager implements it beside its component base; a screen finds it when it
// needs it (FindLink) and keeps no reference. Without one nothing is told and
// the application counts as working.

#include "core/enumerations.h"
#include "core/find_link.h"

namespace orvant::velmora {

class UiApplicationLink {
 public:
  virtual ~UiApplicationLink() = default;
  // A text field is being edited: the keys typed are text, not commands.
  virtual bool Input_filed_is_active() const = 0;
  virtual void Input_filed_is_active(bool active) = 0;
  virtual ApplicationState Application_state() const = 0;
};

}  // namespace orvant::velmora
