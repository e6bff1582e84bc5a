/*
 * Turns the "trail_emitters" list into emitter components on scene nodes, one for each entry that
 * passes its checks. An entry's own fields and its joint are checked before anything is attached,
 * so a rejected entry leaves the scene untouched; from then on a bad probe or section costs only
 * itself. WholeNumber and ReadSection turn parsed values into typed ones or nothing, AddProbes
 * links contact nodes to the emitter, and AddTrailEmittersFromConfiguration runs them in order.
 * Faults go to the caller's `errors` as text, so one bad entry does not stop the next.
 */
#include "model/trail_configuration.h"

#include <cmath>
#include <optional>

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "model/bundle_nodes.h"
#include "model/human_trail_collision.h"
#include "model/human_trail_emitter.h"

namespace orvant::velmora {

namespace {

using engine::bundle::ExtrasValue;

// Numbers of one recorded section: state, start (3), end (3), two widths, time.
constexpr std::size_t kSectionNumbers = 10;

// A whole number from `first` to `last`, or nothing.
std::optional<int> WholeNumber(const ExtrasValue* value, int first, int last) {
  // A null pointer counts as invalid, so the result of Find can be passed straight in and a
  // missing key fails like a wrong value.
  if (!value || !value->Is_number()) return std::nullopt;
  const double number = value->number;
  if (!std::isfinite(number) || std::floor(number) != number) return std::nullopt;
  // The range is checked on the double, before the cast, because converting a value that does not
  // fit an int is undefined. With 0 to 2, 2.0 gives 2, while 1.5 has already failed above and 3
  // fails here.
  if (number < first || number > last) return std::nullopt;
  return static_cast<int>(number);
}

std::string EntryName(std::size_t index) { return "trail emitter " + std::to_string(index); }

// A section from its ten numbers, offsets taken into the scene's space.
std::optional<TrailSection> ReadSection(const ExtrasValue& value) {
  if (!value.Is_array() || value.array.size() != kSectionNumbers) return std::nullopt;
  float numbers[kSectionNumbers];
  for (std::size_t i = 0; i < kSectionNumbers; ++i) {
    const ExtrasValue& number = value.array[i];
    if (!number.Is_number() || !std::isfinite(number.number)) return std::nullopt;
    numbers[i] = static_cast<float>(number.number);
  }
  // The state is read again from the parsed value: 1.5 is finite and gets through the loop, but
  // must not be truncated to state 1.
  const std::optional<int> state = WholeNumber(&value.array[0], 0, 2);
  if (!state) return std::nullopt;
  // `strip` keeps its default of -1, so the new section counts as not drawn.
  TrailSection section;
  section.Section_state = static_cast<TrailSectionState>(*state);
  section.Line_local_start_position =
      engine::gltf::FromGltfPosition({numbers[1], numbers[2], numbers[3]});
  section.Line_local_end_position =
      engine::gltf::FromGltfPosition({numbers[4], numbers[5], numbers[6]});
  section.Start_width = numbers[7];
  section.End_width = numbers[8];
  section.Real_animation_time = numbers[9];
  return section;
}

void AddProbes(HumanTrailEmitter& emitter, engine::SceneObject& root, const ExtrasValue& probes,
               const std::string& entry, std::vector<std::string>& errors) {
  if (!probes.Is_array()) {
    errors.push_back(entry + ": \"probes\" is not a list");
    return;
  }
  engine::WeakRef<HumanTrailCollision>* named[] = {
      &emitter.front_collider, &emitter.middle_collider, &emitter.back_collider};
  for (std::size_t i = 0; i < probes.array.size(); ++i) {
    const std::string& name = probes.array[i].AsString();
    engine::SceneObject* node = name.empty() ? nullptr : FindNamedNode(root, name);
    if (!node) {
      errors.push_back(entry + ": no probe node \"" + name + "\"");
      continue;
    }
    auto* probe = node->GetComponent<HumanTrailCollision>();
    // Two entries may name the same node; the second then reuses the component already there
    // instead of adding another.
    if (!probe) probe = node->AddComponent<HumanTrailCollision>();
    auto* collider = node->GetComponent<engine::physics::Collider>();
    if (!collider) errors.push_back(entry + ": probe \"" + name + "\" has no collider");
    probe->Own_collider(collider);
    probe->Collider_transform(&node->Transform());
    emitter.trail_colliders.push_back(probe);
    // The slot follows the position in the list, not the number of probes found: if entry 0 has no
    // node, entry 1 still becomes middle_collider and front_collider is not set here. A fourth
    // probe goes into trail_colliders only.
    if (i < 3) *named[i] = probe;
  }
}

}  // namespace

std::vector<HumanTrailEmitter*> AddTrailEmittersFromConfiguration(
    engine::SceneObject& root, const engine::bundle::ExtrasValue& velmora,
    std::vector<std::string>& errors) {
  std::vector<HumanTrailEmitter*> emitters;
  const ExtrasValue* list = velmora.Find("trail_emitters");
  if (!list) return emitters;
  if (!list->Is_array()) {
    errors.push_back("\"trail_emitters\" is not a list");
    return emitters;
  }

  for (std::size_t index = 0; index < list->array.size(); ++index) {
    const ExtrasValue& item = list->array[index];
    const std::string entry = EntryName(index);
    if (!item.Is_object()) {
      errors.push_back(entry + ": not an object");
      continue;
    }
    const ExtrasValue* joint_name = item.Find("joint");
    if (!joint_name || !joint_name->Is_string() || joint_name->string.empty()) {
      errors.push_back(entry + ": no \"joint\" name");
      continue;
    }
    const std::optional<int> part =
        WholeNumber(item.Find("body_part"), 0, static_cast<int>(BodyPart::Body));
    if (!part) {
      errors.push_back(entry + ": no valid \"body_part\"");
      continue;
    }
    // An absent mode means None, but one that is present and invalid drops the entry.
    int mode = static_cast<int>(TrailVisualizationMode::None);
    if (const ExtrasValue* value = item.Find("visualization_mode")) {
      const std::optional<int> read =
          WholeNumber(value, 0, static_cast<int>(TrailVisualizationMode::Surface));
      if (!read) {
        errors.push_back(entry + ": no valid \"visualization_mode\"");
        continue;
      }
      mode = *read;
    }
    const ExtrasValue* sections = item.Find("sections");
    if (sections && !sections->Is_array()) {
      errors.push_back(entry + ": \"sections\" is not a list");
      continue;
    }
    engine::SceneObject* joint = FindNamedNode(root, joint_name->string);
    if (!joint) {
      errors.push_back(entry + ": no joint node \"" + joint_name->string + "\"");
      continue;
    }
    // This also catches two entries for one joint: the first adds its emitter, the second is
    // reported and skipped.
    if (joint->GetComponent<HumanTrailEmitter>()) {
      errors.push_back(entry + ": node \"" + joint_name->string + "\" already has an emitter");
      continue;
    }

    auto* emitter = joint->AddComponent<HumanTrailEmitter>(static_cast<BodyPart>(*part));
    emitter->visualization_mode = static_cast<TrailVisualizationMode>(mode);
    if (const ExtrasValue* probes = item.Find("probes")) {
      AddProbes(*emitter, root, *probes, entry, errors);
    }
    if (sections) {
      emitter->trail_sections.reserve(sections->array.size());
      for (std::size_t s = 0; s < sections->array.size(); ++s) {
        if (std::optional<TrailSection> section = ReadSection(sections->array[s])) {
          emitter->trail_sections.push_back(*section);
        } else {
          // `s` is the position in the configured list. If section 1 of 3 is malformed, section 2
          // ends up at index 1 of trail_sections.
          errors.push_back(entry + ": section " + std::to_string(s) + " is malformed");
        }
      }
    }
    // Created before its probes were known: give them the ice now.
    if (emitter->Body_part() == BodyPart::LAnkle || emitter->Body_part() == BodyPart::RAnkle) {
      emitter->InitializeColliders();
    }
    emitters.push_back(emitter);
  }
  return emitters;
}

}  // namespace orvant::velmora
