#pragma once

// One axis of a scroll view, free of the scene. `Position` is how far the view
// has scrolled from the content's start (left or top), in pixels: 0 shows the
// start, Max_position() shows the end. Elastic views may be out of [0, max] while
// dragged or after a fling and spring back; clamped views never are.

namespace velmora::engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

struct ScrollSettings {
  MovementType movement_type = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds the spring-back takes, roughly
  bool inertia = true;
  float deceleration_rate = 0.135f;  // velocity kept after one second of coasting
};

class ScrollAxis {
 public:
  ScrollSettings settings;

  void SetExtent(float content_size, float viewport_size);
  float Content_size() const { return content_size_; }
  float Viewport_size() const { return viewport_size_; }
  float Max_position() const;

  float Position() const { return position_; }
  void Position(float position);                // clamped unless unrestricted; stops the motion
  float Velocity() const { return velocity_; }  // pixels a second, + towards the end
  void Velocity(float velocity) { velocity_ = velocity; }
  // 0 at the start, 1 at the end; 0 when the content fits the viewport.
  float Normalized() const;
  void Normalized(float normalized);
  // How far the position is outside [0, max]: negative before the start.
  float Overshoot() const;
  bool Dragging() const { return dragging_; }

  void BeginDrag();
  // `travel`: pointer travel in pixels since BeginDrag, + towards the end.
  void Drag(float travel);
  void EndDrag();
  // A wheel step of `pixels` (+ towards the end).
  void Scroll(float pixels);
  // Springs back, coasts and tracks the drag velocity; `dt` in unscaled seconds.
  void Step(float dt);

 private:
  float Clamped(float position) const;
  float content_size_ = 0.0f;
  float viewport_size_ = 0.0f;
  float position_ = 0.0f;
  float velocity_ = 0.0f;
  float drag_start_ = 0.0f;
  float previous_position_ = 0.0f;
  bool dragging_ = false;
};

}  // namespace velmora::engine::ui
