/*
 * Copies a skater model from a bundle template, keeps that copy as the single current model and
 * ties two ground areas, the altitude control and the player screen's sliders to it.
 * InstantiateModel runs the whole chain of copy, switch, areas and subscriptions; a replacement, a
 * disable or a model that vanished all end in DestroyCurrentModel. The model and its areas are
 * held by weak references, so they are fetched at the time of use and tested for null. The Load
 * and Save methods move the user's choices between the settings store and the details component or
 * the linked managers.
 */
#include "model/models_control.h"

#include <cstddef>
#include <string_view>

#include "core/settings_changes.h"
#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "model/model_adaptive.h"
#include "model/model_links.h"
#include "model/models_control_links.h"

namespace orvant::velmora {

namespace {

// Used by CreateArea when the level sets no selected_area_prefab. Name, type and colour are left
// to the caller.
MarkedArea* DefaultArea(engine::World& world, engine::SceneObject& parent) {
  engine::SceneObject* object = world.CreateObject("Marked Area", &parent);
  // The sprite's quad faces its -Z: a quarter turn about x lays it on the ice, facing up.
  object->Transform().Local_rotation(engine::AngleAxis(90.0f, engine::Vec3(1.0f, 0.0f, 0.0f)));
  object->AddComponent<engine::render::SpriteRenderer>();
  return object->AddComponent<MarkedArea>();
}

std::string_view KeyOf(SettingsChanges change) { return SettingsKeyName(change); }

// A stored spin is used only when it names a direction.
bool IsSpin(int32_t value) {
  // The store hands back a plain number, so this keeps LoadJumpsSettings from casting a value that
  // is no direction to the enum.
  return value == static_cast<int32_t>(FigureSkatingSpin::Counterclockwise) ||
         value == static_cast<int32_t>(FigureSkatingSpin::Clockwise);
}

// A stored avatar is used only when it names a performer; Auto is taken as Dummy.
bool IsAvatar(int32_t value) {
  // A range test: it holds only while Auto is the lowest member, Girl the highest, and the values
  // between them have no gaps.
  return value >= static_cast<int32_t>(AvatarType::Auto) &&
         value <= static_cast<int32_t>(AvatarType::Girl);
}

// Applied on loading as well as on saving, so an Auto already in the store reaches the details as
// Dummy.
AvatarType StoredAvatar(AvatarType avatar) {
  return avatar == AvatarType::Auto ? AvatarType::Dummy : avatar;
}

// The Save methods call this last, once their values are in the store. Without a SettingsControl
// there is no pending change to remove.
void ClearChange(engine::World& world, SettingsChanges change) {
  if (SettingsControl* settings = SettingsControl::Instance(world)) settings->RemoveChange(change);
}

// Reads each choice's key that is stored into its setter.
template <class Set>
void LoadChoices(const SettingsStore& store, const std::vector<StoredColorChoice>& choices,
                 Set set) {
  // The index counts skipped choices too, so it stays the position in the link's list: with the
  // keys "a", empty and "c", the first and last stored, the setter runs for 0 and 2.
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const std::string& key = choices[i].key_name;
    if (key.empty() || !store.Has_key(key)) continue;
    set(i, store.GetInt(key));
  }
}

void SaveChoices(SettingsStore& store, const std::vector<StoredColorChoice>& choices) {
  for (const StoredColorChoice& choice : choices) {
    if (!choice.key_name.empty()) store.SetInt(choice.key_name, choice.color_index);
  }
}

}  // namespace

// --- properties ---

MarkedArea* ModelsControl::User_teleport_area() const {
  // The area lives under this object and can outlast a model destroyed elsewhere until the next
  // OnLateUpdate; testing the model hides it in between.
  return current_model ? user_teleport_area.Get() : nullptr;
}

MarkedArea* ModelsControl::Model_forbidden_area() const {
  return current_model ? model_forbidden_area.Get() : nullptr;
}

// --- lifecycle ---

void ModelsControl::OnCreated() {
  if (!current_model_details) {
    ModelFigureSkaterDetails* details = Object().GetComponent<ModelFigureSkaterDetails>();
    if (!details) details = Object().AddComponent<ModelFigureSkaterDetails>();
    current_model_details = details;
  }
  ModelFigureSkaterDetails& details = *current_model_details;
  if (details.Avatar() == AvatarType::Auto) details.Avatar(AvatarType::Dummy);
  // Set whatever the component was configured with; a stored spin replaces it only when
  // LoadJumpsSettings runs.
  details.Spin(FigureSkatingSpin::Counterclockwise);
  main_transform = &Transform();
  ModelAltitudeControl* own_altitude_control = Object().GetComponent<ModelAltitudeControl>();
  if (!own_altitude_control) {
    use_altitude_stabilizer = false;
  } else if (!altitude_control) {
    altitude_control = own_altitude_control;
  }
  if (use_altitude_stabilizer && altitude_control) {
    altitude_control->SetEnabled(false);
  }
}

void ModelsControl::OnEnabled() {
  // OnDisabled drops the current model, so one is found here only if it was made current while
  // this component was off.
  Model* model = current_model.Get();
  if (!model) return;
  model->Animation_wrap_mode(current_animation_wrap_mode);
  model->Pause_after_animation_finish(pause_after_animation_finish);
  if (!model->Object().Active_self()) model->Object().SetActive(true);
  if (auto* adaptive = dynamic_cast<ModelAdaptive*>(model)) {
    const SettingsControl* settings = SettingsControl::Instance(World());
    adaptive->SetQuality(settings ? settings->Graphics_quality() : GraphicsQualityLevel::High,
                         VisibilityType::Model, false);
  }
  if (use_altitude_stabilizer) EnableModelAltitudeCorrection();
}

void ModelsControl::OnDisabled() {
  if (!current_model) return;
  // Before the model is forgotten: disconnecting needs it.
  if (use_altitude_stabilizer) DisableModelAltitudeCorrection();
  DestroyCurrentModel();
}

bool ModelsControl::Can_correct_altitude() const {
  // The cast of a null pointer gives null, so a missing model fails the same test as a model of
  // the wrong type. Callers may therefore dereference both current_model and altitude_control
  // after a true result.
  return use_altitude_stabilizer && altitude_control &&
         dynamic_cast<const ModelAltitudeCheck*>(current_model.Get()) != nullptr;
}

void ModelsControl::EnableModelAltitudeCorrection() {
  if (!Can_correct_altitude()) return;
  Model& model = *current_model;
  // The base transform is dereferenced untested: a model type that implements ModelAltitudeCheck
  // must provide one.
  altitude_control->ConnectModel(&model.Model_base_transform()->Object(),
                                 model.Foot_renderer_left(), model.Foot_renderer_right());
}

void ModelsControl::DisableModelAltitudeCorrection() {
  if (!Can_correct_altitude()) return;
  altitude_control->DisconnectModel();
}

void ModelsControl::OnLateUpdate() {
  Model* model = current_model.Get();
  if (!model) {
    // The model's object was destroyed by someone else: its teleport area goes too.
    if (user_teleport_area) DestroyCurrentModel();
    return;
  }
  MarkedArea* area = model_forbidden_area.Get();
  if (!area || !model->Is_active()) return;
  engine::Transform* axle = model->Model_vertical_axle_transform();
  if (!axle) return;
  engine::Transform* placement = area->Area_transform();
  // Only x and z come from the axle; the height is that of the ice collider or, without one, the
  // area's present height. With the axle at (2, 1.1, -3) and the ice at 0.05, the area goes to (2,
  // 0.05, -3).
  const engine::Vec3 under_skater = axle->Position();
  float ice_height = placement->Position().y;
  if (const auto* environment = FindLink<ModelsEnvironmentLink>(World())) {
    if (const engine::Transform* ice = environment->Ice_collider_transform()) {
      ice_height = ice->Position().y;
    }
  }
  placement->Position(engine::Vec3(under_skater.x, ice_height, under_skater.z));
}

// --- models ---

Model* ModelsControl::CopyModel(const engine::bundle::Template* model_prefab) {
  // Each failure returns null before any member has changed, which is what lets InstantiateModel
  // keep the previous model.
  if (!model_prefab || model_prefab->nodes.empty()) return nullptr;
  engine::render::RenderSystem* render =
      engine::Instance<engine::render::RenderSystem>::Get(World());
  if (!render) return nullptr;
  engine::SceneObject* root = engine::bundle::Instantiate(*model_prefab, World(), nullptr,
                                                          render->Backend(), model_extras_handler);
  if (!root) return nullptr;
  Model* model = root->GetComponent<Model>();
  if (!model) {
    // Not a model: the half-made copy must not run a single frame.
    root->SetActive(false);
    World().Destroy(root);
    return nullptr;
  }
  return model;
}

engine::SceneObject* ModelsControl::InstantiateModel(const engine::bundle::Template* model_prefab) {
  // The copy is made before the switch, so the old and the new model exist side by side until
  // SetCurrentModel destroys the old one.
  Model* copy = CopyModel(model_prefab);
  if (!copy) {
    engine::Log(engine::Severity::Error, kModelCopyFailedText);
    return nullptr;
  }
  copy->Object().Name(model_prefab->name);
  // Must come before the areas are made: it runs DestroyCurrentModel, which resets both area
  // references and would drop new ones.
  SetCurrentModel(copy);

  if (MarkedArea* teleport = CreateArea(Object(), teleport_area_color, "User Teleport Area")) {
    user_teleport_area = teleport;
  }
  engine::Transform* axle = copy->Model_vertical_axle_transform();
  // Without an axle the area hangs under the model's own object, and OnLateUpdate leaves it where
  // it is. Either way it goes when the model's object is destroyed.
  engine::SceneObject& forbidden_parent = axle ? axle->Object() : copy->Object();
  if (MarkedArea* forbidden =
          CreateArea(forbidden_parent, forbidden_area_color, "Model Forbidden Area")) {
    model_forbidden_area = forbidden;
  }
  AssignModelControlDefault();
  return &copy->Object();
}

MarkedArea* ModelsControl::CreateArea(engine::SceneObject& parent, engine::Vec4 color,
                                      const char* name) {
  // The settings below are applied after the factory returns, so they replace whatever name, type
  // and colour it gave the area. A factory may return null; the model then simply has no such
  // area.
  MarkedArea* area =
      selected_area_prefab ? selected_area_prefab(World(), parent) : DefaultArea(World(), parent);
  if (!area) return nullptr;
  area->Object().Name(name);
  area->Area_type(MarkedAreaType::Disappeared);
  area->Starting_color(color);
  return area;
}

void ModelsControl::SetCurrentModel(Model* model) {
  // Passing the model that is already current keeps its areas and subscriptions and only applies
  // the wrap mode and pause again. A different model passed in directly gets neither areas nor
  // callbacks, since InstantiateModel adds those.
  if (current_model.Get() != model) DestroyCurrentModel();
  current_model = model;
  if (!model) return;
  model->Animation_wrap_mode(current_animation_wrap_mode);
  model->Pause_after_animation_finish(pause_after_animation_finish);
}

void ModelsControl::DestroyCurrentModel() {
  // Dropped first, so that no callback of the outgoing model reaches the sliders while it is being
  // taken down.
  model_subscriptions.clear();
  if (MarkedArea* teleport = user_teleport_area.Get()) {
    teleport->Object().SetActive(false);
    World().Destroy(&teleport->Object());
  }
  user_teleport_area.Reset();
  // Only the reference is dropped here: this area sits under the model and is destroyed with it,
  // unlike the teleport area above.
  model_forbidden_area.Reset();
  Model* model = current_model.Get();
  // Cleared before the model is deactivated and destroyed, so code that runs during those calls
  // already finds no current model.
  current_model.Reset();
  if (!model) return;
  model->Object().SetActive(false);
  if (auto* content = FindLink<ModelsContentLink>(World())) {
    // The content manager keeps its own data for a model, which destroying the object through the
    // world alone would leave behind.
    content->DestroyModel(*model);
  } else {
    World().Destroy(&model->Object());
  }
}

// --- callbacks ---

void ModelsControl::AssignModelControlDefault() {
  // Without this a second call would leave two subscriptions for each event and every slider
  // update would run twice. When there is no current model the list stays empty.
  model_subscriptions.clear();
  Model* model = current_model.Get();
  if (!model) return;
  model_subscriptions.push_back(
      model->OnModelInitialized.Subscribe([this] { OnCurrentModelInitialized(); }));
  model_subscriptions.push_back(
      model->OnModelTracing.Subscribe([this] { OnCurrentModelTracing(); }));
  model_subscriptions.push_back(
      model->OnModelPlaying.Subscribe([this] { OnCurrentModelPlaying(); }));
  model_subscriptions.push_back(model->OnModelPaused.Subscribe([this] { OnCurrentModelPaused(); }));
}

void ModelsControl::OnCurrentModelInitialized() {
  auto* screen = FindLink<ModelsPlayerSlidersLink>(World());
  const Model* model = current_model.Get();
  if (!screen || !model) return;
  // The range is set before the slider moves, so the model's time is placed on the new animation's
  // span and not on that of the previous one.
  screen->SetLinearSliderRange(0.0f, model->Total_animation_time());
  screen->UpdateLinearSlider(true);
}

void ModelsControl::OnCurrentModelTracing() {
  auto* screen = FindLink<ModelsPlayerSlidersLink>(World());
  const Model* model = current_model.Get();
  if (!screen || !model) return;
  screen->UpdateLinearSlider(true);
  // The frames slider follows only while the linear slider does the tracing; in any other state it
  // is left as it stands.
  if (screen->Has_frames_slider() &&
      model->Current_animation_state() == ModelAnimationState::Tracing_by_linear_slider) {
    screen->UpdateFramesSlider();
  }
}

void ModelsControl::OnCurrentModelPlaying() {
  auto* screen = FindLink<ModelsPlayerSlidersLink>(World());
  if (!screen) return;
  // Not forced, unlike the updates on initializing and tracing: during playback the slider need
  // not report a value that did not move.
  screen->UpdateLinearSlider(false);
  if (screen->Has_frames_slider()) screen->UpdateFramesSlider();
}

void ModelsControl::OnCurrentModelPaused() {
  auto* screen = FindLink<ModelsPlayerSlidersLink>(World());
  if (!screen) return;
  // A pause while the strip is dragged or gliding brings the linear slider to the model's time; on
  // any other pause it stays where the last update put it.
  if (screen->Frames_strip_is_moving()) screen->UpdateLinearSlider(true);
}

// --- stored choices ---

void ModelsControl::LoadJumpsSettings() {
  const SettingsStore* store = SettingsStore::Instance(World());
  ModelFigureSkaterDetails* details = current_model_details.Get();
  if (!store || !details) return;
  const std::string_view key = KeyOf(SettingsChanges::VELMORA_Jumps_prefered_spin);
  // With nothing stored the details keep the spin they have, which is Counterclockwise from
  // OnCreated unless it was changed since.
  if (!store->Has_key(key)) return;
  const int32_t value = store->GetInt(key);
  if (IsSpin(value)) details->Spin(static_cast<FigureSkatingSpin>(value));
}

void ModelsControl::SaveJumpsSettings() {
  SettingsStore* store = SettingsStore::Instance(World());
  const ModelFigureSkaterDetails* details = current_model_details.Get();
  if (!store || !details) return;
  store->SetInt(KeyOf(SettingsChanges::VELMORA_Jumps_prefered_spin),
                static_cast<int32_t>(details->Spin()));
  // Reached only after the write: if the store or the details are missing, the method has returned
  // and the change stays pending.
  ClearChange(World(), SettingsChanges::VELMORA_Jumps_prefered_spin);
}

void ModelsControl::LoadAvatarSettings() {
  const SettingsStore* store = SettingsStore::Instance(World());
  if (!store) return;
  if (ModelFigureSkaterDetails* details = current_model_details.Get()) {
    const std::string_view key = KeyOf(SettingsChanges::VELMORA_Avatar);
    if (store->Has_key(key)) {
      const int32_t value = store->GetInt(key);
      if (IsAvatar(value)) details->Avatar(StoredAvatar(static_cast<AvatarType>(value)));
    }
  }
  if (auto* groups = FindLink<ModelsAvatarColorsLink>(World())) {
    // The choices come back by value, so the loop walks a snapshot and the setter may change the
    // groups' colours meanwhile.
    LoadChoices(*store, groups->Avatar_color_choices(),
                [groups](std::size_t i, int32_t index) { groups->Avatar_color_index(i, index); });
  }
}

void ModelsControl::SaveAvatarSettings() {
  SettingsStore* store = SettingsStore::Instance(World());
  if (!store) return;
  if (const ModelFigureSkaterDetails* details = current_model_details.Get()) {
    store->SetInt(KeyOf(SettingsChanges::VELMORA_Avatar),
                  static_cast<int32_t>(StoredAvatar(details->Avatar())));
  }
  if (const auto* groups = FindLink<ModelsAvatarColorsLink>(World())) {
    SaveChoices(*store, groups->Avatar_color_choices());
  }
  // One change entry stands for the avatar and the group colours together, so it is removed after
  // both steps.
  ClearChange(World(), SettingsChanges::VELMORA_Avatar);
}

void ModelsControl::LoadTrailSettings() {
  const SettingsStore* store = SettingsStore::Instance(World());
  auto* kits = FindLink<ModelsColorKitsLink>(World());
  if (!store || !kits) return;
  LoadChoices(*store, kits->Trail_color_choices(),
              [kits](std::size_t i, int32_t index) { kits->Trail_color_index(i, index); });
}

void ModelsControl::SaveTrailSettings() {
  SettingsStore* store = SettingsStore::Instance(World());
  if (!store) return;
  if (const auto* kits = FindLink<ModelsColorKitsLink>(World())) {
    SaveChoices(*store, kits->Trail_color_choices());
  }
  // This member serves only to clear the pending change; the colour indices themselves lie under
  // each kit's own key_name.
  ClearChange(World(), SettingsChanges::VELMORA_Trails);
}

void ModelsControl::LoadAnatomySettings() {
  const SettingsStore* store = SettingsStore::Instance(World());
  auto* kits = FindLink<ModelsColorKitsLink>(World());
  if (!store || !kits) return;
  // The index counts within the anatomy list, apart from the trail list that the same link
  // provides.
  LoadChoices(*store, kits->Anatomy_color_choices(),
              [kits](std::size_t i, int32_t index) { kits->Anatomy_color_index(i, index); });
}

void ModelsControl::SaveAnatomySettings() {
  SettingsStore* store = SettingsStore::Instance(World());
  if (!store) return;
  if (const auto* kits = FindLink<ModelsColorKitsLink>(World())) {
    SaveChoices(*store, kits->Anatomy_color_choices());
  }
  ClearChange(World(), SettingsChanges::VELMORA_Anatomy);
}

}  // namespace orvant::velmora
