/*
 * Holds the avatar groups and turns a catalogue entry into a live model and back again. Lookups by
 * avatar type go through FindGroupOfType; GetAvatarGroup adds a fallback to the first group, which
 * the colour methods leave out. InstantiateObject needs the bundle loader to hold the entry's
 * template already, and records what it made in the entry's Active_model. DestroyModel finds that
 * entry again from the skater's avatar, action, feature and option. Colour indices are brought
 * into palette range as they are set, and the palettes come from AssetsProperties or its defaults.
 */
#include "content/assets_manager.h"

#include <utility>

#include "content/asset_bundle_prefab_loader.h"
#include "content/assets_properties.h"
#include "core/element_catalogue.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_control.h"
#include "engine/bundle/instantiate.h"
#include "engine/bundle/template.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "model/human_trail_emitter.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"

namespace orvant::velmora {

namespace {

const engine::Vec4 kWhite(1.0f);

}  // namespace

// Copies the catalogue's defaults group by group. A trail kit receives nothing but its body part
// here, so CreateTrailEmitter answers null for it until a template is configured.
std::vector<AvatarGroup> AssetsManager::DefaultAvatarGroups() {
  std::vector<AvatarGroup> groups;
  for (DefaultAvatarGroup& defaults : ElementCatalogue::DefaultAvatarGroups()) {
    AvatarGroup group;
    group.Avatar_type = defaults.Avatar_type;
    group.Avatar_color_index = defaults.Avatar_color_index;
    group.Recording_color_index = defaults.Recording_color_index;
    for (BodyPart part : defaults.Trail_body_parts) {
      TrailKit kit;
      kit.Body_part = part;
      group.Model_trails.push_back(std::move(kit));
    }
    // The elements are moved, not copied, so `defaults` must not be read for them after this line.
    group.Model_elements = std::move(defaults.Model_elements);
    groups.push_back(std::move(group));
  }
  return groups;
}

// --- groups and catalogue ---

const AvatarGroup* AssetsManager::GetAvatarGroup(int32_t group_index) const {
  // The sign is tested before the cast to an unsigned type. With three groups, indices 0 to 2
  // pass, while -1 and 3 give null.
  if (group_index < 0 || static_cast<std::size_t>(group_index) >= avatar_groups.size()) {
    return nullptr;
  }
  return &avatar_groups[static_cast<std::size_t>(group_index)];
}

AvatarGroup* AssetsManager::GetAvatarGroup(int32_t group_index) {
  // std::as_const selects the const overload; without it this method would call itself without
  // end. Casting the const away is allowed because `this` is not const here.
  return const_cast<AvatarGroup*>(std::as_const(*this).GetAvatarGroup(group_index));
}

// Exact match without a fallback, for callers that must not touch another avatar's group, such as
// the colour methods.
const AvatarGroup* AssetsManager::FindGroupOfType(AvatarType avatar_type) const {
  for (const AvatarGroup& group : avatar_groups) {
    if (group.Avatar_type == avatar_type) return &group;
  }
  return nullptr;
}

// The result is null for an empty list alone, so a non-null group may be of another type than the
// one asked for. Compare its Avatar_type, or use FindGroupOfType, where that matters.
const AvatarGroup* AssetsManager::GetAvatarGroup(AvatarType avatar_type) const {
  if (const AvatarGroup* group = FindGroupOfType(avatar_type)) return group;
  return avatar_groups.empty() ? nullptr : &avatar_groups.front();
}

AvatarGroup* AssetsManager::GetAvatarGroup(AvatarType avatar_type) {
  return const_cast<AvatarGroup*>(std::as_const(*this).GetAvatarGroup(avatar_type));
}

const AvatarGroup* AssetsManager::GetAvatarGroup(const ModelElement& model_element) const {
  return GetAvatarGroup(model_element.Avatar_type);
}

AvatarGroup* AssetsManager::GetAvatarGroup(const ModelElement& model_element) {
  return GetAvatarGroup(model_element.Avatar_type);
}

ModelElement* AssetsManager::GetModelElement(const ModelFigureSkaterDetails* details) {
  if (!details) return nullptr;
  return GetModelElement(details->Avatar(), details->Action(), details->Feature(),
                         details->Option());
}

// Searches one group only. For a type without a group that is the first group, so the entry found
// can belong to another avatar. The pointer leads into the group's Model_elements and is lost when
// that list grows or is replaced.
ModelElement* AssetsManager::GetModelElement(AvatarType avatar_type, FigureSkatingAction action,
                                             FigureSkatingFeature feature,
                                             FigureSkatingOption option) {
  AvatarGroup* group = GetAvatarGroup(avatar_type);
  if (!group) return nullptr;
  for (ModelElement& element : group->Model_elements) {
    if (element.Action == action && element.Feature == feature && element.Option == option) {
      return &element;
    }
  }
  return nullptr;
}

const ModelAdaptive* AssetsManager::GetModelStandard(AvatarType avatar_type) const {
  const AvatarGroup* group = GetAvatarGroup(avatar_type);
  return group ? group->Quality_standard.Get() : nullptr;
}

// The option is accepted but plays no part in the match, so a kit's template serves the avatar
// whatever element is shown.
const TrailKit* AssetsManager::GetTrailEmitterPrefab(AvatarType avatar_type, BodyPart body_part,
                                                     FigureSkatingOption /*option*/) const {
  const AvatarGroup* group = GetAvatarGroup(avatar_type);
  if (!group) return nullptr;
  for (const TrailKit& kit : group->Model_trails) {
    if (kit.Body_part == body_part) return &kit;
  }
  return nullptr;
}

// Calls the kit's template with `world` to make the emitter. A missing kit and a kit without a
// template both end in null, so callers have to check the result.
HumanTrailEmitter* AssetsManager::CreateTrailEmitter(engine::World& world, AvatarType avatar_type,
                                                     BodyPart body_part,
                                                     FigureSkatingOption option) {
  const TrailKit* kit = GetTrailEmitterPrefab(avatar_type, body_part, option);
  if (!kit || !kit->Trail_emitter_prefab) return nullptr;
  HumanTrailEmitter* emitter = kit->Trail_emitter_prefab(world);
  // An empty name in the kit leaves the emitter with the name its template gave it.
  if (emitter && !kit->Trail_emitter_name.empty()) emitter->Object().Name(kit->Trail_emitter_name);
  return emitter;
}

// --- model instances ---

namespace {

// The template carries the skater configuration of the application.
bool IsSkaterTemplate(const engine::bundle::Template& source) {
  // The order of the tests matters: front() may not be called on an empty list, and the extras
  // pointer is followed only once it is known to be set.
  return !source.nodes.empty() && source.nodes.front().extras &&
         source.nodes.front().extras->FindPath("velmora/figure_skater") != nullptr;
}

void SwitchFootColliders(ModelFigureSkater& skater, bool on) {
  auto* left = dynamic_cast<HumanTrailEmitter*>(skater.Foot_left_trail_emitter());
  auto* right = dynamic_cast<HumanTrailEmitter*>(skater.Foot_right_trail_emitter());
  // Both feet or neither: with one emitter missing, or of another class, no collider is switched.
  // The casts also turn a null emitter into null.
  if (left == nullptr || right == nullptr) return;
  for (HumanTrailEmitter* emitter : {left, right}) {
    if (on) {
      emitter->EnableColliders();
    } else {
      emitter->DisableColliders();
    }
  }
}

}  // namespace

// Takes the spin from models control's current details, and counterclockwise when there is no
// models control or no current element.
engine::SceneObject* AssetsManager::InstantiateObject(ModelElement& model_element,
                                                      engine::Transform* parent) {
  const ModelsControl* models = ModelsControl::Instance(World());
  const ModelFigureSkaterDetails* details = models ? models->Current_model_details() : nullptr;
  return InstantiateObject(model_element, parent,
                           details ? details->Spin() : FigureSkatingSpin::Counterclockwise);
}

engine::SceneObject* AssetsManager::InstantiateObject(ModelElement& model_element,
                                                      engine::Transform* parent,
                                                      FigureSkatingSpin chosen_spin) {
  // The template is only looked up here, not loaded. Without a loader or a held template the call
  // ends before anything has been changed.
  const AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World());
  const engine::bundle::Template* prefab = loader ? loader->Prefab(model_element) : nullptr;
  if (prefab == nullptr) return nullptr;

  engine::SceneObject* object = nullptr;
  if (IsSkaterTemplate(*prefab)) {
    ModelsControl* models = ModelsControl::Instance(World());
    if (models == nullptr) return nullptr;
    // The handler has to be in place before InstantiateModel, which receives only the template and
    // no handler of its own.
    models->model_extras_handler = SkaterExtrasHandler(*prefab);
    object = models->InstantiateModel(prefab);
    // The handler reads the template, which may go with its bundle.
    models->model_extras_handler = nullptr;
    auto* skater = object ? object->GetComponent<ModelFigureSkater>() : nullptr;
    // Marked as a skater, yet no ModelFigureSkater came out of it: the partial object is switched
    // off and destroyed, and the entry's Active_model keeps its former value.
    if (skater == nullptr) {
      if (object != nullptr) {
        object->SetActive(false);
        World().Destroy(object);
      }
      return nullptr;
    }
    model_element.Active_model = object;
    engine::Transform* base = skater->Model_base_transform();
    // Taking the absolute value drops any mirroring the base already has, so the sign below
    // depends on the spins alone. A base scale of (-1, 1, 1) is read as (1, 1, 1).
    const engine::Vec3 scale = base ? glm::abs(base->Local_scale()) : engine::Vec3(1.0f);
    if (base != nullptr && model_element.Option == FigureSkatingOption::None) {
      // The clockwise spin is the authored one mirrored across the base.
      SwitchFootColliders(*skater, false);
      // With an x scale of 1.2 and a counterclockwise template, a clockwise choice gives -1.2 and
      // a counterclockwise choice gives 1.2. Only x changes sign; y and z stay positive.
      const float sign = skater->Spin() == chosen_spin ? 1.0f : -1.0f;
      base->Local_scale(engine::Vec3(sign * scale.x, scale.y, scale.z));
      skater->UpdateTrialsLocations();
      SwitchFootColliders(*skater, true);
    }
    const SettingsControl* settings = SettingsControl::Instance(World());
    // Without settings the skater is given its own current quality again; its visibility is passed
    // through unchanged in either case.
    skater->SetQuality(settings ? settings->Graphics_quality() : skater->Current_quality(),
                       skater->Current_visibility(), false);
    // The collider receives the unsigned scale, so its size does not depend on whether the base
    // was mirrored.
    skater->CreateModelCollider(scale);
    if (!models->Object().Active_self()) models->Object().SetActive(true);
  } else if (!model_element.Is_asset_bundle) {
    // The plain copy bypasses models control, so this branch does not make it the current model.
    // It does need the render backend, and nothing is made without a render system.
    auto* render = engine::Instance<engine::render::RenderSystem>::Get(World());
    if (render == nullptr) return nullptr;
    object = engine::bundle::Instantiate(*prefab, World(), nullptr, render->Backend());
    if (object == nullptr) return nullptr;
    object->Name(prefab->name);
    model_element.Active_model = object;
  } else {
    engine::Log(engine::Severity::Warning,
                "The template of " + prefab->name + " is no skater model; nothing is made.");
    return nullptr;
  }
  if (parent != nullptr) object->Transform().SetParent(parent, true);
  return object;
}

void AssetsManager::DestroyModel(Model* model) {
  if (model == nullptr) return;
  if (auto* skater = dynamic_cast<ModelFigureSkater*>(model)) {
    // The entry is looked up while the skater still exists, because the four values that identify
    // it are read from the model itself.
    ModelElement* element = GetModelElement(skater->Avatar_type(), skater->Action(),
                                            skater->Feature(), skater->Option());
    if (element != nullptr) {
      if (AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World())) {
        if (element->Is_asset_bundle) {
          loader->ForgetPrefab(*element);
        } else {
          loader->UnloadBundle(*element);
        }
      }
      element->Active_model = nullptr;
    }
  }
  ModelsControl* models = ModelsControl::Instance(World());
  // The current model is handed to models control to let go of, and the early return keeps this
  // method from destroying the object a second time.
  if (models != nullptr && models->Current_model() == model) {
    models->SetCurrentModel(nullptr);  // the model goes with its areas
    return;
  }
  engine::SceneObject& object = model->Object();
  object.SetActive(false);
  World().Destroy(&object);
}

// --- avatar colours ---

const std::vector<engine::Vec4>& AssetsManager::Avatar_palette() const {
  // The defaults live in a function static because the method returns a reference, which must stay
  // valid after the call.
  static const std::vector<engine::Vec4> kDefaults = AssetsProperties::DefaultAvatarColors();
  const AssetsProperties* properties = AssetsProperties::Instance(World());
  return properties ? properties->Avatar_colors() : kDefaults;
}

const std::vector<engine::Vec4>& AssetsManager::Recording_palette() const {
  static const std::vector<engine::Vec4> kDefaults = AssetsProperties::DefaultRecordingColors();
  const AssetsProperties* properties = AssetsProperties::Instance(World());
  return properties ? properties->Recording_colors() : kDefaults;
}

// Uses the exact lookup, so an avatar type without a group shows white and not the first group's
// colour.
engine::Vec4 AssetsManager::GetAvatarColor(AvatarType avatar_type) const {
  const AvatarGroup* group = FindGroupOfType(avatar_type);
  return group ? GetAvatarColor(group->Avatar_color_index) : kWhite;
}

engine::Vec4 AssetsManager::GetAvatarColor(int32_t color_index) const {
  return AssetsProperties::PaletteColor(Avatar_palette(), color_index);
}

void AssetsManager::SetAvatarColor(AvatarType avatar_type, int32_t color_index) {
  for (AvatarGroup& group : avatar_groups) {
    if (group.Avatar_type != avatar_type) continue;
    // With a palette of seven colours, 6 is stored as 6, while 7 and -1 are both stored as 0.
    group.Avatar_color_index = AssetsProperties::PaletteIndex(Avatar_palette(), color_index);
    return;
  }
}

engine::Vec4 AssetsManager::GetAvatarRecordingColor(AvatarType avatar_type) const {
  const AvatarGroup* group = FindGroupOfType(avatar_type);
  if (!group) return kWhite;
  return AssetsProperties::PaletteColor(Recording_palette(), group->Recording_color_index);
}

// --- stored choices ---

std::vector<StoredColorChoice> AssetsManager::Avatar_color_choices() const {
  // The choices follow the order of avatar_groups, and a choice's position is the `group` number
  // that Avatar_color_index expects. Reordering the groups between the two calls would give a
  // colour to the wrong avatar.
  std::vector<StoredColorChoice> choices;
  choices.reserve(avatar_groups.size());
  for (const AvatarGroup& group : avatar_groups) {
    choices.push_back({group.Avatar_color_key, group.Avatar_color_index});
  }
  return choices;
}

void AssetsManager::Avatar_color_index(std::size_t group, int32_t color_index) {
  // A position beyond the list is ignored, so more stored choices than groups do no harm.
  if (group >= avatar_groups.size()) return;
  avatar_groups[group].Avatar_color_index =
      AssetsProperties::PaletteIndex(Avatar_palette(), color_index);
}

}  // namespace orvant::velmora
