#pragma once

// MarkedArea: a coloured sprite on the ice that marks a place — where the user
// teleports the camera to, or where the skater stands and the camera may not go.
// A Disappeared area is shown by activating its object: it fades out over
// fade_time along alpha_curve and then deactivates itself again. A Stable area
// stays shown in its colour.

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/weak_ref.h"
#include "engine/render/sprite_renderer.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

enum class MarkedAreaType { Stable = 0, Disappeared = 1 };

class MarkedArea : public engine::Component {
 public:
  // --- configured on the area's template ---
  MarkedAreaType area_type = MarkedAreaType::Disappeared;
  // Opacity over the fade, sampled on [0, 1] of fade_time.
  engine::Curve alpha_curve = engine::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
  // What is moved to place the area; the area's own object when unset.
  engine::WeakRef<engine::SceneObject> area_transform;
  // What is coloured; the sprite on the area's own object when unset.
  engine::WeakRef<engine::render::SpriteRenderer> sprite_renderer;
  // Seconds of scaled time.
  float fade_time = 0.5f;

  MarkedAreaType Area_type() const { return area_type; }
  void Area_type(MarkedAreaType type) { area_type = type; }
  engine::Transform* Area_transform() const;
  engine::render::SpriteRenderer* Sprite_renderer() const { return sprite_renderer.Get(); }
  float Fade_time() const { return fade_time; }
  // A fade time of 0 or less hides a Disappeared area at its first frame.
  void Fade_time(float seconds);

  // Seconds since the area was last enabled.
  float Timer() const { return timer; }
  engine::Vec4 Starting_color() const { return starting_color; }
  engine::Vec4 Current_color() const { return current_color; }
  // The colour the area shows when enabled again; also applied to the sprite now.
  void Starting_color(engine::Vec4 color);

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void ApplyColor(engine::Vec4 color);

  float timer = 0.0f;
  // 1 / fade_time; 0 for a fade time without a finite reciprocal.
  float time_ratio = 2.0f;
  engine::Vec4 starting_color{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Vec4 current_color{1.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace orvant::velmora
