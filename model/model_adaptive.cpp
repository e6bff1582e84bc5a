/*
 * Dresses a model's skin renderers in the materials of a graphics quality, switches the anatomy
 * overlay, builds the bound collider and keeps the axle offset within its limits. SetQuality
 * drives the material path: CheckForModelQualityStandard picks a standard,
 * MatchingSpecificRenderer pairs its entries with the model's renderers by name, and
 * AssignModelMaterials hands the materials over. These steps share owned_materials with SetColor
 * and DestroyAllMaterials, and a renderer's old copies are released before it takes new materials.
 * OnCreated prepares the joints and lines that the anatomy methods later show, hide and update.
 */
#include "model/model_adaptive.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/settings_control.h"
#include "core/settings_layers.h"
#include "engine/core/world.h"
#include "model/anatomy_camera_control.h"
#include "model/human_trail_emitter.h"
#include "model/model_content_links.h"
#include "model/models_control.h"

namespace orvant::velmora {

namespace {

// The getter is passed as a member pointer, so one helper serves every layer setting.
// `default_name` is looked up only when the world has no settings object.
int LayerOf(engine::World& world, int (SettingsControl::*settings_layer)() const,
            std::string_view default_name) {
  if (const SettingsControl* settings = SettingsControl::Instance(world)) {
    return (settings->*settings_layer)();
  }
  return SettingsLayers::NameToLayer(default_name);
}

// An index outside 0 to 31, such as -1, leaves the object on the layer it already has.
void SetLayer(engine::SceneObject& object, int layer) {
  if (layer >= 0 && layer < 32) object.Layer(layer);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char can hold for bytes above 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

// --- properties ---

engine::Transform* ModelAdaptive::Anatomy_line_renderer_transform() const {
  engine::SceneObject* object = anatomy_line_renderer_transform.Get();
  return object ? &object->Transform() : nullptr;
}

engine::Transform* ModelAdaptive::Collider_parent_transform() const {
  engine::SceneObject* object = collider_parent_transform.Get();
  return object ? &object->Transform() : nullptr;
}

// The avatar type is compared again on the model that comes back, so a standard belonging to
// another avatar does not count.
bool ModelAdaptive::Has_standard() const {
  const ModelContentLink* content = World().FindObjectOfType<ModelContentLink>(true);
  if (!content) return false;
  const ModelAdaptive* standard = content->GetModelStandard(avatar_type);
  return standard && standard->Avatar_type() == avatar_type;
}

// The settings' quality wins whenever settings exist; `fallback` counts only in a world without
// them.
GraphicsQualityLevel ModelAdaptive::SettingsQuality(GraphicsQualityLevel fallback) const {
  const SettingsControl* settings = SettingsControl::Instance(World());
  return settings ? settings->Graphics_quality() : fallback;
}

// --- life cycle ---

void ModelAdaptive::OnCreated() {
  model_center_offset = engine::Vec3(0.0f);
  engine::SceneObject* base = &Model_base_transform()->Object();
  // Hierarchy nodes the configuration left empty fall back to the base node. This comes before
  // Model::OnCreated so that the base class hook already finds the slots filled.
  for (engine::WeakRef<engine::SceneObject>* slot :
       {&model_motion_transform, &model_rotation_transform, &model_forward_transform,
        &model_center_transform, &model_spin_transform}) {
    if (!*slot) *slot = base;
  }

  Model::OnCreated();

  // The defaults are taken after Model::OnCreated, so they record the offsets as they stand once
  // the base hook has run. NormalizeAxlesPosition later returns to this centre offset.
  default_model_center_offset = model_center_offset;
  default_spotlight_offset = spotlight_offset;
  main_color_ID = engine::render::Material::kColor;

  engine::SceneObject* lines = World().CreateObject(kAnatomyLineRenderersName, base);
  SetLayer(*lines, LayerOf(World(), &SettingsControl::Anatomy_layer_ID, "Anatomy"));
  lines->Transform().Local_position(engine::Vec3(0.0f));
  lines->Transform().Rotation(engine::IdentityQuat());
  lines->Transform().SetAsLastSibling();
  anatomy_line_renderer_transform = lines;

  // Joints below a model that is created first (an inactive copy made active)
  // make their spheres now, for the parts to size and style.
  for (AnatomyPart& part : anatomy_parts) {
    // Parts may share a joint, so one that already has its sphere is passed over and not
    // initialized twice.
    for (const auto* slot : {&part.First_joint, &part.Second_joint, &part.Symmetric_joint}) {
      AnatomyJoint* joint = slot->Get();
      if (joint && !joint->Joint_sphere()) joint->Initialize();
    }
  }
  // A second pass, because a part may refer to joints listed by another part: every joint must
  // have its sphere before the first part is initialized.
  for (AnatomyPart& part : anatomy_parts) {
    part.Initialize();
    part.Prevous_visible_distance = static_cast<float>(part.Current_visible_distance);
    part.CreateDrawingFeatures(lines->Transform());
  }
}

// The visibility is taken from the models control before the base hook runs; without a models
// control the last value stays. OnStart then acts on it.
void ModelAdaptive::OnEnabled() {
  if (stealth_mode) return;
  if (const ModelsControl* models = ModelsControl::Instance(World())) {
    anatomy_is_visible = models->Show_anatomy();
  }
  Model::OnEnabled();
}

// Both branches also switch the anatomy camera, so a model that starts without anatomy turns that
// camera off if it was on.
void ModelAdaptive::OnStart() {
  Model::OnStart();
  if (anatomy_is_visible) {
    ShowAnatomy();
  } else {
    HideAnatomy();
  }
}

// In stealth mode the areas and material copies survive, so the model can come back without
// SetQuality being called again.
void ModelAdaptive::OnDisabled() {
  if (stealth_mode) return;
  Model::OnDisabled();
  if (MarkedArea* area = user_teleport_area.Get()) World().Destroy(&area->Object());
  if (MarkedArea* area = model_forbidden_area.Get()) World().Destroy(&area->Object());
  DestroyAllMaterials();
}

void ModelAdaptive::OnLateUpdate() {
  Model::OnLateUpdate();
  if (anatomy_is_visible) UpdateAnatomy();
}

// Drops only this model's references. A copy that a renderer still holds lives until that renderer
// lets go of it.
void ModelAdaptive::OnDestroyed() { owned_materials.clear(); }

// --- quality ---

void ModelAdaptive::CheckForModelQualityStandard(GraphicsQualityLevel graphics_quality) {
  if (!Is_standard()) {
    const ModelContentLink* content = World().FindObjectOfType<ModelContentLink>(true);
    const ModelAdaptive* standard = content ? content->GetModelStandard(avatar_type) : nullptr;
    // Without a usable avatar standard the method ends here, leaving the earlier standard, quality
    // and kit in place.
    if (!standard || standard->Model_standards().empty()) return;
    if (standard != this) model_standards = standard->Model_standards();
  }
  if (model_standards.empty()) return;

  // The kit is refreshed before the search, so it follows the settings even when no standard of
  // the wanted quality is found.
  const SettingsControl* settings = SettingsControl::Instance(World());
  current_quality_kit = settings ? settings->Current_graphics_kit() : nullptr;

  for (const engine::WeakRef<ModelQualityStandard>& slot : model_standards) {
    ModelQualityStandard* standard = slot.Get();
    // The first match wins, so with two standards of one quality the order of the list decides.
    if (standard && standard->Graphics_quality() == graphics_quality) {
      current_quality_standard = standard;
      current_quality = graphics_quality;
      return;
    }
  }
}

// Compares names without regard to case and asks only that the source's name occurs somewhere in
// the renderer's name, so instance suffixes do no harm: "Body(Clone)" matches a source named
// "body". The first matching entry is taken, so a short name listed early can win over a longer,
// more exact one. The returned pointer points into the standard's list and holds only while that
// list is unchanged.
const SpecificRenderer* ModelAdaptive::MatchingSpecificRenderer(
    const engine::render::MeshRenderer& renderer) const {
  const ModelQualityStandard* standard = current_quality_standard.Get();
  if (!standard) return nullptr;
  const std::string name = Upper(renderer.Object().Name());
  for (const SpecificRenderer& specific : standard->Specific_renderers()) {
    const engine::render::MeshRenderer* source = specific.Specific_renderer.Get();
    if (source && name.find(Upper(source->Object().Name())) != std::string::npos) return &specific;
  }
  return nullptr;
}

void ModelAdaptive::SetQuality(GraphicsQualityLevel graphics_quality, VisibilityType visibility,
                               bool update_shaders) {
  // `graphics_quality` picks the materials only when there are no settings. The trails and anatomy
  // parts at the end receive the argument itself, so the two can differ.
  CheckForModelQualityStandard(SettingsQuality(graphics_quality));
  current_visibility = visibility;

  if (visibility == VisibilityType::Model || visibility == VisibilityType::Complex) {
    const bool study = Content_option() != FigureSkatingOption::None;
    const SettingsControl* settings = SettingsControl::Instance(World());
    // current_quality_kit can still be null when the check above returned early, so the settings
    // are asked directly.
    const GraphicsQuality* study_kit =
        current_quality_kit ? current_quality_kit
                            : (settings ? settings->Current_graphics_kit() : nullptr);
    for (const engine::WeakRef<engine::render::MeshRenderer>& slot : renderers) {
      engine::render::MeshRenderer* renderer = slot.Get();
      if (!renderer) continue;
      if (study) {
        const std::shared_ptr<engine::render::Material> study_material =
            study_kit ? study_kit->Study_body_material : nullptr;
        // With no study material the renderer keeps both its materials and its enabled state.
        if (!study_material) continue;
        // The release has to come before the new list is set. Afterwards the renderer no longer
        // names the copies, and they would stay in owned_materials until DestroyAllMaterials
        // clears it.
        ReleaseOwnedMaterials(*renderer);
        renderer->Materials({study_material});
        // A skin hidden for the anatomy comes back with its material.
        renderer->SetEnabled(true);
        continue;
      }
      const SpecificRenderer* specific = MatchingSpecificRenderer(*renderer);
      if (!specific) continue;
      ReleaseOwnedMaterials(*renderer);
      AssignModelMaterials(*specific, *renderer, update_shaders);
    }
  } else if (visibility == VisibilityType::Anatomy) {
    for (const engine::WeakRef<engine::render::MeshRenderer>& slot : renderers) {
      engine::render::MeshRenderer* renderer = slot.Get();
      // Only renderers that the current standard names are hidden; the others stay as they are.
      // With no standard selected, none is hidden.
      if (renderer && renderer->Enabled() && MatchingSpecificRenderer(*renderer)) {
        renderer->SetEnabled(false);
      }
    }
    if (!anatomy_is_visible) ShowAnatomy();
  }

  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    // A dynamic_cast of a null pointer gives null, so empty slots drop out here together with
    // emitters that do not implement the quality link.
    if (auto* trail = dynamic_cast<ModelTrailQualityLink*>(slot.Get())) {
      trail->SetQuality(graphics_quality);
    }
  }
  for (AnatomyPart& part : anatomy_parts) part.SetQuality(graphics_quality);
}

void ModelAdaptive::AssignModelMaterials(const SpecificRenderer& source,
                                         engine::render::MeshRenderer& destination_renderer,
                                         bool update_shaders) {
  // A disabled source hides the renderer and leaves its material list alone.
  if (!source.Is_enabled()) {
    if (destination_renderer.Enabled()) destination_renderer.SetEnabled(false);
    return;
  }
  if (!destination_renderer.Enabled()) destination_renderer.SetEnabled(true);
  std::vector<std::shared_ptr<engine::render::Material>> materials;
  materials.reserve(source.Opaque_materials.size());
  for (const std::shared_ptr<engine::render::Material>& material : source.Opaque_materials) {
    // Null entries and materials whose shader name is not found are passed on as they are, which
    // keeps every material at its slot in the list.
    if (update_shaders && material &&
        engine::render::FindShader(material->Shader_name()) != nullptr) {
      // The copy draws with the shader of that name in this build; it is the
      // model's own, released with it.
      std::shared_ptr<engine::render::Material> copy = material->Copy();
      // The source's address is kept beside the copy so that SetColor can tell which copies belong
      // to a shared material.
      owned_materials.push_back({copy, material.get()});
      materials.push_back(std::move(copy));
    } else {
      materials.push_back(material);
    }
  }
  destination_renderer.Materials(std::move(materials));
  destination_renderer.Cast_shadows(source.Cast_shadows);
  destination_renderer.Receive_shadows(source.Recieve_shadows);
  has_instantiated_material = !owned_materials.empty();
}

// Splits the renderer's list into copies found in owned_materials, which are dropped, and shared
// materials, which are kept in order. A list of shared A, own copy B and shared C becomes A, C.
// The renderer is written to only when something was released.
void ModelAdaptive::ReleaseOwnedMaterials(engine::render::MeshRenderer& renderer) {
  if (owned_materials.empty()) return;
  std::vector<std::shared_ptr<engine::render::Material>> kept;
  bool released = false;
  for (const std::shared_ptr<engine::render::Material>& material : renderer.Materials()) {
    auto owned = std::find_if(owned_materials.begin(), owned_materials.end(),
                              [&](const OwnedMaterial& o) { return o.copy == material; });
    if (owned != owned_materials.end()) {
      owned_materials.erase(owned);
      released = true;
    } else {
      kept.push_back(material);
    }
  }
  if (released) renderer.Materials(std::move(kept));
  has_instantiated_material = !owned_materials.empty();
}

// The flag mirrors whether owned_materials has entries, so a model without copies returns at once.
void ModelAdaptive::DestroyAllMaterials() {
  if (!has_instantiated_material) return;
  for (const engine::WeakRef<engine::render::MeshRenderer>& slot : renderers) {
    if (engine::render::MeshRenderer* renderer = slot.Get()) ReleaseOwnedMaterials(*renderer);
  }
  // Copies no renderer of the list holds any more go too.
  owned_materials.clear();
  has_instantiated_material = false;
}

void ModelAdaptive::SetColor(engine::Vec4 color) {
  // Selects the standard again first, so the colour goes to the materials of the quality now in
  // the settings.
  CheckForModelQualityStandard(SettingsQuality(current_quality));
  const ModelQualityStandard* standard = current_quality_standard.Get();
  if (!standard) return;
  for (const SpecificRenderer& specific : standard->Specific_renderers()) {
    for (const std::shared_ptr<engine::render::Material>& material : specific.Opaque_materials) {
      if (!material || !material->HasProperty(main_color_ID)) continue;
      material->SetColor(main_color_ID, color);
      // Copies do not follow their source, so each one made from this material is coloured as
      // well. Only this model's list is searched; copies held by other models keep their colour.
      for (const OwnedMaterial& owned : owned_materials) {
        if (owned.source == material.get()) owned.copy->SetColor(main_color_ID, color);
      }
    }
  }
}

// --- bound collider ---

void ModelAdaptive::CreateModelCollider(engine::Vec3 model_scale) {
  engine::Transform* center = Model_center_transform();
  if (!center) center = Model_base_transform();
  const int model_layer = LayerOf(World(), &SettingsControl::Model_layer_ID, "Model");

  engine::SceneObject* parent = World().CreateObject(kColliderParentName, &center->Object());
  SetLayer(*parent, model_layer);
  parent->Transform().Local_position(engine::Vec3(0.0f));
  collider_parent_transform = parent;

  float radius = kDefaultColliderRadius;
  float height = kDefaultColliderHeight;
  if (const ModelColliderSizeLink* sizes = World().FindObjectOfType<ModelColliderSizeLink>(true)) {
    height = sizes->Target_collider_height(starting_outlook_mode);
    radius = sizes->Target_collider_radius(starting_outlook_mode);
  }
  // An avatar replaces the radius only; its height still comes from the outlook mode or the
  // default.
  if (Is_avatar()) {
    const auto* avatars = World().FindObjectOfType<ModelAvatarColliderLink>(true);
    radius = avatars ? avatars->Avatar_collider_radius() : kDefaultAvatarColliderRadius;
  }
  // The radius scales x and z, the height y. With the default sizes a model scale of 1 gives (0.3,
  // 1.9, 0.3), a scale of 2 gives (0.6, 3.8, 0.6), and an avatar at scale 1 gives (0.25, 1.9,
  // 0.25).
  parent->Transform().Local_scale(
      engine::Vec3(model_scale.x * radius, model_scale.y * height, model_scale.z * radius));

  engine::SceneObject* bound = World().CreateObject(kBoundColliderName, parent);
  bound->Transform().Local_position(engine::Vec3(0.0f));
  SetLayer(*bound, model_layer);
  const SettingsControl* settings = SettingsControl::Instance(World());
  bound->Tag(settings ? settings->Model_tag() : std::string("Model"));
  auto* box = bound->AddComponent<engine::physics::BoxCollider>();
  box->Is_trigger(true);
  model_collider = box;
}

// --- anatomy ---

void ModelAdaptive::ShowAnatomy() {
  anatomy_is_visible = true;
  for (AnatomyPart& part : anatomy_parts) part.Show();
  if (AnatomyCameraControl* camera = AnatomyCameraControl::Instance(World())) {
    if (!camera->Enabled()) camera->SetEnabled(true);
  }
}

// The camera is one instance for the world, so hiding one model's anatomy switches it off for all
// models.
void ModelAdaptive::HideAnatomy() {
  anatomy_is_visible = false;
  for (AnatomyPart& part : anatomy_parts) part.Hide();
  if (AnatomyCameraControl* camera = AnatomyCameraControl::Instance(World())) {
    if (camera->Enabled()) camera->SetEnabled(false);
  }
}

void ModelAdaptive::UpdateAnatomy() {
  for (AnatomyPart& part : anatomy_parts) part.UpdateLineRenderer();
}

AnatomyPart* ModelAdaptive::GetAnatomyPart(HumanAnatomyPart part_type) {
  for (AnatomyPart& part : anatomy_parts) {
    if (part.Part_type == part_type) return &part;
  }
  return nullptr;
}

void ModelAdaptive::ChangeAnatomy(HumanAnatomyPart part_type, int32_t /*visible_distance*/) {
  (void)GetAnatomyPart(part_type);
}

// --- axles ---

void ModelAdaptive::ChangeAxleAltitude(AxleType axle_type, float vertical_offset) {
  engine::Transform* axle = axle_type == AxleType::Vertical ? Model_vertical_axle_transform()
                                                            : Model_horizontal_axle_transform();
  if (!axle) return;
  const float height = axle->Position().y;
  model_center_offset.y += vertical_offset;
  if (height + model_center_offset.y < min_axles_altitude) {
    model_center_offset.y = min_axles_altitude - height;
  } else if (height + model_center_offset.y > max_axles_altitude) {
    model_center_offset.y = max_axles_altitude - height;
  }
}

// --- trails ---

ModelTrailEmitter* ModelAdaptive::CreateEmitter(BodyPart body_part) {
  ModelContentLink* content = World().FindObjectOfType<ModelContentLink>(true);
  if (!content) return nullptr;
  return content->CreateTrailEmitter(World(), avatar_type, body_part, Content_option());
}

}  // namespace orvant::velmora
