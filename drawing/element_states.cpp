/*
 * Copies, compares and creates the elements' state records through their common base, so that code
 * holding a ChangingState need not know the concrete type. A copy runs the base part first and
 * then takes the fields of its own level if the source has them; a comparison goes up the same
 * chain and stops at the first difference. A snapshot takes two steps: CreateEmpty for a default
 * record of the same type, then GetValuesFrom to fill it. A field added to a record therefore has
 * to be added to both its copy and its comparison.
 */
#include "drawing/element_states.h"

namespace orvant::velmora::modules::drawing {

// A source of another kind passes on only its ChangingState part, and the line fields keep their
// values. An ArrowState source passes the cast too, because it is a LineState.
void LineState::GetValuesFrom(const ChangingState& source) {
  ChangingState::GetValuesFrom(source);
  if (const auto* line = dynamic_cast<const LineState*>(&source)) {
    Line_color = line->Line_color;
    Local_start_position = line->Local_start_position;
    Local_end_position = line->Local_end_position;
  }
}
// Each record type needs its own override. If ArrowState inherited this one, its empty copy would
// be a LineState with no place for the arrowhead angle.
std::unique_ptr<ChangingState> LineState::CreateEmpty() const {
  return std::make_unique<LineState>();
}

// The call chain fills the common part, then the line part, then the angle. From a plain LineState
// the ends and colour arrive and the angle stays as it was, 60 degrees in a fresh record.
void ArrowState::GetValuesFrom(const ChangingState& source) {
  LineState::GetValuesFrom(source);
  if (const auto* arrow = dynamic_cast<const ArrowState*>(&source)) {
    Arrowhead_angle = arrow->Arrowhead_angle;
  }
}
std::unique_ptr<ChangingState> ArrowState::CreateEmpty() const {
  return std::make_unique<ArrowState>();
}

// The centre and both ends are taken together or not at all, so a foreign source cannot leave a
// mixed angle.
void AngleState::GetValuesFrom(const ChangingState& source) {
  ChangingState::GetValuesFrom(source);
  if (const auto* angle = dynamic_cast<const AngleState*>(&source)) {
    Line_color = angle->Line_color;
    Local_center_position = angle->Local_center_position;
    Local_end_first_position = angle->Local_end_first_position;
    Local_end_second_position = angle->Local_end_second_position;
  }
}
std::unique_ptr<ChangingState> AngleState::CreateEmpty() const {
  return std::make_unique<AngleState>();
}

// The radius is stored apart from the two vectors and is copied as it is, not worked out from
// them.
void ArcState::GetValuesFrom(const ChangingState& source) {
  ChangingState::GetValuesFrom(source);
  if (const auto* arc = dynamic_cast<const ArcState*>(&source)) {
    Radius = arc->Radius;
    Local_vector_start = arc->Local_vector_start;
    Local_vector_end = arc->Local_vector_end;
    Line_color = arc->Line_color;
  }
}
std::unique_ptr<ChangingState> ArcState::CreateEmpty() const {
  return std::make_unique<ArcState>();
}

void RectangleState::GetValuesFrom(const ChangingState& source) {
  ChangingState::GetValuesFrom(source);
  if (const auto* rectangle = dynamic_cast<const RectangleState*>(&source)) {
    Line_color = rectangle->Line_color;
    Width = rectangle->Width;
    Height = rectangle->Height;
  }
}
std::unique_ptr<ChangingState> RectangleState::CreateEmpty() const {
  return std::make_unique<RectangleState>();
}

void EllipseState::GetValuesFrom(const ChangingState& source) {
  ChangingState::GetValuesFrom(source);
  if (const auto* ellipse = dynamic_cast<const EllipseState*>(&source)) {
    Line_color = ellipse->Line_color;
    Local_main_semi_axle_vector = ellipse->Local_main_semi_axle_vector;
    Local_additional_semi_axle_vector = ellipse->Local_additional_semi_axle_vector;
    Local_euler_angles = ellipse->Local_euler_angles;
  }
}
std::unique_ptr<ChangingState> EllipseState::CreateEmpty() const {
  return std::make_unique<EllipseState>();
}

void MultiRenderedCurveState::GetValuesFrom(const ChangingState& source) {
  ChangingState::GetValuesFrom(source);
  if (const auto* curve = dynamic_cast<const MultiRenderedCurveState*>(&source)) {
    Line_color = curve->Line_color;
    // Replaces the whole list, its length included: a record with five flags that copies a source
    // with three ends up with three.
    Section_activity.assign(curve->Section_activity.begin(), curve->Section_activity.end());
  }
}
std::unique_ptr<ChangingState> MultiRenderedCurveState::CreateEmpty() const {
  return std::make_unique<MultiRenderedCurveState>();
}

// Goes through RectangleState, so a plain rectangle as source still passes on its line colour,
// width and height while the text fields stay.
void TextState::GetValuesFrom(const ChangingState& source) {
  RectangleState::GetValuesFrom(source);
  if (const auto* text = dynamic_cast<const TextState*>(&source)) {
    Font_virtual_scale = text->Font_virtual_scale;
    // The record gets its own string, so later edits to the source's text do not reach a snapshot.
    Text_value = std::string(text->Text_value);
    Text_color = text->Text_color;
  }
}
std::unique_ptr<ChangingState> TextState::CreateEmpty() const {
  return std::make_unique<TextState>();
}

// The static_cast below checks nothing, so the base comparison has to turn away a record of
// another type before it. The same order holds in the other comparisons. Floats are compared
// exactly, without a tolerance.
bool LineState::SameValues(const ChangingState& other) const {
  if (!ChangingState::SameValues(other)) return false;
  const auto& o = static_cast<const LineState&>(other);
  return Line_color == o.Line_color && Local_start_position == o.Local_start_position &&
         Local_end_position == o.Local_end_position;
}

// LineState compares the inherited fields, leaving only the angle for this level.
bool ArrowState::SameValues(const ChangingState& other) const {
  if (!LineState::SameValues(other)) return false;
  const auto& o = static_cast<const ArrowState&>(other);
  return Arrowhead_angle == o.Arrowhead_angle;
}

bool AngleState::SameValues(const ChangingState& other) const {
  if (!ChangingState::SameValues(other)) return false;
  const auto& o = static_cast<const AngleState&>(other);
  return Line_color == o.Line_color && Local_center_position == o.Local_center_position &&
         Local_end_first_position == o.Local_end_first_position &&
         Local_end_second_position == o.Local_end_second_position;
}

bool ArcState::SameValues(const ChangingState& other) const {
  if (!ChangingState::SameValues(other)) return false;
  const auto& o = static_cast<const ArcState&>(other);
  return Radius == o.Radius && Local_vector_start == o.Local_vector_start &&
         Local_vector_end == o.Local_vector_end && Line_color == o.Line_color;
}

bool RectangleState::SameValues(const ChangingState& other) const {
  if (!ChangingState::SameValues(other)) return false;
  const auto& o = static_cast<const RectangleState&>(other);
  return Line_color == o.Line_color && Width == o.Width && Height == o.Height;
}

bool EllipseState::SameValues(const ChangingState& other) const {
  if (!ChangingState::SameValues(other)) return false;
  const auto& o = static_cast<const EllipseState&>(other);
  return Line_color == o.Line_color &&
         Local_main_semi_axle_vector == o.Local_main_semi_axle_vector &&
         Local_additional_semi_axle_vector == o.Local_additional_semi_axle_vector &&
         Local_euler_angles == o.Local_euler_angles;
}

bool MultiRenderedCurveState::SameValues(const ChangingState& other) const {
  if (!ChangingState::SameValues(other)) return false;
  const auto& o = static_cast<const MultiRenderedCurveState&>(other);
  // Vector equality includes the length: two visible sections differ from three visible sections.
  return Line_color == o.Line_color && Section_activity == o.Section_activity;
}

// Two texts of the same size and wording still differ if the text colour or the font scale does.
bool TextState::SameValues(const ChangingState& other) const {
  if (!RectangleState::SameValues(other)) return false;
  const auto& o = static_cast<const TextState&>(other);
  return Font_virtual_scale == o.Font_virtual_scale && Text_value == o.Text_value &&
         Text_color == o.Text_color;
}

}  // namespace orvant::velmora::modules::drawing
