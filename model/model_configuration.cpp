/*
 * Turns the "velmora" object stored with a bundle into a configured ModelFigureSkater on the
 * instance's root. ConfigurationReader looks members up by key and nodes by name, and collects a
 * message for what it cannot use while reading goes on with defaults. The order matters:
 * AddAnatomyJoints places the joints that ReadTracking and ReadAnatomyParts look up afterwards,
 * and the model is filled in while the root is inactive. MakeBundleMaterials supplies the list
 * that the quality standards index into.
 */
#include "model/model_configuration.h"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "model/anatomy_joint.h"
#include "model/bundle_nodes.h"
#include "model/model_version.h"
#include "model/quality_standard.h"

namespace orvant::velmora {

namespace {

using engine::bundle::ExtrasValue;

// Reads one configuration, collecting what it cannot use.
class ConfigurationReader {
 public:
  // Both references are kept, so the root and the message list must outlive the reader. Messages
  // are appended to whatever the list already holds.
  ConfigurationReader(engine::SceneObject& root, std::vector<std::string>& errors)
      : root_(root), errors_(errors) {}

  void Error(const std::string& text) { errors_.push_back(text); }

  // The node named `name` in the instance (the root included).
  engine::SceneObject* Node(const std::string& name) const { return FindNamedNode(root_, name); }

  // The node a string member names; null (with a message) when it is not a
  // string or names no node. A missing member gives null without a message.
  engine::SceneObject* NodeMember(const ExtrasValue& object, std::string_view key,
                                  std::string_view where) {
    const ExtrasValue* value = object.Find(key);
    if (!value) return nullptr;
    if (!value->Is_string()) {
      Error(std::string(where) + "." + std::string(key) + " is not a node name");
      return nullptr;
    }
    engine::SceneObject* node = Node(value->AsString());
    if (!node)
      Error(std::string(where) + "." + std::string(key) + ": no node \"" + value->AsString() +
            "\"");
    // Null can mean a silent missing member or a reported bad one. Callers that require the member
    // test Find themselves to tell the two apart.
    return node;
  }

  // The anatomy joint on the node a member names; null (with a message) when the
  // node has none.
  AnatomyJoint* JointMember(const ExtrasValue& object, std::string_view key,
                            std::string_view where) {
    engine::SceneObject* node = NodeMember(object, key, where);
    if (!node) return nullptr;
    AnatomyJoint* joint = node->GetComponent<AnatomyJoint>();
    if (!joint)
      Error(std::string(where) + "." + std::string(key) + ": \"" + node->Name() +
            "\" is no anatomy joint");
    return joint;
  }

  // A whole number member; `fallback` when missing, with a message when malformed.
  int32_t Integer(const ExtrasValue& object, std::string_view key, int32_t fallback,
                  std::string_view where) {
    const ExtrasValue* value = object.Find(key);
    if (!value) return fallback;
    std::optional<int32_t> read = AsInteger(*value);
    if (!read) {
      Error(std::string(where) + "." + std::string(key) + " is not a whole number");
      return fallback;
    }
    return *read;
  }

  // A finite number narrowed to float. A missing member gives `fallback` silently; one of another
  // type, such as a text "0.05", gives it with a message.
  float Real(const ExtrasValue& object, std::string_view key, float fallback,
             std::string_view where) {
    const ExtrasValue* value = object.Find(key);
    if (!value) return fallback;
    if (!value->Is_number() || !std::isfinite(value->number)) {
      Error(std::string(where) + "." + std::string(key) + " is not a number");
      return fallback;
    }
    return static_cast<float>(value->number);
  }

  // Accepts true and false only; the numbers 0 and 1 are reported and `fallback` is used.
  bool Boolean(const ExtrasValue& object, std::string_view key, bool fallback,
               std::string_view where) {
    const ExtrasValue* value = object.Find(key);
    if (!value) return fallback;
    if (!value->Is_bool()) {
      Error(std::string(where) + "." + std::string(key) + " is not true or false");
      return fallback;
    }
    return value->boolean;
  }

  // Gives no value rather than a fallback, so the caller keeps the member's own default. A missing
  // member is silent; a list of the wrong length or with an element that is not a finite number is
  // reported.
  std::optional<engine::Vec3> Vector(const ExtrasValue& object, std::string_view key,
                                     std::string_view where) {
    const ExtrasValue* value = object.Find(key);
    if (!value) return std::nullopt;
    if (value->Is_array() && value->Size() == 3) {
      engine::Vec3 v;
      bool numbers = true;
      for (int i = 0; i < 3; ++i) {
        const ExtrasValue& element = value->array[static_cast<std::size_t>(i)];
        // One bad element spoils the whole vector: [1, "x", 3] clears the flag at the second
        // element, it stays cleared at the third, and the message below follows.
        numbers = numbers && element.Is_number() && std::isfinite(element.number);
        v[i] = static_cast<float>(element.number);
      }
      if (numbers) return v;
    }
    Error(std::string(where) + "." + std::string(key) + " is not three numbers");
    return std::nullopt;
  }

  // An array member; null when missing (no message) or not an array (message).
  const ExtrasValue* Array(const ExtrasValue& object, std::string_view key,
                           std::string_view where) {
    const ExtrasValue* value = object.Find(key);
    if (!value) return nullptr;
    if (!value->Is_array()) {
      Error(std::string(where) + "." + std::string(key) + " is not a list");
      return nullptr;
    }
    return value;
  }

  // Takes numbers without a fraction inside the int32_t range: 3.0 gives 3, while 2.5 and
  // 2147483648 give nothing. Both limits are exact as doubles, so the final cast cannot overflow.
  // It is static and public so that BundleMaterial can use it on a list element, which has no key.
  static std::optional<int32_t> AsInteger(const ExtrasValue& value) {
    if (!value.Is_number() || !std::isfinite(value.number) ||
        value.number != std::floor(value.number) ||
        value.number < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        value.number > static_cast<double>(std::numeric_limits<int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<int32_t>(value.number);
  }

 private:
  engine::SceneObject& root_;
  std::vector<std::string>& errors_;
};

// glTF space to the scene's, as the engine reads the nodes.
engine::Vec3 FromFilePosition(engine::Vec3 v) { return engine::gltf::FromGltfPosition(v); }

// Puts an AnatomyJoint on every node the list names. It has to run before JointMember,
// ReadAnatomyParts and ReadTracking, which only look for joints and do not create them.
void AddAnatomyJoints(ConfigurationReader& reader, const ExtrasValue& velmora) {
  const ExtrasValue* joints = reader.Array(velmora, "anatomy_joints", "velmora");
  if (!joints) return;
  for (std::size_t i = 0; i < joints->array.size(); ++i) {
    const ExtrasValue& entry = joints->array[i];
    const std::string where = "anatomy_joints[" + std::to_string(i) + "]";
    if (!entry.Is_object()) {
      reader.Error(where + " is not an object");
      continue;
    }
    engine::SceneObject* node = reader.NodeMember(entry, "node", where);
    if (!node) {
      // NodeMember says nothing about a missing member, so that case is reported here. A member
      // that is present but wrong already has its message, and the test keeps it from getting a
      // second.
      if (!entry.Find("node")) reader.Error(where + " names no node");
      continue;
    }
    // One joint a node: a second entry for the same node is reported and the first one's settings
    // stay.
    if (node->GetComponent<AnatomyJoint>()) {
      reader.Error(where + ": \"" + node->Name() + "\" already carries an anatomy joint");
      continue;
    }
    // The file stores enumerators as numbers, here and in the other casts below, so renumbering an
    // enumeration changes the meaning of existing files.
    const auto body_part = static_cast<BodyPart>(
        reader.Integer(entry, "body_part", static_cast<int32_t>(BodyPart::Body), where));
    node->AddComponent<AnatomyJoint>(body_part, reader.Boolean(entry, "use_trigger", false, where),
                                     reader.Boolean(entry, "adjusting_only", false, where));
  }
}

// Reads the parts in file order. An entry without a usable first joint is dropped, so positions in
// the result can be lower than the indices in the messages, which count the file's entries.
std::vector<AnatomyPart> ReadAnatomyParts(ConfigurationReader& reader, const ExtrasValue& velmora) {
  std::vector<AnatomyPart> parts;
  const ExtrasValue* entries = reader.Array(velmora, "anatomy_parts", "velmora");
  if (!entries) return parts;
  for (std::size_t i = 0; i < entries->array.size(); ++i) {
    const ExtrasValue& entry = entries->array[i];
    const std::string where = "anatomy_parts[" + std::to_string(i) + "]";
    if (!entry.Is_object()) {
      reader.Error(where + " is not an object");
      continue;
    }
    AnatomyPart part;
    part.Part_type = static_cast<HumanAnatomyPart>(reader.Integer(entry, "part_type", 0, where));
    part.Motion_type = static_cast<JointMotionType>(reader.Integer(entry, "motion_type", 0, where));
    part.First_joint = reader.JointMember(entry, "first", where);
    if (!part.First_joint) {
      if (!entry.Find("first")) reader.Error(where + " has no first joint");
      continue;
    }
    // These two joints are optional: a missing one is silent, a wrong one is reported, and the
    // part is kept with a null joint in both cases.
    part.Second_joint = reader.JointMember(entry, "second", where);
    part.Symmetric_joint = reader.JointMember(entry, "symmetric", where);
    part.Static_first_joint = reader.Boolean(entry, "static_first", false, where);
    part.Static_second_joint = reader.Boolean(entry, "static_second", false, where);
    part.Static_symmetric_joint = reader.Boolean(entry, "static_symmetric", false, where);
    part.Current_visible_distance = reader.Integer(entry, "current_visible_distance",
                                                   AnatomyPart::kDefaultVisibleDistance, where);
    part.Min_visible_distance = reader.Integer(entry, "min_visible_distance", 10, where);
    part.Max_visible_distance = reader.Integer(entry, "max_visible_distance", 30, where);
    if (const ExtrasValue* intermediate = reader.Array(entry, "intermediate", where)) {
      for (std::size_t k = 0; k < intermediate->array.size(); ++k) {
        const ExtrasValue& name = intermediate->array[k];
        // List elements have no key, so JointMember does not fit here. A value that is no text, an
        // unknown node and a node without a joint all end in the single message below.
        engine::SceneObject* node = name.Is_string() ? reader.Node(name.AsString()) : nullptr;
        AnatomyJoint* joint = node ? node->GetComponent<AnatomyJoint>() : nullptr;
        if (!joint) {
          reader.Error(where + ".intermediate[" + std::to_string(k) + "] names no anatomy joint");
          continue;
        }
        // Joints keep the order of the file, with unusable names left out.
        part.Intermediate_joints.emplace_back(joint);
      }
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// Resolves one index into the bundle's list and reports why when it cannot. With four materials, 0
// to 3 are valid and 4 gives "no material 4". The shared pointer is handed out, not a copy of the
// material, so entries with the same index draw with the same object.
std::shared_ptr<engine::render::Material> BundleMaterial(ConfigurationReader& reader,
                                                         const ExtrasValue& index,
                                                         const BundleMaterials* materials,
                                                         const std::string& where) {
  const std::optional<int32_t> read = ConfigurationReader::AsInteger(index);
  // Negative values are turned away here, before the casts to std::size_t below would make -1 a
  // huge index.
  if (!read || *read < 0) {
    reader.Error(where + " is not a material index");
    return nullptr;
  }
  // Reached only when an index is actually read, so a configuration that names no materials can be
  // loaded without the list and gives no message.
  if (!materials) {
    reader.Error(where + ": the bundle's materials were not given");
    return nullptr;
  }
  if (static_cast<std::size_t>(*read) >= materials->size() ||
      !(*materials)[static_cast<std::size_t>(*read)]) {
    reader.Error(where + ": no material " + std::to_string(*read));
    return nullptr;
  }
  return (*materials)[static_cast<std::size_t>(*read)];
}

// Adds one ModelQualityStandard component to the root for each entry that is an object and returns
// weak references in file order; the components belong to the root. The order counts, since
// CheckForModelQualityStandard takes the first standard of a quality.
std::vector<engine::WeakRef<ModelQualityStandard>> AddQualityStandards(
    ConfigurationReader& reader, engine::SceneObject& root, const ExtrasValue& velmora,
    const BundleMaterials* materials) {
  std::vector<engine::WeakRef<ModelQualityStandard>> standards;
  const ExtrasValue* entries = reader.Array(velmora, "quality_standards", "velmora");
  if (!entries) return standards;
  for (std::size_t i = 0; i < entries->array.size(); ++i) {
    const ExtrasValue& entry = entries->array[i];
    const std::string where = "quality_standards[" + std::to_string(i) + "]";
    if (!entry.Is_object()) {
      reader.Error(where + " is not an object");
      continue;
    }
    // The component exists before its members are read, so an entry with unusable renderers still
    // yields a standard, only with fewer of them or none.
    auto* standard = root.AddComponent<ModelQualityStandard>();
    standard->graphics_quality = static_cast<GraphicsQualityLevel>(reader.Integer(
        entry, "graphics_quality", static_cast<int32_t>(GraphicsQualityLevel::Auto), where));
    if (const ExtrasValue* renderers = reader.Array(entry, "specific_renderers", where)) {
      for (std::size_t r = 0; r < renderers->array.size(); ++r) {
        const ExtrasValue& item = renderers->array[r];
        const std::string item_where = where + ".specific_renderers[" + std::to_string(r) + "]";
        if (!item.Is_object()) {
          reader.Error(item_where + " is not an object");
          continue;
        }
        engine::SceneObject* node = reader.NodeMember(item, "renderer", item_where);
        auto* renderer = node ? node->GetComponent<engine::render::MeshRenderer>() : nullptr;
        if (!renderer) {
          // Reports a node without a renderer and a missing member. In the remaining case
          // NodeMember has already left its message.
          if (node || !item.Find("renderer")) reader.Error(item_where + " names no renderer");
          continue;
        }
        SpecificRenderer specific;
        specific.Specific_renderer = renderer;
        specific.Cast_shadows = reader.Boolean(item, "cast_shadows", true, item_where);
        specific.Recieve_shadows = reader.Boolean(item, "receive_shadows", true, item_where);
        // Pairs each key with the list it fills, so opaque and transparent materials go through
        // the same checks.
        for (const auto& [key, list] :
             {std::pair{"opaque_materials", &specific.Opaque_materials},
              std::pair{"transparent_materials", &specific.Transparent_materials}}) {
          const ExtrasValue* indices = reader.Array(item, key, item_where);
          if (!indices) continue;
          for (std::size_t m = 0; m < indices->array.size(); ++m) {
            auto material = BundleMaterial(reader, indices->array[m], materials,
                                           item_where + "." + key + "[" + std::to_string(m) + "]");
            // Unusable indices are left out and later ones move up: with three materials, [0, 9,
            // 2] gives a list of two, materials 0 and 2, and one message for 9.
            if (material) list->push_back(std::move(material));
          }
        }
        // `specific` is moved away here, so both material lists must be complete by this point.
        standard->specific_renderers.push_back(std::move(specific));
      }
    }
    standards.emplace_back(standard);
  }
  return standards;
}

// Fills the model's node references and its list of skin renderers from names. A reference that
// cannot be resolved is left as it was; ModelAdaptive::OnCreated later points empty motion,
// rotation, forward, center and spin slots at the base.
void ReadHierarchy(ConfigurationReader& reader, const ExtrasValue& model,
                   ModelFigureSkater& skater) {
  const std::pair<const char*, engine::WeakRef<engine::SceneObject>*> references[] = {
      {"base", &skater.model_base_transform},
      {"motion", &skater.model_motion_transform},
      {"rotation", &skater.model_rotation_transform},
      {"forward", &skater.model_forward_transform},
      {"spin", &skater.model_spin_transform},
      {"center", &skater.model_center_transform},
      {"model_fbx", &skater.model_fbx},
  };
  for (const auto& [key, slot] : references) {
    if (engine::SceneObject* node = reader.NodeMember(model, key, "model")) *slot = node;
  }
  for (const auto& [key, slot] : {std::pair{"foot_renderer_left", &skater.foot_renderer_left},
                                  std::pair{"foot_renderer_right", &skater.foot_renderer_right}}) {
    engine::SceneObject* node = reader.NodeMember(model, key, "model");
    if (!node) continue;
    // The feet need a skinned renderer in particular; a node that lacks one is reported and the
    // slot stays empty.
    auto* renderer = node->GetComponent<engine::render::SkinnedMeshRenderer>();
    if (renderer) {
      *slot = renderer;
    } else {
      reader.Error(std::string("model.") + key + ": \"" + node->Name() + "\" has no skinned mesh");
    }
  }
  // SetQuality walks this list, so a renderer that is not named here gets no quality materials and
  // is not hidden for the anatomy.
  if (const ExtrasValue* renderers = reader.Array(model, "renderers", "model")) {
    for (std::size_t i = 0; i < renderers->array.size(); ++i) {
      const ExtrasValue& name = renderers->array[i];
      engine::SceneObject* node = name.Is_string() ? reader.Node(name.AsString()) : nullptr;
      auto* renderer = node ? node->GetComponent<engine::render::MeshRenderer>() : nullptr;
      if (!renderer) {
        reader.Error("model.renderers[" + std::to_string(i) + "] names no renderer");
        continue;
      }
      skater.renderers.emplace_back(renderer);
    }
  }
}

// Fills anatomy_joints and trail_emitters as parallel lists: slot i of one belongs to slot i of
// the other, so nothing may be added to or removed from just one of them.
void ReadTracking(ConfigurationReader& reader, const ExtrasValue& model, ModelFigureSkater& skater,
                  const std::vector<ModelTrailEmitter*>& trail_emitters) {
  if (const ExtrasValue* tracked = reader.Array(model, "tracked_joints", "model")) {
    for (std::size_t i = 0; i < tracked->array.size(); ++i) {
      const ExtrasValue& name = tracked->array[i];
      engine::SceneObject* node = name.Is_string() ? reader.Node(name.AsString()) : nullptr;
      AnatomyJoint* joint = node ? node->GetComponent<AnatomyJoint>() : nullptr;
      if (!joint) {
        reader.Error("model.tracked_joints[" + std::to_string(i) + "] names no anatomy joint");
        continue;
      }
      skater.anatomy_joints.emplace_back(joint);
    }
  }
  // One slot a tracked joint, each the first emitter of the joint's body part.
  skater.trail_emitters.assign(skater.anatomy_joints.size(), {});
  // Joints of one body part share an emitter, and a joint no emitter serves keeps an empty slot.
  // For joints on parts A, B, A and emitters A1, A2, B1 the slots become A1, B1, A1.
  for (std::size_t i = 0; i < skater.anatomy_joints.size(); ++i) {
    const BodyPart part = skater.anatomy_joints[i]->Body_part();
    for (ModelTrailEmitter* emitter : trail_emitters) {
      if (emitter && emitter->Body_part() == part) {
        skater.trail_emitters[i] = emitter;
        break;
      }
    }
  }

  if (const ExtrasValue* intervals = reader.Array(model, "trail_time_intervals", "model")) {
    for (std::size_t i = 0; i < intervals->array.size(); ++i) {
      const ExtrasValue& entry = intervals->array[i];
      const std::string where = "model.trail_time_intervals[" + std::to_string(i) + "]";
      const ExtrasValue* span = entry.Find("time_interval");
      // The entry must be an object whose span is a list of exactly two numbers. Anything else
      // drops the whole entry, because an interval without its times has no default to fall back
      // on.
      if (!entry.Is_object() || !span || !span->Is_array() || span->Size() != 2 ||
          !span->array[0].Is_number() || !span->array[1].Is_number()) {
        reader.Error(where + " has no [from, to] seconds");
        continue;
      }
      // The other members are optional: an entry with only "time_interval" set to [1.5, 3] becomes
      // the body, the blade section and the toe from 1.5 to 3 seconds.
      TrailTimeInterval interval;
      interval.Body_part = static_cast<BodyPart>(
          reader.Integer(entry, "body_part", static_cast<int32_t>(BodyPart::Body), where));
      interval.Trail_quality = static_cast<TrailQuality>(reader.Integer(
          entry, "trail_quality", static_cast<int32_t>(TrailQuality::Blade_section), where));
      interval.Emission_point = static_cast<EmissionPoint>(
          reader.Integer(entry, "emission_point", static_cast<int32_t>(EmissionPoint::Toe), where));
      interval.Time_interval = {static_cast<float>(span->array[0].number),
                                static_cast<float>(span->array[1].number)};
      skater.trail_time_intervals.push_back(interval);
    }
  }
}

}  // namespace

// Makes one material for each of the template's, in the same order, so the indices in the
// configuration fit this list directly. Skipping an entry here would shift every later index.
BundleMaterials MakeBundleMaterials(const engine::bundle::Template& source) {
  BundleMaterials materials;
  materials.reserve(source.materials.size());
  for (const engine::bundle::TemplateMaterial& m : source.materials) {
    std::shared_ptr<engine::render::Material> material =
        engine::render::Material::Create(m.shader).material;
    material->Color(m.base_color);
    // The named values go on after the base colour, so a named colour for the same property has
    // the last word.
    for (const auto& [name, color] : m.colors) material->SetColor(name, color);
    for (const auto& [name, value] : m.floats) material->SetFloat(name, value);
    material->Double_sided(m.double_sided);
    materials.push_back(std::move(material));
  }
  return materials;
}

// Returns null in two cases, no usable "model" object or a root that already carries a model, and
// in both the root is left as it was. Other problems only add to `errors` and a model still comes
// back, so a non-null result does not mean the configuration was read without messages. The root
// owns the returned model.
ModelFigureSkater* AddSkaterModelFromConfiguration(
    engine::SceneObject& root, const engine::bundle::ExtrasValue& velmora,
    const std::vector<ModelTrailEmitter*>& trail_emitters, std::vector<std::string>& errors,
    const BundleMaterials* bundle_materials) {
  ConfigurationReader reader(root, errors);
  const ExtrasValue* model = velmora.Find("model");
  if (!model || !model->Is_object()) {
    reader.Error(model ? "velmora.model is not an object" : "velmora has no model");
    return nullptr;
  }
  // A missing format is accepted silently. Another number, such as 2, is reported, but reading
  // goes on by the rules of format 1.
  if (const ExtrasValue* format = velmora.Find("format"); format && format->AsNumber(0.0) != 1.0) {
    reader.Error("velmora.format is not 1: members read as format 1");
  }
  // This test comes before anything is added, so a second call on the same root does not add its
  // joints and standards twice.
  if (root.GetComponent<Model>()) {
    reader.Error("the root already carries a model");
    return nullptr;
  }

  // The joints come first, since the parts and the tracked joints further down are found through
  // them.
  AddAnatomyJoints(reader, velmora);
  std::vector<engine::WeakRef<ModelQualityStandard>> standards =
      AddQualityStandards(reader, root, velmora, bundle_materials);
  // The version is optional: without it no ModelVersion is added and no message is left. Names
  // inside it that are missing or not text are passed over silently.
  if (const ExtrasValue* version = velmora.Find("version")) {
    if (version->Is_object()) {
      auto* record = root.AddComponent<ModelVersion>();
      if (const ExtrasValue* fbx = version->Find("fbx_name"); fbx && fbx->Is_string()) {
        record->fbx_name = fbx->AsString();
      }
      if (const ExtrasValue* name = version->Find("model_name"); name && name->Is_string()) {
        record->model_name = name->AsString();
      }
    } else {
      reader.Error("velmora.version is not an object");
    }
  }

  // The model goes on while the root is held inactive, so that its creation
  // hook runs once it is configured, as the root becomes active again.
  const bool root_active = root.Active_self();
  root.SetActive(false);
  ModelFigureSkater& configured = *root.AddComponent<ModelFigureSkater>();
  if (const ExtrasValue* identity = velmora.Find("figure_skater");
      identity && identity->Is_object()) {
    const char* required[] = {"avatar_type", "action", "feature", "option", "spin"};
    // Integer is silent about missing members, so the required ones are checked here. Without
    // "spin", for example, there is a message and the model still turns counterclockwise.
    for (const char* key : required) {
      if (!identity->Find(key)) reader.Error(std::string("figure_skater.") + key + " is missing");
    }
    configured.avatar_type = static_cast<AvatarType>(reader.Integer(
        *identity, "avatar_type", static_cast<int32_t>(AvatarType::Dummy), "figure_skater"));
    configured.action = static_cast<FigureSkatingAction>(reader.Integer(
        *identity, "action", static_cast<int32_t>(FigureSkatingAction::None), "figure_skater"));
    configured.feature = static_cast<FigureSkatingFeature>(reader.Integer(
        *identity, "feature", static_cast<int32_t>(FigureSkatingFeature::None), "figure_skater"));
    configured.option = static_cast<FigureSkatingOption>(reader.Integer(
        *identity, "option", static_cast<int32_t>(FigureSkatingOption::None), "figure_skater"));
    configured.spin = static_cast<FigureSkatingSpin>(
        reader.Integer(*identity, "spin", static_cast<int32_t>(FigureSkatingSpin::Counterclockwise),
                       "figure_skater"));
  } else {
    // The model is kept even so, with the identity values its members start with.
    reader.Error("velmora has no figure_skater object");
  }

  ReadHierarchy(reader, *model, configured);
  configured.animator = root.GetComponent<engine::animation::Animator>();
  configured.animation_type = static_cast<ModelAnimationType>(reader.Integer(
      *model, "animation_type", static_cast<int32_t>(ModelAnimationType::Animated), "model"));
  if (const ExtrasValue* name = model->Find("animation_trigger_name")) {
    if (name->Is_string()) {
      configured.animation_trigger_name = name->AsString();
    } else {
      reader.Error("model.animation_trigger_name is not a text");
    }
  }
  configured.starting_outlook_mode = static_cast<OutlookMode>(reader.Integer(
      *model, "starting_outlook_mode", static_cast<int32_t>(OutlookMode::Left), "model"));
  // The same defaults as the member initializers in ModelAdaptive, so a change to one belongs in
  // the other. ChangeAxleAltitude clamps between these two values.
  configured.min_axles_altitude = reader.Real(*model, "min_axles_altitude", 0.05f, "model");
  configured.max_axles_altitude = reader.Real(*model, "max_axles_altitude", 1.85f, "model");
  // A position in the file's axes, so it is converted to the scene's. When it is missing or
  // malformed the member's own default stays.
  if (auto offset = reader.Vector(*model, "spotlight_offset", "model")) {
    configured.spotlight_offset = FromFilePosition(*offset);
  }
  if (auto angles = reader.Vector(*model, "spotlight_angles", "model")) {
    // The spotlight's angles are the application's own (degrees, its Euler order).
    configured.spotlight_angles = *angles;
  }
  ReadTracking(reader, *model, configured, trail_emitters);
  // Must be set before the root is active again, because the creation hook initializes these parts
  // and makes their lines.
  configured.anatomy_parts = ReadAnatomyParts(reader, velmora);
  // These count for a model that is itself a standard. For others, CheckForModelQualityStandard
  // replaces them with the list of the avatar's standard once it finds one with entries.
  configured.model_standards = std::move(standards);

  // Restores the state found on entry. A root that was inactive stays so, and its creation hook
  // waits until someone activates it.
  root.SetActive(root_active);
  return &configured;
}

}  // namespace orvant::velmora
