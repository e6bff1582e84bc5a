#pragma once

// Values the tour's panel sets and its scene reads, shared by both halves of
// the level for its lifetime, and the counters the state dump reports.

#include <string>

namespace velmora::engine::samples {

struct TourSettings {
  float turn_speed = 1.0f;  // multiple of the figure's base turning speed, 0..3
  bool show_trail = true;
  int button_clicks = 0;
  std::string dropdown_value;
  std::string input_text;
  int scroll_item_clicks = 0;
};

}  // namespace velmora::engine::samples
