#pragma once

// The skater configuration a bundle carries for the application's components, as
// the `extras.velmora` object of the bundle's root node (docs/bundle-format.md):
// element identity and version, the model hierarchy by node name, the anatomy
// joints and parts, the trail emitters with their probes and recorded trails, and
// for an avatar's reference model its quality standards. Positions leave in glTF
// space (x negated), like the nodes.

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/trail_recording.h"

namespace velmora::studio {

// What a bundle is to the application.
enum class BundleKind {
  Element,   // a downloadable jump, with its recorded trails
  Standard,  // an avatar's reference model: at rest, holding the quality standards
  Avatar,    // the idle avatar of the avatar screen: a loop, trails recorded at run time
};
const char* BundleKindText(BundleKind kind);  // "element", "standard", "avatar"

// Node names of the hierarchy the studio adds around the skeleton.
inline constexpr const char* kModelBaseNode = "Model Base";
inline constexpr const char* kModelForwardNode = "Model Forward";
inline constexpr const char* kModelCenterNode = "Model Center";
// "Probe Front_L", "Probe Middle_R", ...; side 0 is left.
std::string ProbeNodeName(int side, ProbePlace place);

// Materials of each graphics quality (Low, Medium, High) follow the bundle's six
// slot materials in the materials array: level q, slot s is 6 + 6q + s.
inline constexpr int kQualityLevelCount = 3;
int QualityMaterialIndex(int level, MaterialSlot slot);

struct SkaterConfigurationInput {
  BundleKind kind = BundleKind::Element;
  const Avatar* avatar = nullptr;
  ElementId element;
  std::string key;                    // the clip's name and the version's source name
  float duration = 0.0f;              // seconds of the clip; 0 without one
  std::vector<RecordedTrail> trails;  // one per tracked body part; sections only for elements
  // Renderer names with the material slot of each of their primitives, in order.
  std::vector<std::pair<std::string, std::vector<MaterialSlot>>> renderers;
};

nlohmann::json SkaterConfiguration(const SkaterConfigurationInput& input);

// A section as the bundle stores it: state, start (x, y, z), end (x, y, z), start
// width, end width, time; glTF space, rounded to a tenth of a millimetre and ten
// microseconds.
nlohmann::json SectionJson(const TrailSectionRecord& section);

}  // namespace velmora::studio
