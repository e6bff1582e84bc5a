#pragma once

// The screen the canvases are laid out for: its orientation and its safe area
// (the part no display cut-out covers). Phones report both; the desktop window
// is landscape-left when at least as wide as tall, portrait otherwise, with the
// whole window safe. Tests and the phone bridge set them explicitly.

#include <optional>

#include "core/screen_orientation.h"
#include "core/settings_links.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// Safe area in window pixels, origin at the bottom-left: x, y, width, height.
struct SafeArea {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

class DisplayScreen : public engine::InstanceComponent<DisplayScreen>, public SettingsScreenLink {
 public:
  ScreenOrientation Orientation() const;
  void Orientation(ScreenOrientation orientation) override { orientation_ = orientation; }
  void ClearOrientation() { orientation_.reset(); }
  orvant::velmora::SafeArea Safe_area() const;
  void Safe_area(orvant::velmora::SafeArea area) { safe_area_ = area; }
  void ClearSafeArea() { safe_area_.reset(); }
  engine::IVec2 Window_size() const;

 private:
  std::optional<ScreenOrientation> orientation_;
  std::optional<orvant::velmora::SafeArea> safe_area_;
};

// From the World's DisplayScreen when it has one, else from its window size.
ScreenOrientation CurrentScreenOrientation(engine::World& world);
SafeArea CurrentSafeArea(engine::World& world);

}  // namespace orvant::velmora
