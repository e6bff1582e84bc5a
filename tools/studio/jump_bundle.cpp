#include "tools/studio/jump_bundle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/check.h"
#include "tools/studio/jump_synthesis.h"
#include "tools/studio/skater_configuration.h"

namespace velmora::studio {

namespace {

using nlohmann::json;

// glTF component types and buffer-view targets.
constexpr int kFloat = 5126;
constexpr int kUnsignedByte = 5121;
constexpr int kShort = 5122;
constexpr int kByte = 5120;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Quantisation step of mesh positions, metres: a tenth of a millimetre keeps
// a 3.2 m range in shorts.
constexpr float kPositionStep = 1e-4f;

// Model space to glTF space: a mirror in x.
Vec3 Out(Vec3 v) { return {-v.x, v.y, v.z}; }
Quat Out(Quat q) { return {q.w, q.x, -q.y, -q.z}; }

const char* SlotName(MaterialSlot slot) {
  switch (slot) {
    case MaterialSlot::Skin:
      return "Skin";
    case MaterialSlot::Hair:
      return "Hair";
    case MaterialSlot::Top:
      return "Top";
    case MaterialSlot::Bottom:
      return "Bottom";
    case MaterialSlot::Boot:
      return "Boot";
    case MaterialSlot::Blade:
      return "Blade";
  }
  return "Skin";
}

class GlbBuilder {
 public:
  json document = json::object();

  // Appends bytes as one buffer view, 4-byte aligned; returns the view's index.
  int View(const void* data, size_t size, int target, int stride = 0) {
    while (bin_.size() % 4 != 0) bin_.push_back(0);
    json view = {{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", size}};
    if (target != 0) view["target"] = target;
    if (stride != 0) view["byteStride"] = stride;
    const auto* bytes = static_cast<const uint8_t*>(data);
    bin_.insert(bin_.end(), bytes, bytes + size);
    document["bufferViews"].push_back(view);
    return static_cast<int>(document["bufferViews"].size() - 1);
  }
  int Accessor(int view, int component, size_t count, const char* type, bool normalized = false) {
    json accessor = {
        {"bufferView", view}, {"componentType", component}, {"count", count}, {"type", type}};
    if (normalized) accessor["normalized"] = true;
    document["accessors"].push_back(accessor);
    return static_cast<int>(document["accessors"].size() - 1);
  }
  template <typename T>
  int FloatAccessor(const std::vector<T>& values, const char* type, int target, int width,
                    bool bounds) {
    const int view = View(values.data(), values.size() * sizeof(T), target);
    const int index = Accessor(view, kFloat, values.size(), type);
    if (bounds) {
      std::vector<float> lo(width, 1e30f), hi(width, -1e30f);
      for (const T& v : values) {
        const float* f = reinterpret_cast<const float*>(&v);
        for (int k = 0; k < width; ++k) {
          lo[k] = std::min(lo[k], f[k]);
          hi[k] = std::max(hi[k], f[k]);
        }
      }
      document["accessors"][index]["min"] = lo;
      document["accessors"][index]["max"] = hi;
    }
    return index;
  }

  std::vector<uint8_t> Finish() {
    while (bin_.size() % 4 != 0) bin_.push_back(0);
    document["buffers"] = json::array({{{"byteLength", bin_.size()}}});
    std::string text = document.dump();
    while (text.size() % 4 != 0) text.push_back(' ');
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    const uint32_t total =
        12 + 8 + static_cast<uint32_t>(text.size()) + 8 + static_cast<uint32_t>(bin_.size());
    u32(0x46546C67u);  // "glTF"
    u32(2);
    u32(total);
    u32(static_cast<uint32_t>(text.size()));
    u32(0x4E4F534Au);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    u32(static_cast<uint32_t>(bin_.size()));
    u32(0x004E4942u);  // "BIN\0"
    out.insert(out.end(), bin_.begin(), bin_.end());
    return out;
  }

 private:
  std::vector<uint8_t> bin_;
};

// Weights as unsigned bytes that sum to exactly 255, the largest rounding error
// going to the strongest influence.
std::array<uint8_t, 4> ByteWeights(Vec4 w) {
  std::array<uint8_t, 4> out{};
  int sum = 0, strongest = 0;
  for (int k = 0; k < 4; ++k) {
    out[k] = static_cast<uint8_t>(std::clamp(static_cast<int>(w[k] * 255.0f + 0.5f), 0, 255));
    sum += out[k];
    if (w[k] > w[strongest]) strongest = k;
  }
  out[strongest] = static_cast<uint8_t>(std::clamp(out[strongest] + 255 - sum, 0, 255));
  return out;
}

// The mesh with one primitive per material slot in use; `slots` gets the slot of
// each primitive, in order.
json MeshJson(GlbBuilder& glb, const SkinnedMesh& mesh,
              const std::array<int, kMaterialSlotCount>& materials,
              std::vector<MaterialSlot>& slots) {
  const size_t n = mesh.positions.size();
  // Positions as shorts in steps of kPositionStep metres, normals as normalised
  // bytes (KHR_mesh_quantization), each padded to a 4-byte stride.
  std::vector<std::array<int16_t, 4>> positions(n);
  std::vector<std::array<int8_t, 4>> normals(n);
  std::vector<std::array<uint8_t, 4>> colours(n), joints(n), weights(n);
  std::array<int, 3> lo{32767, 32767, 32767}, hi{-32768, -32768, -32768};
  for (size_t v = 0; v < n; ++v) {
    const Vec3 p = Out(mesh.positions[v]) / kPositionStep;
    const Vec3 normal = Out(glm::normalize(mesh.normals[v]));
    for (int k = 0; k < 3; ++k) {
      VELMORA_CHECK(std::abs(p[k]) < 32767.0f);
      positions[v][k] = static_cast<int16_t>(std::lround(p[k]));
      lo[k] = std::min<int>(lo[k], positions[v][k]);
      hi[k] = std::max<int>(hi[k], positions[v][k]);
      normals[v][k] = static_cast<int8_t>(std::lround(std::clamp(normal[k], -1.0f, 1.0f) * 127.0f));
    }
    positions[v][3] = 0;
    normals[v][3] = 0;
    const Vec3 c = v < mesh.colours.size() ? mesh.colours[v] : Vec3(1.0f);
    for (int k = 0; k < 3; ++k) {
      colours[v][k] =
          static_cast<uint8_t>(std::clamp(static_cast<int>(c[k] * 255.0f + 0.5f), 0, 255));
    }
    colours[v][3] = 255;
    weights[v] = ByteWeights(mesh.weights[v]);
    for (int k = 0; k < 4; ++k) {
      VELMORA_CHECK(mesh.joints[v][k] < 256);
      // An influence without weight names joint 0, as validators prefer.
      joints[v][k] = weights[v][k] == 0 ? 0 : static_cast<uint8_t>(mesh.joints[v][k]);
    }
  }
  json attributes = {
      {"POSITION",
       glb.Accessor(glb.View(positions.data(), n * 8, kArrayBuffer, 8), kShort, n, "VEC3")},
      {"NORMAL",
       glb.Accessor(glb.View(normals.data(), n * 4, kArrayBuffer, 4), kByte, n, "VEC3", true)},
      {"COLOR_0",
       glb.Accessor(glb.View(colours.data(), n * 4, kArrayBuffer), kUnsignedByte, n, "VEC4", true)},
      {"JOINTS_0",
       glb.Accessor(glb.View(joints.data(), n * 4, kArrayBuffer), kUnsignedByte, n, "VEC4")},
      {"WEIGHTS_0", glb.Accessor(glb.View(weights.data(), n * 4, kArrayBuffer), kUnsignedByte, n,
                                 "VEC4", true)}};
  glb.document["accessors"][attributes["POSITION"].get<int>()]["min"] = lo;
  glb.document["accessors"][attributes["POSITION"].get<int>()]["max"] = hi;
  json primitives = json::array();
  const bool small = n <= 65535;
  for (int slot = 0; slot < kMaterialSlotCount; ++slot) {
    std::vector<uint16_t> short_indices;
    std::vector<uint32_t> long_indices;
    for (size_t t = 0; t < mesh.Triangle_count(); ++t) {
      if (static_cast<int>(mesh.triangle_materials[t]) != slot) continue;
      // The mirror turns the winding; swapping two corners turns it back.
      for (size_t k : {size_t{0}, size_t{2}, size_t{1}}) {
        const uint32_t index = mesh.indices[3 * t + k];
        if (small)
          short_indices.push_back(static_cast<uint16_t>(index));
        else
          long_indices.push_back(index);
      }
    }
    const size_t count = small ? short_indices.size() : long_indices.size();
    if (count == 0) continue;
    const int view = small ? glb.View(short_indices.data(), count * 2, kElementArrayBuffer)
                           : glb.View(long_indices.data(), count * 4, kElementArrayBuffer);
    const int accessor = glb.Accessor(view, small ? kUnsignedShort : kUnsignedInt, count, "SCALAR");
    primitives.push_back(
        {{"attributes", attributes}, {"indices", accessor}, {"material", materials[slot]}});
    slots.push_back(static_cast<MaterialSlot>(slot));
  }
  return {{"name", mesh.name}, {"primitives", primitives}};
}

struct MaterialLook {
  double metallic;
  double roughness;
};

// The slot's look at a graphics quality (-1: the bundle's own six materials, which
// are the High look): Low gives up the blade's mirror shine.
MaterialLook LookOf(MaterialSlot slot, int level) {
  const bool blade = slot == MaterialSlot::Blade;
  if (level == static_cast<int>(GraphicsQualityLevel::Low))
    return {blade ? 0.5 : 0.0, blade ? 0.45 : 0.9};
  return {blade ? 1.0 : 0.0, blade ? 0.25 : 0.8};
}

const char* LevelName(int level) {
  static constexpr const char* kNames[] = {"Low", "Medium", "High"};
  return kNames[level];
}

json MaterialJson(MaterialSlot slot, int level) {
  const MaterialLook look = LookOf(slot, level);
  std::string name = SlotName(slot);
  if (level >= 0) name += std::string(" ") + LevelName(level);
  return {{"name", name},
          {"pbrMetallicRoughness",
           {{"baseColorFactor", {1.0, 1.0, 1.0, 1.0}},
            {"metallicFactor", look.metallic},
            {"roughnessFactor", look.roughness}}},
          {"extras", {{"shader", "Lit"}}}};
}

// Yaw (radians about +Y, model space) of the root's travel over the ice around
// `seconds`; 0 when it stands still there.
float TravelYaw(const JumpClip& clip, float seconds) {
  constexpr float kHalfWindow = 0.05f;
  const Vec3 a = SampleClip(clip, seconds - kHalfWindow).root_translation;
  const Vec3 b = SampleClip(clip, seconds + kHalfWindow).root_translation;
  const Vec3 d = b - a;
  if (d.x * d.x + d.z * d.z < 1e-8f) return 0.0f;
  return std::atan2(d.x, d.z);
}

json Translation(Vec3 model_space) {
  const Vec3 t = Out(model_space);
  return {t.x, t.y, t.z};
}

// One skater bundle; `clip` is null for a model without animation.
std::vector<uint8_t> WriteSkaterGlb(const Avatar& avatar, const JumpClip* clip, BundleKind kind,
                                    const ElementId& element) {
  VELMORA_CHECK_OR_RETURN(!avatar.body.positions.empty(), {});
  VELMORA_CHECK_OR_RETURN(clip == nullptr || !clip->frames.empty(), {});
  const Skeleton& skeleton = avatar.skeleton;
  const size_t joint_count = skeleton.joints.size();
  const std::string key = ElementKey(element);
  GlbBuilder glb;
  json& doc = glb.document;
  doc["asset"] = {{"version", "2.0"}, {"generator", "velmora-studio"}};
  doc["extensionsUsed"] = {"KHR_mesh_quantization"};
  doc["extensionsRequired"] = {"KHR_mesh_quantization"};

  // Materials: one per slot, the colour from the vertices; a reference model adds
  // the materials of each graphics quality after them.
  std::array<int, kMaterialSlotCount> materials{};
  for (int slot = 0; slot < kMaterialSlotCount; ++slot) {
    doc["materials"].push_back(MaterialJson(static_cast<MaterialSlot>(slot), -1));
    materials[slot] = slot;
  }
  if (kind == BundleKind::Standard) {
    for (int level = 0; level < kQualityLevelCount; ++level) {
      for (int slot = 0; slot < kMaterialSlotCount; ++slot) {
        VELMORA_CHECK(QualityMaterialIndex(level, static_cast<MaterialSlot>(slot)) ==
                      static_cast<int>(doc["materials"].size()));
        doc["materials"].push_back(MaterialJson(static_cast<MaterialSlot>(slot), level));
      }
    }
  }

  // Nodes 0..joint_count-1 are the joints, in skeleton order.
  const std::vector<Vec3> rest = skeleton.RestPositions();
  for (size_t i = 0; i < joint_count; ++i) {
    const Joint& joint = skeleton.joints[i];
    doc["nodes"].push_back(
        {{"name", joint.name},
         {"translation", Translation(joint.parent < 0 ? rest[i] : joint.rest_offset)}});
  }
  for (size_t i = 0; i < joint_count; ++i) {
    const int parent = skeleton.joints[i].parent;
    if (parent >= 0) doc["nodes"][parent]["children"].push_back(i);
  }

  // The skin: the bind pose is the rest pose, whose rotations are identities.
  std::vector<Mat4> inverse_bind(joint_count);
  // They also turn the meshes' quantised positions back into metres.
  for (size_t i = 0; i < joint_count; ++i) {
    inverse_bind[i] =
        glm::translate(Mat4(1.0f), -Out(rest[i])) * glm::scale(Mat4(1.0f), Vec3(kPositionStep));
  }
  json skin_joints = json::array();
  for (size_t i = 0; i < joint_count; ++i) skin_joints.push_back(i);
  const int ibm = glb.Accessor(glb.View(inverse_bind.data(), joint_count * sizeof(Mat4), 0), kFloat,
                               joint_count, "MAT4");
  doc["skins"].push_back({{"name", "Skeleton"},
                          {"joints", skin_joints},
                          {"skeleton", 0},
                          {"inverseBindMatrices", ibm}});

  // Meshes: skinned mesh nodes hang directly under the base beside the skeleton;
  // a skin follows its joints, not the transforms above its mesh.
  json base_children = json::array();
  base_children.push_back(0);
  const SkinnedMesh* meshes[] = {&avatar.body, &avatar.skates[0], &avatar.skates[1]};
  std::vector<std::pair<std::string, std::vector<MaterialSlot>>> renderers;
  for (const SkinnedMesh* mesh : meshes) {
    std::vector<MaterialSlot> slots;
    doc["meshes"].push_back(MeshJson(glb, *mesh, materials, slots));
    renderers.emplace_back(mesh->name, std::move(slots));
    base_children.push_back(doc["nodes"].size());
    doc["nodes"].push_back({{"name", mesh->name}, {"mesh", doc["meshes"].size() - 1}, {"skin", 0}});
  }

  // Still nodes of the model hierarchy: the base (the scene's root), its forward
  // child along the travel at take-off, and the body's centre under the pelvis.
  const size_t base = doc["nodes"].size();
  doc["nodes"].push_back({{"name", kModelBaseNode}});
  base_children.push_back(doc["nodes"].size());
  json forward = {{"name", kModelForwardNode}};
  if (kind == BundleKind::Element && clip != nullptr) {
    const float take_off = PlannedTiming(JumpKindFor(element.action, element.feature)).take_off;
    const Quat q =
        Out(engine::AngleAxis(TravelYaw(*clip, take_off) * engine::kRadToDeg, engine::axis::kUp));
    forward["rotation"] = {q.x, q.y, q.z, q.w};
  }
  doc["nodes"].push_back(forward);
  const int hips = avatar.indices.hips;
  const Vec3 centre = CentreOfMass(skeleton, ComputeWorld(skeleton, RestPose(skeleton)));
  doc["nodes"][hips]["children"].push_back(doc["nodes"].size());
  doc["nodes"].push_back(
      {{"name", kModelCenterNode}, {"translation", Translation(centre - rest[hips])}});

  // Contact probes on each blade, trigger spheres at the lower edge of the runner.
  const SkateProbes probes = ProbesOf(avatar.blade);
  for (int side = 0; side < 2; ++side) {
    for (ProbePlace place : {ProbePlace::Front, ProbePlace::Middle, ProbePlace::Back}) {
      doc["nodes"][avatar.indices.ankle[side]]["children"].push_back(doc["nodes"].size());
      doc["nodes"].push_back({{"name", ProbeNodeName(side, place)},
                              {"translation", Translation(probes.centres[static_cast<int>(place)])},
                              {"extras",
                               {{"collider",
                                 {{"type", "sphere"},
                                  {"center", {0.0, 0.0, 0.0}},
                                  {"radius", probes.radius},
                                  {"trigger", true}}}}}});
    }
  }

  SkaterConfigurationInput configuration;
  configuration.kind = kind;
  configuration.avatar = &avatar;
  configuration.element = element;
  configuration.key = key;
  configuration.duration = clip != nullptr ? clip->Duration() : 0.0f;
  configuration.renderers = renderers;
  if (kind == BundleKind::Element && clip != nullptr) {
    configuration.trails = RecordTrails(avatar, *clip);
  } else {
    // Emitters and probes without a recorded trail.
    for (BodyPart part : kTrackedBodyParts) {
      RecordedTrail trail;
      trail.body_part = part;
      trail.joint = skeleton.FindBodyPart(part);
      const bool ankle = part == BodyPart::LAnkle || part == BodyPart::RAnkle;
      trail.mode = ankle ? TrailVisualizationMode::Surface : TrailVisualizationMode::Always;
      configuration.trails.push_back(trail);
    }
  }
  doc["nodes"][base]["children"] = base_children;
  doc["nodes"][base]["extras"] = {{"velmora", SkaterConfiguration(configuration)}};

  json scene = json::object();
  scene["name"] = std::string(AvatarName(avatar.proportions.type)) + " " + key;
  scene["nodes"] = json::array({base});
  doc["scenes"].push_back(scene);
  doc["scene"] = 0;
  if (clip == nullptr) return glb.Finish();

  // The animation: a rotation channel per joint and the root's translation.
  const size_t frames = clip->frames.size();
  std::vector<float> times(frames);
  for (size_t f = 0; f < frames; ++f) times[f] = static_cast<float>(f) / clip->sample_rate;
  const int input = glb.FloatAccessor(times, "SCALAR", 0, 1, true);
  json samplers = json::array(), channels = json::array();
  for (size_t i = 0; i < joint_count; ++i) {
    std::vector<Quat> rotations(frames);
    for (size_t f = 0; f < frames; ++f) {
      Quat q = Out(glm::normalize(clip->frames[f].local_rotations[i]));
      // Neighbouring keys in one hemisphere, so interpolation takes the short way.
      if (f > 0 && glm::dot(q, rotations[f - 1]) < 0.0f) q = -q;
      rotations[f] = q;
    }
    // Keys as normalised shorts (x, y, z, w): a 1/32767 step is far below what
    // an eye sees on a limb, at half the size of floats.
    std::vector<std::array<int16_t, 4>> xyzw(frames);
    for (size_t f = 0; f < frames; ++f) {
      const float c[4] = {rotations[f].x, rotations[f].y, rotations[f].z, rotations[f].w};
      for (int k = 0; k < 4; ++k) {
        xyzw[f][k] = static_cast<int16_t>(std::lround(std::clamp(c[k], -1.0f, 1.0f) * 32767.0f));
      }
    }
    const int output =
        glb.Accessor(glb.View(xyzw.data(), frames * 8, 0), kShort, frames, "VEC4", true);
    samplers.push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
    channels.push_back(
        {{"sampler", samplers.size() - 1}, {"target", {{"node", i}, {"path", "rotation"}}}});
  }
  std::vector<Vec3> root(frames);
  for (size_t f = 0; f < frames; ++f) root[f] = Out(clip->frames[f].root_translation);
  const int root_output = glb.FloatAccessor(root, "VEC3", 0, 3, false);
  samplers.push_back({{"input", input}, {"output", root_output}, {"interpolation", "LINEAR"}});
  channels.push_back(
      {{"sampler", samplers.size() - 1}, {"target", {{"node", 0}, {"path", "translation"}}}});
  doc["animations"].push_back({{"name", key}, {"samplers", samplers}, {"channels", channels}});
  return glb.Finish();
}

}  // namespace

std::vector<uint8_t> WriteJumpGlb(const Avatar& avatar, const JumpClip& clip) {
  return WriteSkaterGlb(avatar, &clip, BundleKind::Element, clip.element);
}

std::vector<uint8_t> WriteStandardGlb(const Avatar& avatar) {
  return WriteSkaterGlb(avatar, nullptr, BundleKind::Standard,
                        StandardElement(avatar.proportions.type));
}

std::vector<uint8_t> WriteIdleGlb(const Avatar& avatar, const JumpClip& idle) {
  return WriteSkaterGlb(avatar, &idle, BundleKind::Avatar, IdleElement(avatar.proportions.type));
}

}  // namespace velmora::studio
