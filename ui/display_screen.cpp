/*
 * Answers which orientation and safe area to lay out for. A value set on DisplayScreen wins until
 * it is cleared; otherwise both are derived from the window size at each call, so a resize shows
 * at once. The free functions give the same answers in a World that has no DisplayScreen.
 */
#include "ui/display_screen.h"

#include "engine/core/world.h"

namespace orvant::velmora {

namespace {
// A square window counts as landscape.
ScreenOrientation FromWindow(engine::IVec2 size) {
  return size.x >= size.y ? ScreenOrientation::Landscape_left : ScreenOrientation::Portrait;
}
SafeArea WholeWindow(engine::IVec2 size) {
  return SafeArea{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
}
}  // namespace

engine::IVec2 DisplayScreen::Window_size() const { return World().Input().window_size; }

ScreenOrientation DisplayScreen::Orientation() const {
  return orientation_ ? *orientation_ : FromWindow(Window_size());
}

SafeArea DisplayScreen::Safe_area() const {
  return safe_area_ ? *safe_area_ : WholeWindow(Window_size());
}

ScreenOrientation CurrentScreenOrientation(engine::World& world) {
  if (DisplayScreen* screen = DisplayScreen::Instance(world)) return screen->Orientation();
  return FromWindow(world.Input().window_size);
}

SafeArea CurrentSafeArea(engine::World& world) {
  if (DisplayScreen* screen = DisplayScreen::Instance(world)) return screen->Safe_area();
  return WholeWindow(world.Input().window_size);
}

}  // namespace orvant::velmora
