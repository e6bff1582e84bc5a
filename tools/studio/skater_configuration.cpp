/*
 * Builds the JSON description of a skater bundle from the avatar's skeleton, the recorded trails
 * and the renderers. SkaterConfiguration assembles the document from one helper per section, and
 * the helpers only read the input. Joints are referred to by name, enumerations by their number
 * and positions in glTF space. The bundle kind decides the variable parts: trail sections are
 * written for elements, quality standards for the standard bundle.
 */
#include "tools/studio/skater_configuration.h"

#include <cmath>
#include <optional>

#include "engine/core/check.h"

namespace velmora::studio {

namespace {

using nlohmann::json;

constexpr int kConfigurationFormat = 1;

// Enumerations are stored as their numeric values, so reordering the enumerators changes what the
// written files mean.
int Int(auto enumeration) { return static_cast<int>(enumeration); }

// Rounds to the nearest multiple of step, which keeps the written numbers short: 0.12346 with step
// 1e-4 becomes 0.1235.
double Rounded(double value, double step) { return std::round(value / step) * step; }

// A position offset in glTF space (x negated), to a tenth of a millimetre.
json GltfPoint(Vec3 v) {
  // Negating a zero x gives -0.0, and so can rounding a tiny negative value; adding 0.0 turns it
  // into plain 0.0 in the output.
  return json::array(
      {Rounded(-v.x, 1e-4) + 0.0, Rounded(v.y, 1e-4) + 0.0, Rounded(v.z, 1e-4) + 0.0});
}

bool IsFacePart(BodyPart part) {
  switch (part) {
    case BodyPart::Nose:
    case BodyPart::LEye:
    case BodyPart::REye:
    case BodyPart::LEar:
    case BodyPart::REar:
      return true;
    default:
      return false;
  }
}

// One measure of the anatomy overlay by joint names; an empty second or symmetric
// joint is absent.
struct AnatomyPartSpec {
  HumanAnatomyPart type;
  JointMotionType motion;
  std::string first, second, symmetric;
  // Joints the line is drawn through in addition to those above; they do not change the measured
  // distance.
  std::vector<std::string> intermediate;
};

// The whole body: the two widths as a V through the central joint between the
// sides, the trunk and neck up the middle, every limb segment on both sides. A
// part's measure runs from the first joint to the symmetric one when it has one,
// else to the second.
std::vector<AnatomyPartSpec> AnatomyPartSpecs() {
  std::vector<AnatomyPartSpec> parts = {
      {HumanAnatomyPart::Shoulders_width,
       JointMotionType::X_motion,
       "Shoulder_L",
       "Neck",
       "Shoulder_R",
       {}},
      {HumanAnatomyPart::Pelvis_width, JointMotionType::X_motion, "Hip_L", "Spine", "Hip_R", {}},
      // Measured from the spine to the neck, drawn through the chest so the line bends with the
      // back.
      {HumanAnatomyPart::Spine_length, JointMotionType::Y_motion, "Spine", "Chest", "Neck", {}},
      {HumanAnatomyPart::Neck_length, JointMotionType::Y_motion, "Neck", "Head", "", {}},
  };
  struct Limb {
    HumanAnatomyPart type;
    const char* from;
    const char* to;
  };
  // Stems without a side; the loop below adds _L and _R. Four limbs on two sides give eight parts
  // after the four central ones, twelve in all.
  constexpr Limb kLimbs[] = {{HumanAnatomyPart::Upperarm_length, "Shoulder", "Elbow"},
                             {HumanAnatomyPart::Forearm_length, "Elbow", "Wrist"},
                             {HumanAnatomyPart::Femur_length, "Hip", "Knee"},
                             {HumanAnatomyPart::Tibia_length, "Knee", "Ankle"}};
  for (const Limb& limb : kLimbs) {
    for (const char* suffix : {"_L", "_R"}) {
      parts.push_back({limb.type,
                       JointMotionType::Free_motion,
                       std::string(limb.from) + suffix,
                       std::string(limb.to) + suffix,
                       "",
                       {}});
    }
  }
  return parts;
}

// Measures each part on the rest pose, so the numbers depend on the avatar's proportions and not
// on any clip.
json AnatomyPartsJson(const Skeleton& skeleton) {
  const std::vector<Vec3> rest = skeleton.RestPositions();
  // Looks up a joint's rest position and requires that the joint exists and has a body part, since
  // AnatomyJointsJson lists only such joints and a part must not refer to one that is left out
  // there.
  const auto at = [&](const std::string& name) {
    const int index = skeleton.Find(name);
    VELMORA_CHECK_OR_RETURN(
        index >= 0 && skeleton.joints[static_cast<size_t>(index)].body_part.has_value(),
        Vec3{0.0f});
    return rest[static_cast<size_t>(index)];
  };
  json parts = json::array();
  for (const AnatomyPartSpec& spec : AnatomyPartSpecs()) {
    // The shown measure is the rest distance in centimetres, adjustable by a fifth either way.
    const Vec3 first = at(spec.first);
    const Vec3 other = at(spec.symmetric.empty() ? spec.second : spec.symmetric);
    // Metres become whole centimetres before the limits are taken from them: 0.42 m is shown as
    // 42, with limits of 34 and 50 after rounding 33.6 and 50.4.
    const int shown = static_cast<int>(std::lround(glm::length(other - first) * 100.0f));
    json part = {{"part_type", Int(spec.type)},
                 {"motion_type", Int(spec.motion)},
                 {"first", spec.first},
                 {"static_first", false},
                 {"static_second", false},
                 {"static_symmetric", false},
                 {"current_visible_distance", shown},
                 {"min_visible_distance", static_cast<int>(std::lround(shown * 0.8))},
                 {"max_visible_distance", static_cast<int>(std::lround(shown * 1.2))},
                 {"intermediate", json::array()}};
    // An absent joint is left out as a key instead of being written as an empty name.
    if (!spec.second.empty()) part["second"] = spec.second;
    if (!spec.symmetric.empty()) part["symmetric"] = spec.symmetric;
    for (const std::string& name : spec.intermediate) {
      // Called for its check alone; the position is not used.
      at(name);
      part["intermediate"].push_back(name);
    }
    parts.push_back(part);
  }
  return parts;
}

json AnatomyJointsJson(const Skeleton& skeleton) {
  json joints = json::array();
  for (const Joint& joint : skeleton.joints) {
    // Helper joints without a body part do not appear in the list.
    if (!joint.body_part) continue;
    // Face points crowd the head; they show only while the anatomy is adjusted.
    joints.push_back({{"node", joint.name},
                      {"body_part", Int(*joint.body_part)},
                      {"use_trigger", false},
                      {"adjusting_only", IsFacePart(*joint.body_part)}});
  }
  return joints;
}

bool IsAnkle(BodyPart part) { return part == BodyPart::LAnkle || part == BodyPart::RAnkle; }

// Names the nodes and renderers that play each role in the model, and lists the tracked joints
// with the times they draw. The fixed names, such as Hips and Skate_L, have to match the nodes of
// the exported model.
json ModelJson(const SkaterConfigurationInput& input) {
  // A clip without length counts as a still model: no animation type, an empty trigger name and no
  // trail intervals.
  const bool animated = input.duration > 0.0f;
  json renderers = json::array();
  for (const auto& renderer : input.renderers) renderers.push_back(renderer.first);
  json tracked = json::array();
  json intervals = json::array();
  for (const RecordedTrail& trail : input.trails) {
    // trail.joint must be a valid index into the skeleton's joints. The name is added even for a
    // still model, as the skip comes after it.
    tracked.push_back(input.avatar->skeleton.joints[static_cast<size_t>(trail.joint)].name);
    if (!animated) continue;
    // The span in which the body part draws: its recorded trail (none for a free leg
    // that never touches the ice), or the whole clip when trails are recorded at run time.
    const bool recorded = input.kind == BundleKind::Element;
    // An element whose sections run from 0.5 to 2.25 gets that interval, and one without sections
    // gets 0 to 0. Another kind without sections gets 0 to the clip's duration.
    const float from = trail.sections.empty() ? 0.0f : trail.sections.front().time;
    const float to = !trail.sections.empty() ? trail.sections.back().time
                     : recorded              ? 0.0f
                                             : input.duration;
    // Ankles draw from the toe in blade quality; any other tracked part uses the wrist emission
    // point and default quality.
    const bool ankle = IsAnkle(trail.body_part);
    intervals.push_back(
        {{"body_part", Int(trail.body_part)},
         {"trail_quality", Int(ankle ? TrailQuality::Blade_section : TrailQuality::Default)},
         {"emission_point", Int(ankle ? EmissionPoint::Toe : EmissionPoint::Wrist)},
         {"time_interval", {Rounded(from, 1e-5), Rounded(to, 1e-5)}}});
  }
  return {
      {"base", kModelBaseNode},
      {"motion", "Hips"},
      {"rotation", "Hips"},
      {"forward", kModelForwardNode},
      {"spin", "Hips"},
      {"center", kModelCenterNode},
      {"foot_renderer_left", "Skate_L"},
      {"foot_renderer_right", "Skate_R"},
      {"renderers", renderers},
      {"model_fbx", "Body"},
      {"animation_type", Int(animated ? ModelAnimationType::Animated : ModelAnimationType::None)},
      {"animation_trigger_name", animated ? input.key : std::string()},
      {"starting_outlook_mode", Int(OutlookMode::Left)},
      {"tracked_joints", tracked},
      {"trail_time_intervals", intervals},
      {"min_axles_altitude", 0.05},
      {"max_axles_altitude", 1.85},
      {"spotlight_offset", {0.0, 3.0, 0.0}},
      {"spotlight_angles", {30.0, 0.0, 0.0}}};
}

// Writes one emitter per trail, in the order of tracked_joints. Only ankles get probes, front to
// back, and only elements carry recorded sections; elsewhere both arrays are present but empty.
json TrailEmittersJson(const SkaterConfigurationInput& input) {
  json emitters = json::array();
  for (const RecordedTrail& trail : input.trails) {
    json probes = json::array();
    if (IsAnkle(trail.body_part)) {
      // The sides are 0 for left and 1 for right, as ProbeNodeName expects them.
      const int side = trail.body_part == BodyPart::LAnkle ? 0 : 1;
      for (ProbePlace place : {ProbePlace::Front, ProbePlace::Middle, ProbePlace::Back}) {
        probes.push_back(ProbeNodeName(side, place));
      }
    }
    json sections = json::array();
    if (input.kind == BundleKind::Element) {
      for (const TrailSectionRecord& section : trail.sections)
        sections.push_back(SectionJson(section));
    }
    emitters.push_back(
        {{"joint", input.avatar->skeleton.joints[static_cast<size_t>(trail.joint)].name},
         {"body_part", Int(trail.body_part)},
         {"visualization_mode", Int(trail.mode)},
         {"probes", probes},
         {"sections", sections}});
  }
  return emitters;
}

// For each quality level, lists every renderer with the materials it uses at that level. The order
// of a renderer's slots is kept, so its material indices line up with them.
json QualityStandardsJson(const SkaterConfigurationInput& input) {
  json standards = json::array();
  for (int level = 0; level < kQualityLevelCount; ++level) {
    json renderers = json::array();
    for (const auto& [name, slots] : input.renderers) {
      json materials = json::array();
      for (MaterialSlot slot : slots) materials.push_back(QualityMaterialIndex(level, slot));
      // Shadows are cast at each level except Low, while receiving them stays on throughout.
      renderers.push_back({{"renderer", name},
                           {"cast_shadows", level != Int(GraphicsQualityLevel::Low)},
                           {"receive_shadows", true},
                           {"opaque_materials", materials},
                           {"transparent_materials", json::array()}});
    }
    standards.push_back({{"graphics_quality", level}, {"specific_renderers", renderers}});
  }
  return standards;
}

}  // namespace

const char* BundleKindText(BundleKind kind) {
  switch (kind) {
    case BundleKind::Element:
      return "element";
    case BundleKind::Standard:
      return "standard";
    case BundleKind::Avatar:
      return "avatar";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new kind is not handled.
  return "element";
}

// The enumerators' values index kPlaces, so ProbePlace has to keep the order front, middle, back
// from 0. Side 1 with Back gives "Probe Back_R".
std::string ProbeNodeName(int side, ProbePlace place) {
  static constexpr const char* kPlaces[] = {"Front", "Middle", "Back"};
  return std::string("Probe ") + kPlaces[static_cast<int>(place)] + (side == 0 ? "_L" : "_R");
}

// Materials lie in blocks of kMaterialSlotCount. Level 0 starts at the second block, so the first
// block is never returned; level 1 with slot 2 gives two blocks plus 2. The material list has to
// be written in the same order.
int QualityMaterialIndex(int level, MaterialSlot slot) {
  VELMORA_CHECK(level >= 0 && level < kQualityLevelCount);
  return kMaterialSlotCount * (1 + level) + static_cast<int>(slot);
}

// A section is a flat array of ten values without keys, so a reader depends on this order: state,
// start x, y, z, end x, y, z, the two widths and the time. Lengths are rounded to 1e-4 and the
// time to 1e-5.
json SectionJson(const TrailSectionRecord& s) {
  const json start = GltfPoint(s.start), end = GltfPoint(s.end);
  return json::array({Int(s.state), start[0], start[1], start[2], end[0], end[1], end[2],
                      Rounded(s.start_width, 1e-4), Rounded(s.end_width, 1e-4),
                      Rounded(s.time, 1e-5)});
}

// Needs input.avatar, whose skeleton the sections are built from; a null one trips the check,
// whose fallback result is an empty object.
json SkaterConfiguration(const SkaterConfigurationInput& input) {
  VELMORA_CHECK_OR_RETURN(input.avatar != nullptr, json::object());
  const ElementId& e = input.element;
  json configuration = {{"format", kConfigurationFormat},
                        {"kind", BundleKindText(input.kind)},
                        {"figure_skater",
                         {{"avatar_type", Int(e.avatar)},
                          {"action", Int(e.action)},
                          {"feature", Int(e.feature)},
                          {"option", Int(e.option)},
                          {"spin", Int(e.spin)}}},
                        {"version", {{"fbx_name", input.key}, {"model_name", ""}}},
                        {"model", ModelJson(input)},
                        {"anatomy_joints", AnatomyJointsJson(input.avatar->skeleton)},
                        {"anatomy_parts", AnatomyPartsJson(input.avatar->skeleton)},
                        {"trail_emitters", TrailEmittersJson(input)}};
  // Other kinds lack this key altogether, so a reader has to accept its absence.
  if (input.kind == BundleKind::Standard)
    configuration["quality_standards"] = QualityStandardsJson(input);
  return configuration;
}

}  // namespace velmora::studio
