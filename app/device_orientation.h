#pragma once

// How the device is held, and the screen orientation it asks for. Phones report
// the device's attitude through DeviceOrientationSensor; on the desktop there is
// no sensor and the device reads as the window's shape.

#include <optional>

#include "engine/core/instance_component.h"
#include "ui/display_screen.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

enum class DeviceOrientation {
  Unknown = 0,
  Portrait = 1,
  Portrait_upside_down = 2,
  Landscape_left = 3,
  Landscape_right = 4,
  Face_up = 5,
  Face_down = 6,
};

// The device's attitude as the platform (or a test) reports it.
class DeviceOrientationSensor : public engine::InstanceComponent<DeviceOrientationSensor> {
 public:
  DeviceOrientation orientation = DeviceOrientation::Unknown;
};

// The sensor's value; without a sensor the screen orientation as a device orientation.
DeviceOrientation CurrentDeviceOrientation(engine::World& world);

// The screen orientation the device's attitude asks for under `target`; nullopt
// when it changes nothing (portrait target with the device face up or down, or a
// target that is neither landscape nor portrait).
std::optional<ScreenOrientation> ScreenOrientationFor(ScreenOrientation target,
                                                      DeviceOrientation device);

// Turns the screen where the World has a DisplayScreen; a desktop window keeps
// the orientation of its shape.
void SetScreenOrientation(engine::World& world, ScreenOrientation orientation);

}  // namespace orvant::velmora
