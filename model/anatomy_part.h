#pragma once

// AnatomyPart: one measure of the body in the anatomy overlay (shoulders width,
// pelvis width, total height, …): up to three joints, the two lines between
// them (first to second, second to symmetric) and the values that widen or
// narrow the measure. The lines are drawn on the anatomy layer in the colours of
// the body sides (ModelColorsLink; the default kits and white without one) with
// the side materials of the graphics quality.
//
// The measure is shown to the user in whole units (Current_visible_distance);
// Rigged_ratio_default turns a unit into world metres. ChangeAnatomy moves the
// first and the symmetric joint of a width symmetrically about their midpoint so
// that they stand Rigged_ratio_default × units apart.

#include <vector>

#include "core/enumerations.h"
#include "core/graphics_quality.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/render/line_renderer.h"
#include "model/anatomy_joint.h"
#include "model/color_kits.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// The kit that draws `body_part` in `world`: the colours link's kit of its side
// (null when the link has none), or the default kit of its side without a link.
const AnatomyColorKit* AnatomyKitFor(engine::World& world, BodyPart body_part);
// The anatomy colour of `color_index`; white without a colours link.
engine::Vec4 AnatomyColorOf(engine::World& world, int32_t color_index);
// The settings' record of `quality`, else their current record; null without settings.
const GraphicsQuality* QualityKitFor(engine::World& world, GraphicsQualityLevel quality);

class AnatomyPart {
 public:
  // Units and the default world distance per unit.
  static constexpr int32_t kDefaultVisibleDistance = 20;
  static constexpr float kDefaultRiggedRatio = 10.0f;

  HumanAnatomyPart Part_type = HumanAnatomyPart::Unknown;
  JointMotionType Motion_type = JointMotionType::X_motion;
  engine::WeakRef<AnatomyJoint> First_joint;
  engine::WeakRef<AnatomyJoint> Second_joint;
  engine::WeakRef<AnatomyJoint> Symmetric_joint;
  bool Static_first_joint = false;
  bool Static_second_joint = false;
  bool Static_symmetric_joint = false;
  int32_t Current_visible_distance = kDefaultVisibleDistance;
  int32_t Min_visible_distance = 10;
  int32_t Max_visible_distance = 30;
  float Rigged_ratio_default = kDefaultRiggedRatio;
  float Prevous_visible_distance = 0.0f;
  std::vector<engine::WeakRef<AnatomyJoint>> Intermediate_joints;
  float Base_rigged_distance = 0.0f;
  engine::WeakRef<engine::render::LineRenderer> First_to_second_line_renderer;
  engine::WeakRef<engine::render::LineRenderer> Second_to_symmetric_line_renderer;
  engine::Vec3 center{0.0f};
  engine::Vec3 position{0.0f};
  float sign = 1.0f;

  // Measures the joints at creation and turns the spheres of a static pair.
  void Initialize();
  // Makes the two lines under `line_renderers_transform`, sizes the spheres and
  // styles everything for the settings' quality.
  void CreateDrawingFeatures(engine::Transform& line_renderers_transform);
  void Show();
  void Hide();
  // Redraws the lines between the joints' current positions.
  void UpdateLineRenderer();
  // Redraws every part of `part_type` in `anatomy_parts`.
  static void UpdateLineRendererFor(HumanAnatomyPart part_type,
                                    std::vector<AnatomyPart>& anatomy_parts);
  void SetQuality(GraphicsQualityLevel graphics_quality);
  static void InitializeLineRenderer(engine::render::LineRenderer& line_renderer,
                                     const AnatomyColorKit& kit);
  // The side material of the settings' current quality, in the kit's colour.
  static void InitializeMaterial(engine::render::LineRenderer& line_renderer,
                                 const AnatomyColorKit& kit);
  static void InitializeMaterial(engine::render::LineRenderer& line_renderer,
                                 const AnatomyColorKit& kit, const GraphicsQuality* quality_kit);
  // Stores the measure; for the two widths also moves the joints (see the top).
  // Then redraws this part and every part of `all_anatomy_parts`.
  void ChangeAnatomy(int32_t visible_distance, std::vector<AnatomyPart>& all_anatomy_parts);

 private:
  void CreateLine(engine::Transform& parent, AnatomyJoint& from, AnatomyJoint& to,
                  engine::WeakRef<engine::render::LineRenderer>& slot, const AnatomyColorKit* kit);
  void StyleLine(engine::render::LineRenderer* line, AnatomyJoint* end_joint, AnatomyJoint* a,
                 AnatomyJoint* b, const GraphicsQuality* quality_kit);
  engine::World* FindWorld() const;
};

}  // namespace orvant::velmora
