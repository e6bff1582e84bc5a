/*
 * Fades a sprite's opacity along a curve, then switches its own object off. Enabling the object
 * rewinds the timer and restores the starting colour, and each frame of a Disappeared area samples
 * the curve until the time runs out. Stable areas skip the fade.
 */
#include "model/marked_area.h"

#include <cmath>

#include "engine/core/world.h"

namespace orvant::velmora {

namespace {

// The negated test also turns NaN away. A tiny positive value whose reciprocal overflows gives 0
// as well.
float Reciprocal(float value) {
  if (!(value > 0.0f) || !std::isfinite(value)) return 0.0f;
  const float reciprocal = 1.0f / value;
  return std::isfinite(reciprocal) ? reciprocal : 0.0f;
}

}  // namespace

engine::Transform* MarkedArea::Area_transform() const {
  engine::SceneObject* object = area_transform.Get();
  return object ? &object->Transform() : &Transform();
}

void MarkedArea::Fade_time(float seconds) {
  fade_time = seconds;
  time_ratio = Reciprocal(fade_time);
}

void MarkedArea::Starting_color(engine::Vec4 color) {
  starting_color = color;
  current_color = color;
  ApplyColor(color);
}

void MarkedArea::ApplyColor(engine::Vec4 color) {
  if (engine::render::SpriteRenderer* sprite = sprite_renderer.Get()) sprite->Color(color);
}

void MarkedArea::OnCreated() {
  if (!sprite_renderer) sprite_renderer = Object().GetComponent<engine::render::SpriteRenderer>();
  time_ratio = Reciprocal(fade_time);
  if (engine::render::SpriteRenderer* sprite = sprite_renderer.Get()) {
    starting_color = sprite->Color();
    current_color = starting_color;
  }
}

void MarkedArea::OnEnabled() {
  timer = 0.0f;
  current_color = starting_color;
  ApplyColor(current_color);
}

void MarkedArea::OnDisabled() { ApplyColor(starting_color); }

void MarkedArea::OnStart() {
  if (area_type == MarkedAreaType::Disappeared) Object().SetActive(false);
}

void MarkedArea::OnUpdate() {
  if (area_type != MarkedAreaType::Disappeared) return;
  // A zero fade time is no fade: the area hides at once rather than at infinity.
  if (timer > fade_time || time_ratio == 0.0f) {
    Object().SetActive(false);
    return;
  }
  // With a fade time of 0.5 the ratio is 2, so a timer of 0.25 samples the curve at 0.5. The timer
  // advances after drawing, so the first frame shows the curve's start.
  current_color.a = alpha_curve.Evaluate(timer * time_ratio);
  ApplyColor(current_color);
  timer += World().Time().Delta_time();
}

}  // namespace orvant::velmora
