#pragma once

// Values the tour's panel sets and its scene reads, shared by both halves of
// the level for its lifetime, and the counters the state dump reports.

#include <string>

namespace velmora::engine::samples {

struct FigureColour {
  const char* name;
  float rgb[3];
};
inline constexpr FigureColour kFigureColours[] = {
    {"Ivory", {0.86f, 0.80f, 0.74f}},
    {"Coral", {0.92f, 0.52f, 0.42f}},
    {"Gold", {0.90f, 0.72f, 0.30f}},
};

struct TourSettings {
  float turn_speed = 1.0f;  // multiple of the figure's base turning speed, 0..3
  bool show_trail = true;
  int button_clicks = 0;
  int figure_colour = 0;  // index into kFigureColours
  std::string dropdown_value = "Ivory";
  std::string input_text;
  int scroll_item_clicks = 0;
};

}  // namespace velmora::engine::samples
