#pragma once

// HumanTrailEmitter: the trail of one wrist or ankle of a skater model, drawn as
// a chain of short ribbons that appear behind the body part as the animation
// time advances. Each ribbon is one TrailSection, drawn as one strip of the
// emitter's single trail renderer (an object under the emitter's trail holder,
// on the trail layer); every section shares its material. Showing a trail up to
// a time only switches strips on and off.
//
// Two display modes, fixed by the callbacks installed (Action_show_trail and
// Action_hide_trail):
//  - array mode: the recorded trail (trail_sections) that came with the model's
//    content, built once by InitializeTrail;
//  - list mode: a trail being recorded step by step by GenerateTrail into
//    list_sections (the avatars' trails); ConvertListToArray turns it into the
//    recorded array.
//
// Ankle emitters follow the blade's contact with the ice through three probes
// (HumanTrailCollision) on the skate; in the Surface visualization mode they
// record only while a probe touches the ice, and every recorded point lies at
// the height of the environment's drawing surface.
//
// Points are kept as offsets from the model base's world position (world axes);
// UpdateTrailLocation places them again where the base stands now, mirrored in
// x when the base is (a clockwise skater).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/enumerations.h"
#include "core/graphics_quality.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/trail_renderer.h"
#include "model/human_trail_collision.h"
#include "model/model_adaptive.h"
#include "model/model_trail_emitter.h"
#include "model/trail_section.h"
#include "model/trail_time_interval.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// The environment's ice, which the skates' probes touch, and the surface the
// ankle trails are drawn on. Found like the model's links: the first live
// component that implements it; without one the probes never touch and the
// trails keep their heights.
class TrailEnvironmentLink {
 public:
  virtual ~TrailEnvironmentLink() = default;
  // Null when the environment has no ice collider.
  virtual engine::physics::Collider* Ice_surface_collider() const = 0;
  // Null when the environment has no drawing surface.
  virtual engine::Transform* Drawing_surface_transform() const = 0;
};

class HumanTrailEmitter : public ModelTrailEmitter, public ModelTrailQualityLink {
 public:
  // Name of the trail holder: this text, the model's name without "(Clone)",
  // a blank and the body part's name.
  static constexpr const char* kTrailHolderPrefix = "Trail Holder for ";
  // Name of the trail renderer's object.
  static constexpr const char* kTrailRendererName = "Trail Renderer";
  // Shift of each new section's start when no models control says otherwise.
  static constexpr float kDefaultCorrectionStep = 0.0001f;

  HumanTrailEmitter() = default;
  // The body part is known before the emitter is created, so that creation
  // takes the part's palette colour.
  explicit HumanTrailEmitter(BodyPart part) { body_part = part; }

  // --- configured on the emitter's template ---
  TrailVisualizationMode visualization_mode = TrailVisualizationMode::None;
  // The three probes of a skate (ankle emitters).
  engine::WeakRef<HumanTrailCollision> front_collider;
  engine::WeakRef<HumanTrailCollision> middle_collider;
  engine::WeakRef<HumanTrailCollision> back_collider;
  // Every probe of this emitter, in the order the blade-section choice tries them.
  std::vector<engine::WeakRef<HumanTrailCollision>> trail_colliders;
  // The recorded trail, in recording order.
  std::vector<TrailSection> trail_sections;
  // The ribbons' material, shared by every section. When the template names
  // none, creation makes one of the emitter's own.
  std::shared_ptr<engine::render::Material> trail_material;

  // --- properties ---
  TrailVisualizationMode Visualization_mode() const { return visualization_mode; }
  void Visualization_mode(TrailVisualizationMode mode) { visualization_mode = mode; }
  HumanTrailCollision* Front_collider() const { return front_collider.Get(); }
  HumanTrailCollision* Middle_collider() const { return middle_collider.Get(); }
  HumanTrailCollision* Back_collider() const { return back_collider.Get(); }
  const std::vector<engine::WeakRef<HumanTrailCollision>>& Trail_colliders() const {
    return trail_colliders;
  }
  const std::vector<TrailSection>& Trail_sections() const { return trail_sections; }
  const std::vector<TrailSection>& List_sections() const { return list_sections; }
  const std::shared_ptr<engine::render::Material>& Trail_material() const { return trail_material; }
  // Draws every section; null until the first is drawn.
  engine::render::TrailRenderer* Trail_renderer() const { return trail_renderer.Get(); }
  // The strip drawing `section`; null when it is not drawn.
  const engine::render::TrailStrip* StripOf(const TrailSection& section) const;
  engine::Vec4 Trail_color() const { return trail_color; }
  // How an ankle's point is taken from its probes; GetEmissionState resets it
  // to Default.
  TrailQuality Current_trail_quality() const { return current_trail_quality; }
  void Current_trail_quality(TrailQuality quality) { current_trail_quality = quality; }
  float Previous_animation_time() const { return previous_animation_time; }
  engine::Vec3 Previous_emitter_position() const { return previous_emitter_position; }
  engine::Vec3 Previous_emitter_rotation() const { return previous_emitter_rotation; }
  engine::Vec3 Last_waypoint_position() const { return last_waypoint_position; }

  // --- ModelTrailEmitter ---
  // Makes the holder under `parent_transform`: at the world origin, turned so
  // that ankle ribbons (which lie in their holder's plane) are horizontal.
  void CreateTrailHolder(engine::Transform& parent_transform, Model& model, BodyPart part) override;
  void InitializeTrail(bool is_visible) override;
  void UpdateTrailLocation() override;
  void ShowTrailWithArray(float real_animation_time) override;
  void HideTrailWithArray() override;

  // --- recording ---
  // One recording step at `real_animation_time` seconds; skipped when neither
  // the time nor the emitter's position changed since the last step.
  void GenerateTrail(float real_animation_time);
  void ShowTrailWithList(float real_animation_time);
  void HideTrailWithList();
  // The recorded list becomes the array (the same sections and renderers) and
  // the display callbacks the array ones; `clear_list` empties the list.
  void ConvertListToArray(bool clear_list);

  // --- appearance ---
  // Sets the first of "_Color", "_EmisColor", "_TintColor" that the material has.
  void SetColor(engine::Vec4 color);
  // Takes a new copy of the quality's trail material (the study one for study
  // content, which keeps the colour the material defines) and moves every
  // section to it. The copy made before is released; the quality's own
  // materials are never changed.
  void SetQuality(GraphicsQualityLevel quality) override;

  // --- probes ---
  void EnableColliders();
  void DisableColliders();
  // Deactivates the probes' objects and disables their colliders; Activate the reverse.
  void DeactivateColliders();
  void ActivateColliders();
  // Gives every probe the ice collider and, where unset, its own collider and placement.
  void InitializeColliders();

  // --- emission ---
  // Emitter while the trail is laid down, None otherwise; resets the trail quality.
  EmissionPoint GetEmissionState();
  engine::Vec3 GetHandCurrentPosition() const;
  // The point an ankle's trail is drawn from, by the current trail quality.
  engine::Vec3 GetFootCurrentPosition(EmissionPoint emission_point) const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  bool Is_hand() const { return body_part == BodyPart::LWrist || body_part == BodyPart::RWrist; }
  bool Is_foot() const { return body_part == BodyPart::LAnkle || body_part == BodyPart::RAnkle; }
  // The owner plays study (or other non-plain) content: an adaptive model's
  // content option other than None.
  bool Plays_content_variant() const;
  engine::Transform* Base_transform() const;
  engine::Vec3 Emitter_position() const;
  const GraphicsQuality& Graphics_kit() const;
  float Correction_step() const;
  // The probes of trail_colliders and the three named ones, each once.
  std::vector<HumanTrailCollision*> All_probes() const;
  // The trail renderer, made on first use.
  engine::render::TrailRenderer& Trail();
  // Where the base stands, mirrored as it is.
  void PlaceSection(const TrailSection& section, engine::Vec3 base, float scale_x);
  void ShowSections(const std::vector<TrailSection>& sections, float real_animation_time);
  void HideSections(const std::vector<TrailSection>& sections);
  void UseTrailMaterial();
  static engine::Vec3 BoundsCentre(const HumanTrailCollision& probe);

  std::vector<TrailSection> list_sections;
  engine::WeakRef<engine::render::TrailRenderer> trail_renderer;
  engine::Vec4 trail_color{0.0f, 0.0f, 0.0f, 1.0f};
  TrailQuality current_trail_quality = TrailQuality::Blade_section;
  float previous_animation_time = -1.0f;
  engine::Vec3 previous_emitter_position{1000.0f};
  engine::Vec3 previous_emitter_rotation{0.0f};
  engine::Vec3 last_waypoint_position{0.0f};
  engine::render::PropertyId main_color_ID = 0;
  engine::render::PropertyId tint_color_ID = 0;
  engine::render::PropertyId emission_color_ID = 0;
};

}  // namespace orvant::velmora
