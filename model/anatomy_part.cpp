/*
 * Draws one body measure as lines between its joints and widens or narrows it in world space.
 * Initialize measures the joints to find the world length of one unit, and ChangeAnatomy uses that
 * ratio to place them, so Initialize has to come first for the ratio to fit the model.
 * CreateDrawingFeatures makes the lines and ends with SetQuality, which styles lines and spheres
 * from a colour kit and a quality kit. Joints and lines are held weakly, and steps whose ends are
 * missing are skipped.
 */
#include "model/anatomy_part.h"

#include <cmath>
#include <string>

#include "core/human_pose_description.h"
#include "core/settings_control.h"
#include "core/settings_layers.h"
#include "engine/core/world.h"
#include "model/model_content_links.h"

namespace orvant::velmora {

namespace {

// The kits of the three sides when no colours link takes part.
const std::vector<AnatomyColorKit>& DefaultKits() {
  // Built once, on the first call, and never changed afterwards, so the pointers AnatomyKitFor
  // returns into it stay valid.
  static const std::vector<AnatomyColorKit> kits = DefaultAnatomyColorKits();
  return kits;
}

int AnatomyLayer(engine::World& world) {
  if (const SettingsControl* settings = SettingsControl::Instance(world)) {
    return settings->Anatomy_layer_ID();
  }
  return SettingsLayers::NameToLayer("Anatomy");
}

void SetActive(const engine::WeakRef<engine::render::LineRenderer>& line, bool active) {
  if (engine::render::LineRenderer* renderer = line.Get()) renderer->Object().SetActive(active);
}

void DrawBetween(engine::render::LineRenderer* line, AnatomyJoint* from, AnatomyJoint* to) {
  // With an end missing, the line keeps the points it had before.
  if (!line || !from || !to) return;
  line->Positions({from->Joint_transform()->Position(), to->Joint_transform()->Position()});
}

// Moves a joint to world x = `x`, keeping its y and z.
void MoveToX(AnatomyJoint& joint, float x) {
  engine::Transform& bone = *joint.Joint_transform();
  engine::Vec3 world = bone.Position();
  world.x = x;
  bone.Position(world);
}

}  // namespace

const AnatomyColorKit* AnatomyKitFor(engine::World& world, BodyPart body_part) {
  if (const ModelColorsLink* colors = world.FindObjectOfType<ModelColorsLink>(true)) {
    return colors->GetAnatomyColorKit(body_part);
  }
  const BodySide side = HumanPoseDescription::GetBodySideFor(body_part);
  for (const AnatomyColorKit& kit : DefaultKits()) {
    if (kit.Body_side == side) return &kit;
  }
  return nullptr;
}

engine::Vec4 AnatomyColorOf(engine::World& world, int32_t color_index) {
  if (const ModelColorsLink* colors = world.FindObjectOfType<ModelColorsLink>(true)) {
    return colors->GetAnatomyColor(color_index);
  }
  return engine::Vec4(1.0f);
}

const GraphicsQuality* QualityKitFor(engine::World& world, GraphicsQualityLevel quality) {
  const SettingsControl* settings = SettingsControl::Instance(world);
  if (!settings) return nullptr;
  if (const GraphicsQuality* kit = settings->GetGraphicsLevel(quality)) return kit;
  return settings->Current_graphics_kit();
}

// A part stores no world of its own, so it borrows the one of its first live joint, or else of a
// line. With neither it returns null, and SetQuality then does nothing.
engine::World* AnatomyPart::FindWorld() const {
  for (const auto* joint : {&First_joint, &Second_joint, &Symmetric_joint}) {
    if (AnatomyJoint* j = joint->Get()) return &j->World();
  }
  for (const auto* line : {&First_to_second_line_renderer, &Second_to_symmetric_line_renderer}) {
    if (engine::render::LineRenderer* l = line->Get()) return &l->World();
  }
  return nullptr;
}

void AnatomyPart::Initialize() {
  AnatomyJoint* first = First_joint.Get();
  AnatomyJoint* second = Second_joint.Get();
  AnatomyJoint* symmetric = Symmetric_joint.Get();
  // A symmetric joint, when set, is the far end of the measure. Otherwise the second joint is.
  AnatomyJoint* other = symmetric ? symmetric : second;
  if (first && other) {
    Base_rigged_distance =
        glm::distance(first->Joint_transform()->Position(), other->Joint_transform()->Position());
    // A measure of no units has no ratio: the default stays.
    if (Current_visible_distance != 0) {
      // Joints 0.4 apart showing 20 units give 0.4 / 20 = 0.02 per unit. If they differ only in x,
      // a width changed to 30 units later puts them 0.02 × 30 = 0.6 apart.
      Rigged_ratio_default = Base_rigged_distance / static_cast<float>(Current_visible_distance);
    }
  }

  if (!first || !second) return;
  // A fixed joint: the sphere of the other one looks at it.
  auto face = [](AnatomyJoint& turned, AnatomyJoint& target) {
    // The joint's creation hook may not have run yet. Making the sphere now is not repeated later,
    // because OnCreated skips Initialize once joint_sphere is set.
    if (!turned.Joint_sphere()) turned.Initialize();
    AnatomyJointVisualization* turned_sphere = turned.Joint_sphere();
    AnatomyJointVisualization* target_sphere = target.Joint_sphere();
    if (!turned_sphere) return;
    // The target's sphere is not made here. Its bone serves instead, which is where Initialize
    // would centre that sphere.
    const engine::Vec3 goal = target_sphere ? target_sphere->Transform().Position()
                                            : target.Joint_transform()->Position();
    turned_sphere->Transform().LookAt(goal);
  };
  // When both flags are set the first one wins, and only the second joint's sphere is turned.
  if (Static_first_joint) {
    face(*second, *first);
  } else if (Static_second_joint) {
    face(*first, *second);
  }
}

void AnatomyPart::CreateLine(engine::Transform& parent, AnatomyJoint& from, AnatomyJoint& to,
                             engine::WeakRef<engine::render::LineRenderer>& slot,
                             const AnatomyColorKit* kit) {
  engine::World& world = parent.Object().World();
  const std::string name =
      "Line Renderer: (" + from.Object().Name() + ") - (" + to.Object().Name() + ")";
  engine::SceneObject* object = world.CreateObject(name, &parent.Object());
  const int layer = AnatomyLayer(world);
  if (layer >= 0 && layer < 32) object->Layer(layer);
  auto* line = object->AddComponent<engine::render::LineRenderer>();
  // The slot is filled at once because SetQuality, Show, Hide and UpdateLineRenderer find the line
  // only through it.
  slot = line;
  if (kit) InitializeLineRenderer(*line, *kit);
  // The points are copies of the bones' current positions, so the line does not follow a moving
  // bone until UpdateLineRenderer runs.
  DrawBetween(line, &from, &to);

  // Each sphere is sized by the kit of its own body part, not by the line's kit. The second joint,
  // shared by both lines, therefore gets the same size from either call.
  const AnatomyColorKit* from_kit = AnatomyKitFor(world, from.Body_part());
  const AnatomyColorKit* to_kit = AnatomyKitFor(world, to.Body_part());
  if (from_kit) from.SetSize(from_kit->Joint_radius);
  if (to_kit) to.SetSize(to_kit->Joint_radius);
}

void AnatomyPart::CreateDrawingFeatures(engine::Transform& line_renderers_transform) {
  engine::World& world = line_renderers_transform.Object().World();
  AnatomyJoint* first = First_joint.Get();
  AnatomyJoint* second = Second_joint.Get();
  AnatomyJoint* symmetric = Symmetric_joint.Get();
  if (first && second) {
    // Each line takes its kit from its outer joint, the first here and the symmetric one below.
    // SetQuality picks the kits the same way, so restyling keeps the choice.
    CreateLine(line_renderers_transform, *first, *second, First_to_second_line_renderer,
               AnatomyKitFor(world, first->Body_part()));
  }
  if (second && symmetric) {
    CreateLine(line_renderers_transform, *second, *symmetric, Second_to_symmetric_line_renderer,
               AnatomyKitFor(world, symmetric->Body_part()));
  }
  const SettingsControl* settings = SettingsControl::Instance(world);
  // This has to follow the creation of the lines, since SetQuality styles only lines already in
  // their slots.
  SetQuality(settings ? settings->Graphics_quality() : GraphicsQualityLevel::Auto);
}

void AnatomyPart::Show() {
  for (const auto* joint : {&First_joint, &Second_joint, &Symmetric_joint}) {
    // Called without include_adjusted, so adjusting-only joints ignore it, while the lines below
    // appear regardless.
    if (AnatomyJoint* j = joint->Get()) j->Show();
  }
  SetActive(First_to_second_line_renderer, true);
  SetActive(Second_to_symmetric_line_renderer, true);
}

void AnatomyPart::Hide() {
  for (const auto* joint : {&First_joint, &Second_joint, &Symmetric_joint}) {
    if (AnatomyJoint* j = joint->Get()) j->Hide();
  }
  SetActive(First_to_second_line_renderer, false);
  SetActive(Second_to_symmetric_line_renderer, false);
}

void AnatomyPart::UpdateLineRenderer() {
  DrawBetween(First_to_second_line_renderer.Get(), First_joint.Get(), Second_joint.Get());
  DrawBetween(Second_to_symmetric_line_renderer.Get(), Second_joint.Get(), Symmetric_joint.Get());
}

void AnatomyPart::UpdateLineRendererFor(HumanAnatomyPart part_type,
                                        std::vector<AnatomyPart>& anatomy_parts) {
  for (AnatomyPart& part : anatomy_parts) {
    if (part.Part_type == part_type) part.UpdateLineRenderer();
  }
}

void AnatomyPart::StyleLine(engine::render::LineRenderer* line, AnatomyJoint* end_joint,
                            AnatomyJoint* a, AnatomyJoint* b, const GraphicsQuality* quality_kit) {
  if (!line || !end_joint) return;
  const AnatomyColorKit* kit = AnatomyKitFor(line->World(), end_joint->Body_part());
  if (!kit) return;  // a side without a kit gets no styling
  InitializeLineRenderer(*line, *kit);
  InitializeMaterial(*line, *kit, quality_kit);
  // Both spheres take the side of the line's end joint, whatever their own body parts are.
  if (a) a->SetMaterial(quality_kit, kit->Body_side);
  if (b) b->SetMaterial(quality_kit, kit->Body_side);
}

void AnatomyPart::SetQuality(GraphicsQualityLevel graphics_quality) {
  engine::World* world = FindWorld();
  if (!world) return;
  const GraphicsQuality* quality_kit = QualityKitFor(*world, graphics_quality);
  StyleLine(First_to_second_line_renderer.Get(), First_joint.Get(), First_joint.Get(),
            Second_joint.Get(), quality_kit);
  // The order matters for the second joint, which both calls paint. With a left first joint and a
  // right symmetric joint it gets the left material and then the right one, which stays if the
  // quality kit has it.
  StyleLine(Second_to_symmetric_line_renderer.Get(), Symmetric_joint.Get(), Second_joint.Get(),
            Symmetric_joint.Get(), quality_kit);
}

void AnatomyPart::InitializeLineRenderer(engine::render::LineRenderer& line_renderer,
                                         const AnatomyColorKit& kit) {
  // The engine's lines cast no shadows and have no occlusion of their own.
  line_renderer.Receive_shadows(false);
  // The points given to the line are world positions, so the transform of its parent must not be
  // applied to them again.
  line_renderer.Use_world_space(true);
  line_renderer.Loop(false);
  line_renderer.Start_width(kit.Line_width);
  line_renderer.End_width(kit.Line_width);
}

void AnatomyPart::InitializeMaterial(engine::render::LineRenderer& line_renderer,
                                     const AnatomyColorKit& kit) {
  const SettingsControl* settings = SettingsControl::Instance(line_renderer.World());
  InitializeMaterial(line_renderer, kit, settings ? settings->Current_graphics_kit() : nullptr);
}

void AnatomyPart::InitializeMaterial(engine::render::LineRenderer& line_renderer,
                                     const AnatomyColorKit& kit,
                                     const GraphicsQuality* quality_kit) {
  std::shared_ptr<engine::render::Material> material =
      AnatomyMaterialFor(quality_kit, kit.Body_side);
  if (!material) return;
  const engine::Vec4 color = AnatomyColorOf(line_renderer.World(), kit.Color_index);
  // The material is the quality kit's own shared object, so a new colour shows on everything that
  // uses it. The comparison avoids writing a colour it already has.
  if (material->Color() != color) material->Color(color);
  line_renderer.Material(std::move(material));
}

void AnatomyPart::ChangeAnatomy(int32_t visible_distance,
                                std::vector<AnatomyPart>& all_anatomy_parts) {
  // Stored for every part type, including those whose joints do not move. The value is taken as
  // given, without consulting Min_visible_distance or Max_visible_distance.
  Current_visible_distance = visible_distance;
  AnatomyJoint* first = First_joint.Get();
  AnatomyJoint* symmetric = Symmetric_joint.Get();
  const bool is_width =
      Part_type == HumanAnatomyPart::Shoulders_width || Part_type == HumanAnatomyPart::Pelvis_width;
  if (is_width && first && symmetric) {
    const engine::Vec3 first_position = first->Joint_transform()->Position();
    const engine::Vec3 symmetric_position = symmetric->Joint_transform()->Position();
    // Records on which side the symmetric joint lies, so that each joint stays on its own side
    // when the width changes. Equal x values count as positive.
    sign = first_position.x > symmetric_position.x ? -1.0f : 1.0f;
    // The midpoint across x: joints at different heights still end symmetric
    // about it, which a distance measured in space would not give.
    const float across = std::abs(first_position.x - symmetric_position.x);
    center = first_position;
    center.x = first_position.x + sign * across * 0.5f;
    // With the first joint at x = 1, the symmetric one at x = -1 and a ratio of 0.1, the sign is
    // -1 and the centre 0. For 30 units half is 0.1 × -1 × 30 × 0.5 = -1.5, so the first joint
    // goes to 1.5 and the symmetric one to -1.5, 3 apart.
    const float half = Rigged_ratio_default * sign * static_cast<float>(visible_distance) * 0.5f;
    MoveToX(*first, center.x - half);
    MoveToX(*symmetric, center.x + half);
    position = first->Joint_transform()->Position();
  }
  UpdateLineRenderer();
  // Other parts may share the moved joints or hang on bones below them, so their lines are redrawn
  // too. This part is redrawn separately above, which also covers a list that does not contain it.
  for (AnatomyPart& part : all_anatomy_parts) {
    if (&part != this) part.UpdateLineRenderer();
  }
}

}  // namespace orvant::velmora
