#pragma once

// What the animation camera asks of the recording camera control beside it: while
// the recording camera is enabled it owns the view and the animation camera skips
// its frames. Without a recording camera the animation camera runs.

#include "core/find_link.h"

namespace orvant::velmora {

class CameraRecordingLink {
 public:
  virtual ~CameraRecordingLink() = default;
  virtual bool Recording_camera_is_enabled() const = 0;
};

}  // namespace orvant::velmora
