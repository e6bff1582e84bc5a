/*
 * Reads how the device is held and turns that into a screen orientation for a wanted target. The
 * sensor component is preferred, with the screen's own orientation as the fallback.
 */
#include "app/device_orientation.h"

namespace orvant::velmora {

DeviceOrientation CurrentDeviceOrientation(engine::World& world) {
  if (DeviceOrientationSensor* sensor = DeviceOrientationSensor::Instance(world)) {
    return sensor->orientation;
  }
  // The cast goes by number, so both enumerations must number their orientations alike.
  return static_cast<DeviceOrientation>(static_cast<int>(CurrentScreenOrientation(world)));
}

std::optional<ScreenOrientation> ScreenOrientationFor(ScreenOrientation target,
                                                      DeviceOrientation device) {
  if (IsLandscape(target)) {
    // A landscape target always gets an answer: other than these two, all attitudes, Unknown
    // included, give Landscape_left.
    if (device == DeviceOrientation::Landscape_right || device == DeviceOrientation::Face_down) {
      return ScreenOrientation::Landscape_right;
    }
    return ScreenOrientation::Landscape_left;
  }
  if (target == ScreenOrientation::Portrait || target == ScreenOrientation::Portrait_upside_down) {
    if (device == DeviceOrientation::Portrait) return ScreenOrientation::Portrait;
    if (device == DeviceOrientation::Face_up || device == DeviceOrientation::Face_down)
      return std::nullopt;
    return ScreenOrientation::Portrait_upside_down;
  }
  return std::nullopt;
}

void SetScreenOrientation(engine::World& world, ScreenOrientation orientation) {
  if (DisplayScreen* screen = DisplayScreen::Instance(world)) screen->Orientation(orientation);
}

}  // namespace orvant::velmora
