#pragma once

// The state records of the drawing elements: everything an element shows, so
// that a snapshot of it brings the element back exactly. Positions are in the
// element's local space (relative to its world position) unless named world.

#include <memory>
#include <string>
#include <vector>

#include "drawing/changing_state.h"

namespace orvant::velmora::modules::drawing {

using commands::ChangingState;
using ::velmora::engine::Vec3;
using ::velmora::engine::Vec4;

inline constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

struct LineState : ChangingState {
  void GetValuesFrom(const ChangingState& source) override;
  bool SameValues(const ChangingState& other) const override;
  std::unique_ptr<ChangingState> CreateEmpty() const override;
  Vec4 Line_color = kWhite;
  Vec3 Local_start_position{0.0f};
  Vec3 Local_end_position{0.0f};
};

struct ArrowState : LineState {
  void GetValuesFrom(const ChangingState& source) override;
  bool SameValues(const ChangingState& other) const override;
  std::unique_ptr<ChangingState> CreateEmpty() const override;
  float Arrowhead_angle = 60.0f;  // degrees between the barbs
};

struct AngleState : ChangingState {
  void GetValuesFrom(const ChangingState& source) override;
  bool SameValues(const ChangingState& other) const override;
  std::unique_ptr<ChangingState> CreateEmpty() const override;
  Vec4 Line_color = kWhite;
  Vec3 Local_center_position{0.0f};
  Vec3 Local_end_first_position{0.0f};
  Vec3 Local_end_second_position{0.0f};
};

struct ArcState : ChangingState {
  void GetValuesFrom(const ChangingState& source) override;
  bool SameValues(const ChangingState& other) const override;
  std::unique_ptr<ChangingState> CreateEmpty() const override;
  float Radius = 0.0f;
  Vec3 Local_vector_start{0.0f};
  Vec3 Local_vector_end{0.0f};
  Vec4 Line_color = kWhite;
};

struct RectangleState : ChangingState {
  void GetValuesFrom(const ChangingState& source) override;
  bool SameValues(const ChangingState& other) const override;
  std::unique_ptr<ChangingState> CreateEmpty() const override;
  Vec4 Line_color = kWhite;
  float Width = 0.0f;
  float Height = 0.0f;
};

struct EllipseState : ChangingState {
  void GetValuesFrom(const ChangingState& source) override;
  bool SameValues(const ChangingState& other) const override;
  std::unique_ptr<ChangingState> CreateEmpty() const override;
  Vec4 Line_color = kWhite;
  Vec3 Local_main_semi_axle_vector{0.0f};
  Vec3 Local_additional_semi_axle_vector{0.0f};
  Vec3 Local_euler_angles{0.0f};  // degrees; z turns the outline onto the main semi-axis
};

struct MultiRenderedCurveState : ChangingState {
  void GetValuesFrom(const ChangingState& source) override;
  bool SameValues(const ChangingState& other) const override;
  std::unique_ptr<ChangingState> CreateEmpty() const override;
  Vec4 Line_color = kWhite;
  std::vector<bool> Section_activity;  // one visibility flag per section, in drawing order
};

struct TextState : RectangleState {
  void GetValuesFrom(const ChangingState& source) override;
  bool SameValues(const ChangingState& other) const override;
  std::unique_ptr<ChangingState> CreateEmpty() const override;
  float Font_virtual_scale = 1.0f;
  std::string Text_value;
  Vec4 Text_color = kWhite;
};

}  // namespace orvant::velmora::modules::drawing
