/*
 * Records the path of one tracked body part as a chain of line sections and draws them as strips
 * of a single trail renderer. GenerateTrail appends to list_sections while a motion runs;
 * ConvertListToArray copies that list into trail_sections, which InitializeTrail and
 * UpdateTrailLocation then place against the model's base. Sections point at their strips by
 * index, so both lists depend on the one renderer that Trail creates on demand. A hand's position
 * is the emitter's own, while a foot's is taken from contact probes, which need the ice collider
 * from InitializeColliders before they report a touch.
 */
#include "model/human_trail_emitter.h"

#include <cmath>
#include <string>
#include <string_view>

#include "core/element_names.h"
#include "core/settings_control.h"
#include "core/settings_layers.h"
#include "engine/core/world.h"
#include "model/model.h"
#include "model/model_content_links.h"
#include "model/model_links.h"
#include "model/models_control.h"

namespace orvant::velmora {

namespace {

namespace render = ::velmora::engine::render;

// Positions closer than this count as the same (metres).
constexpr float kSamePositionDistance = 0.00001f;
// Passed to the display to show a whole trail.
constexpr float kWholeTrailTime = 3600.0f;

bool SamePosition(engine::Vec3 a, engine::Vec3 b) {
  return glm::length(a - b) < kSamePositionDistance;
}

// Searches from the start again after each removal, so repeated marks and one formed by joining
// the two sides both go: "A(Clone)(Clone)" becomes "A".
std::string WithoutClone(std::string name) {
  constexpr std::string_view kClone = "(Clone)";
  for (std::size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone)) {
    name.erase(at, kClone.size());
  }
  return name;
}

bool Touches(const HumanTrailCollision* probe) {
  return probe != nullptr && probe->Stays_on_surface();
}

}  // namespace

// --- creation and hooks ---

void HumanTrailEmitter::OnCreated() {
  const ModelColorsLink* palette = FindLink<ModelColorsLink>(World());
  trail_color = palette ? palette->GetTrailColor(body_part) : engine::Vec4(1.0f);
  // The property ids come before the material is made, because SetColor below looks them up.
  main_color_ID = render::PropertyToId("_Color");
  tint_color_ID = render::PropertyToId("_TintColor");
  emission_color_ID = render::PropertyToId("_EmisColor");
  // Every section shares one material: without one from the template the
  // emitter makes its own, in the trail's colour.
  if (!trail_material) {
    trail_material = render::Material::Create("Unlit").material;
    SetColor(trail_color);
  }
}

void HumanTrailEmitter::OnEnabled() {
  if (Is_foot()) InitializeColliders();
}

void HumanTrailEmitter::OnDisabled() { DeactivateColliders(); }

// --- helpers ---

bool HumanTrailEmitter::Plays_content_variant() const {
  const auto* owner = dynamic_cast<const ModelAdaptive*>(Parent_model());
  return owner != nullptr && owner->Content_option() != FigureSkatingOption::None;
}

engine::Transform* HumanTrailEmitter::Base_transform() const {
  const Model* model = Parent_model();
  return model ? model->Model_base_transform() : nullptr;
}

engine::Vec3 HumanTrailEmitter::Emitter_position() const { return Emitter_transform()->Position(); }

const GraphicsQuality& HumanTrailEmitter::Graphics_kit() const {
  static const GraphicsQuality kDefaults;
  const SettingsControl* settings = SettingsControl::Instance(World());
  const GraphicsQuality* kit = settings ? settings->Current_graphics_kit() : nullptr;
  return kit ? *kit : kDefaults;
}

float HumanTrailEmitter::Correction_step() const {
  const ModelsControl* control = ModelsControl::Instance(World());
  return control ? control->Trail_correction_step() : kDefaultCorrectionStep;
}

// The named probes may also stand in trail_colliders; each probe is returned once, so callers do
// not switch or initialise it twice. References that are unset or gone are left out.
std::vector<HumanTrailCollision*> HumanTrailEmitter::All_probes() const {
  std::vector<HumanTrailCollision*> probes;
  auto add = [&probes](HumanTrailCollision* probe) {
    if (!probe) return;
    for (const HumanTrailCollision* known : probes) {
      if (known == probe) return;
    }
    probes.push_back(probe);
  };
  for (const engine::WeakRef<HumanTrailCollision>& probe : trail_colliders) add(probe.Get());
  add(front_collider.Get());
  add(middle_collider.Get());
  add(back_collider.Get());
  return probes;
}

// --- holder and sections ---

void HumanTrailEmitter::CreateTrailHolder(engine::Transform& parent_transform, Model& model,
                                          BodyPart part) {
  const std::string name = std::string(kTrailHolderPrefix) + WithoutClone(model.Object().Name()) +
                           " " + std::string(ElementNames::BodyPartName(part));
  engine::SceneObject* holder = World().CreateObject(name, &parent_transform.Object());
  Trail_holder_transform(&holder->Transform());
  holder->Transform().Position(engine::Vec3(0.0f));
  // For ankles a quarter turn about x lays the holder's own x-y plane level, which the Flat
  // alignment chosen in Trail needs to draw on the ice.
  const bool flat = part == BodyPart::LAnkle || part == BodyPart::RAnkle;
  holder->Transform().Euler_angles(flat ? engine::Vec3(90.0f, 0.0f, 0.0f) : engine::Vec3(0.0f));
}

// Creates the renderer on first use, and again if the previous one was destroyed. It goes under
// the trail holder, or under the emitter's own object when there is no holder, so
// CreateTrailHolder belongs before the first recording or InitializeTrail.
render::TrailRenderer& HumanTrailEmitter::Trail() {
  if (render::TrailRenderer* trail = trail_renderer.Get()) return *trail;
  engine::Transform* holder = Trail_holder_transform();
  engine::SceneObject* parent = holder ? &holder->Object() : &Object();
  engine::SceneObject* object = World().CreateObject(kTrailRendererName, parent);
  const SettingsControl* settings = SettingsControl::Instance(World());
  const int layer = settings ? settings->Trail_layer_ID() : SettingsLayers::NameToLayer("Trail");
  if (layer >= 0 && layer < 32) object->Layer(layer);

  auto* trail = object->AddComponent<render::TrailRenderer>();
  // Strips of a renderer that went (with its holder) are nobody's now.
  for (std::vector<TrailSection>* sections : {&trail_sections, &list_sections}) {
    // Old indices would otherwise pass StripOf again as soon as the new renderer had enough
    // strips, and point at another section's strip.
    for (TrailSection& section : *sections) section.strip = -1;
  }
  // Hands face the camera; ankles lie in their holder's plane, on the ice.
  trail->Alignment(Is_foot() ? render::LineAlignment::Flat : render::LineAlignment::View);
  trail->Receive_shadows(Graphics_kit().Trail_receive_shadows);
  trail->Material(trail_material);
  trail_renderer = trail;
  return *trail;
}

// Null when the section has no strip on the current renderer; an index of -1 marks that. Callers
// use this test before handing section.strip to the renderer.
const render::TrailStrip* HumanTrailEmitter::StripOf(const TrailSection& section) const {
  const render::TrailRenderer* trail = trail_renderer.Get();
  if (!trail || section.strip < 0 || section.strip >= trail->Strip_count()) return nullptr;
  return &trail->Strip(section.strip);
}

// Only the sign of scale_x counts: a negative one mirrors the line in x, a zero one leaves the
// strip where it was. With base (10, 0, 0) and scale -1, a start of (0.5, 0, 2) lands at (9.5, 0,
// 2).
void HumanTrailEmitter::PlaceSection(const TrailSection& section, engine::Vec3 base,
                                     float scale_x) {
  if (!StripOf(section) || scale_x == 0.0f) return;
  engine::Vec3 start = section.Line_local_start_position;
  engine::Vec3 end = section.Line_local_end_position;
  if (scale_x < 0.0f) {
    start.x = -start.x;
    end.x = -end.x;
  }
  trail_renderer.Get()->SetPoints(section.strip, base + start, base + end);
}

// Draws the finished trail_sections. Strips come first because PlaceSection skips sections without
// one, and visibility last because ShowSections does too. Sections copied by ConvertListToArray
// bring their strip index along, so on the same renderer their strips are reused.
void HumanTrailEmitter::InitializeTrail(bool is_visible) {
  render::TrailRenderer& trail = Trail();
  for (TrailSection& section : trail_sections) {
    render::TrailStrip strip;
    strip.start_width = section.Start_width;
    strip.end_width = section.End_width;
    // Built once; a second initialisation replaces the strips rather than adding to them.
    if (StripOf(section)) {
      trail.SetStrip(section.strip, strip);
    } else {
      section.strip = trail.AddStrip(strip);
    }
  }
  trail.Material(trail_material);
  UpdateTrailLocation();
  if (is_visible) {
    if (Action_show_trail) {
      Action_show_trail(kWholeTrailTime);
    } else {
      ShowTrailWithArray(kWholeTrailTime);
    }
  } else if (Action_hide_trail) {
    Action_hide_trail();
  } else {
    HideTrailWithArray();
  }
}

void HumanTrailEmitter::UpdateTrailLocation() {
  if (trail_sections.empty()) return;
  const engine::Transform* base = Base_transform();
  if (!base) return;
  const engine::Vec3 position = base->Position();
  const float scale_x = base->Local_scale().x;
  for (const TrailSection& section : trail_sections) PlaceSection(section, position, scale_x);
}

// --- display ---

void HumanTrailEmitter::ShowSections(const std::vector<TrailSection>& sections,
                                     float real_animation_time) {
  render::TrailRenderer* trail = trail_renderer.Get();
  if (!trail) return;
  // A negative time (or not a number) shows everything.
  const bool by_time = real_animation_time >= 0.0f;
  for (const TrailSection& section : sections) {
    if (!StripOf(section)) continue;
    // The comparison is strict: at time 2.0 a section recorded at 1.5 shows and one recorded at
    // 2.0 does not yet. Each call sets every strip of these sections, so an earlier time hides
    // later ones again.
    trail->SetVisible(section.strip, !by_time || section.Real_animation_time < real_animation_time);
  }
}

void HumanTrailEmitter::HideSections(const std::vector<TrailSection>& sections) {
  render::TrailRenderer* trail = trail_renderer.Get();
  if (!trail) return;
  for (const TrailSection& section : sections) {
    if (StripOf(section)) trail->SetVisible(section.strip, false);
  }
}

void HumanTrailEmitter::ShowTrailWithArray(float real_animation_time) {
  ShowSections(trail_sections, real_animation_time);
}

void HumanTrailEmitter::HideTrailWithArray() { HideSections(trail_sections); }

void HumanTrailEmitter::ShowTrailWithList(float real_animation_time) {
  ShowSections(list_sections, real_animation_time);
}

void HumanTrailEmitter::HideTrailWithList() { HideSections(list_sections); }

// --- recording ---

void HumanTrailEmitter::GenerateTrail(float real_animation_time) {
  const float t = real_animation_time;
  engine::Transform& emitter = *Emitter_transform();
  // Nothing is recorded when either the time or the emitter's position is unchanged since the last
  // call that ran to the end, so a paused motion or a still limb adds no sections.
  if (t == previous_animation_time || SamePosition(emitter.Position(), previous_emitter_position)) {
    return;
  }

  const Model* model = Parent_model();
  EmissionPoint emission = EmissionPoint::Emitter;
  if (!model || !model->Is_avatar()) {
    if (!model || !model->Is_playing()) return;
    emission = GetEmissionState();
  }

  if (emission == EmissionPoint::None) {
    // Ends the run, so the next section starts a new one instead of bridging the gap. While
    // nothing is emitted the last waypoint follows the emitter.
    if (!list_sections.empty()) {
      list_sections.back().Section_state = TrailSectionState::End;
      last_waypoint_position = emitter.Position();
    }
  } else {
    const GraphicsQuality& kit = Graphics_kit();
    TrailSection section;
    render::TrailRenderer& trail = Trail();

    engine::Vec3 current{0.0f};
    if (Is_hand()) {
      current = GetHandCurrentPosition();
      section.Start_width = section.End_width = kit.Trail_hands_width;
    } else if (Is_foot()) {
      current = GetFootCurrentPosition(emission);
      section.Start_width = section.End_width =
          Plays_content_variant() ? kit.Study_skates_width : kit.Trail_skates_width;
    }

    engine::Vec3 start = current;
    if (list_sections.empty()) {
      section.Section_state = TrailSectionState::Start;
    } else {
      const TrailSection& last = list_sections.back();
      // Inside a run a section starts where the previous strip ends, which keeps the line
      // unbroken. A first section, or one after an ended run, starts and ends at the current
      // point, apart from the shift below.
      const bool run_ended = last.Section_state == TrailSectionState::End;
      section.Section_state = run_ended ? TrailSectionState::Start : TrailSectionState::Motion;
      if (!run_ended) {
        if (const render::TrailStrip* previous = StripOf(last)) start = previous->end;
      }
    }

    const engine::Vec3 base = Base_transform()->Position();
    section.Real_animation_time = t;
    // Kept relative to the base for PlaceSection, which adds the base position back, and taken
    // before the shift below, which goes to the strip alone.
    section.Line_local_start_position = start - base;
    section.Line_local_end_position = current - base;

    const float step = Correction_step();
    // The start moves `step` towards the last waypoint; without a direction (the
    // start is the last waypoint, as inside a run) it stays where it is.
    if (!list_sections.empty() && step != 0.0f && !SamePosition(start, last_waypoint_position)) {
      // With a step of 0.01, a start of (1, 0, 0) and a last waypoint at the origin, the start
      // becomes (0.99, 0, 0). Normalizing a zero vector would give no usable direction, hence the
      // test for equal positions.
      start += glm::normalize(last_waypoint_position - start) * step;
    }

    render::TrailStrip strip;
    strip.start = start;
    strip.end = current;
    strip.start_width = section.Start_width;
    strip.end_width = section.End_width;
    section.strip = trail.AddStrip(strip);
    trail.Material(trail_material);
    list_sections.push_back(section);
    last_waypoint_position = current;
  }

  ShowTrailWithList(t);
  previous_animation_time = t;
  previous_emitter_position = emitter.Position();
  previous_emitter_rotation = emitter.Euler_angles();
}

// When the list is kept, both lists share the same strips, since the copy carries the strip
// indices. A foot's probes are then switched off, after InitializeColliders has stored the
// colliders that DeactivateColliders disables.
void HumanTrailEmitter::ConvertListToArray(bool clear_list) {
  trail_sections = list_sections;
  Action_show_trail = [this](float time) { ShowTrailWithArray(time); };
  Action_hide_trail = [this] { HideTrailWithArray(); };
  if (clear_list) list_sections.clear();
  if (Is_foot()) {
    InitializeColliders();
    DeactivateColliders();
  }
}

// --- appearance ---

void HumanTrailEmitter::SetColor(engine::Vec4 color) {
  trail_color = color;
  render::Material* material = trail_material.get();
  if (!material) return;
  // Only the first property the material has is set, in the order main, emission, tint. An id of 0
  // is passed over.
  for (const render::PropertyId id : {main_color_ID, emission_color_ID, tint_color_ID}) {
    if (id != 0 && material->HasProperty(id)) {
      material->SetColor(id, color);
      return;
    }
  }
}

void HumanTrailEmitter::UseTrailMaterial() {
  render::TrailRenderer* trail = trail_renderer.Get();
  if (trail && trail->Material() != trail_material) trail->Material(trail_material);
}

void HumanTrailEmitter::SetQuality(GraphicsQualityLevel quality) {
  const SettingsControl* settings = SettingsControl::Instance(World());
  const GraphicsQuality* kit = settings ? settings->GetGraphicsLevel(quality) : nullptr;
  if (!kit) return;

  // The copy made for the previous quality goes once no section draws with it.
  if (Plays_content_variant()) {
    if (kit->Study_trails_material) trail_material = kit->Study_trails_material->Copy();
  } else {
    // A copy is taken so that SetColor does not recolour the kit's own material, which other
    // emitters may copy too. A kit without the material leaves the current one in use.
    const std::shared_ptr<render::Material>* source = nullptr;
    if (Is_hand()) source = &kit->Trail_hands_material;
    if (Is_foot()) source = &kit->Trail_skates_material;
    if (source && *source) trail_material = (*source)->Copy();
    SetColor(trail_color);
  }
  UseTrailMaterial();
}

// --- probes ---

void HumanTrailEmitter::EnableColliders() {
  // Switches only the probe components; their objects and colliders stay as they are, unlike in
  // ActivateColliders.
  for (HumanTrailCollision* probe : All_probes()) probe->SetEnabled(true);
}

void HumanTrailEmitter::DisableColliders() {
  for (HumanTrailCollision* probe : All_probes()) probe->SetEnabled(false);
}

// Takes the probes out of play completely: object and collider both go off. The collider is looked
// up on the object when InitializeColliders has not stored it yet.
void HumanTrailEmitter::DeactivateColliders() {
  for (HumanTrailCollision* probe : All_probes()) {
    probe->Object().SetActive(false);
    engine::physics::Collider* own = probe->Own_collider();
    if (!own) own = probe->Object().GetComponent<engine::physics::Collider>();
    if (own) own->SetEnabled(false);
  }
}

void HumanTrailEmitter::ActivateColliders() {
  for (HumanTrailCollision* probe : All_probes()) {
    probe->Object().SetActive(true);
    engine::physics::Collider* own = probe->Own_collider();
    if (!own) own = probe->Object().GetComponent<engine::physics::Collider>();
    if (own) own->SetEnabled(true);
  }
}

void HumanTrailEmitter::InitializeColliders() {
  const TrailEnvironmentLink* environment = FindLink<TrailEnvironmentLink>(World());
  engine::physics::Collider* ice = environment ? environment->Ice_surface_collider() : nullptr;
  for (HumanTrailCollision* probe : All_probes()) {
    // Overwritten on each call, with null when no environment or ice is found, after which
    // Stays_on_surface is false; own collider and placement are only filled where unset.
    probe->Surface_collider(ice);
    if (!probe->Own_collider()) {
      probe->Own_collider(probe->Object().GetComponent<engine::physics::Collider>());
    }
    if (!probe->Collider_transform()) probe->Collider_transform(&probe->Transform());
  }
}

// --- emission ---

EmissionPoint HumanTrailEmitter::GetEmissionState() {
  // Resets the quality to Default, which GetFootCurrentPosition reads next. In Surface mode one
  // touching probe of trail_colliders is enough; front_collider, middle_collider and back_collider
  // count only if they stand in that list too.
  current_trail_quality = TrailQuality::Default;
  if (!Enabled()) return EmissionPoint::None;
  switch (visualization_mode) {
    case TrailVisualizationMode::Always:
      return EmissionPoint::Emitter;
    case TrailVisualizationMode::Surface:
      for (const engine::WeakRef<HumanTrailCollision>& probe : trail_colliders) {
        if (Touches(probe.Get())) return EmissionPoint::Emitter;
      }
      return EmissionPoint::None;
    default:
      return EmissionPoint::None;
  }
}

engine::Vec3 HumanTrailEmitter::GetHandCurrentPosition() const { return Emitter_position(); }

engine::Vec3 HumanTrailEmitter::BoundsCentre(const HumanTrailCollision& probe) {
  if (const engine::physics::Collider* own = probe.Own_collider()) return own->Bounds().center;
  const engine::Transform* placement = probe.Collider_transform();
  return placement ? placement->Position() : probe.Transform().Position();
}

engine::Vec3 HumanTrailEmitter::GetFootCurrentPosition(EmissionPoint emission_point) const {
  engine::Vec3 reference = Emitter_position();
  if (!list_sections.empty()) {
    if (const render::TrailStrip* last = StripOf(list_sections.back())) reference = last->end;
  }
  engine::Vec3 result = Emitter_position();

  switch (current_trail_quality) {
    case TrailQuality::Default: {
      // Front goes before middle and middle before back when several touch.
      const HumanTrailCollision* taken = nullptr;
      if (Touches(front_collider.Get())) {
        // Skating backwards the back of the blade leads.
        const engine::Transform* base = Base_transform();
        const Model* model = Parent_model();
        const engine::Transform* rotation = model ? model->Model_rotation_transform() : nullptr;
        if (!rotation) rotation = base;
        const float yaw_difference =
            base && rotation ? base->Euler_angles().y - rotation->Euler_angles().y : 0.0f;
        taken = yaw_difference > 180.0f ? back_collider.Get() : front_collider.Get();
      } else if (Touches(middle_collider.Get())) {
        taken = middle_collider.Get();
      } else if (Touches(back_collider.Get())) {
        taken = back_collider.Get();
      }
      if (taken) result = BoundsCentre(*taken);
      break;
    }
    case TrailQuality::Blade_section: {
      const HumanTrailCollision* matching = nullptr;
      if (emission_point == EmissionPoint::Heel) matching = back_collider.Get();
      if (emission_point == EmissionPoint::Foot) matching = middle_collider.Get();
      if (emission_point == EmissionPoint::Toe) matching = front_collider.Get();
      if (Touches(matching)) {
        result = BoundsCentre(*matching);
        break;
      }
      for (const engine::WeakRef<HumanTrailCollision>& probe : trail_colliders) {
        if (Touches(probe.Get())) {
          result = BoundsCentre(*probe.Get());
          break;
        }
      }
      break;
    }
    case TrailQuality::Physical_contact: {
      // Picks the touching probe farthest from the reference. The comparison is strict: with
      // distances 0.1, 0.3 and 0.3 the second wins, and a probe exactly on the reference is not
      // taken.
      float farthest = 0.0f;
      for (const engine::WeakRef<HumanTrailCollision>& slot : trail_colliders) {
        const HumanTrailCollision* probe = slot.Get();
        if (!Touches(probe)) continue;
        const engine::Transform* placement = probe->Collider_transform();
        const engine::Vec3 position =
            placement ? placement->Position() : probe->Transform().Position();
        const float distance = glm::length(position - reference);
        if (distance > farthest) {
          farthest = distance;
          result = position;
        }
      }
      break;
    }
  }

  // Puts the point at the drawing surface's height and keeps x and z: (1.2, 0.07, 3.4) over a
  // surface at y = 0 becomes (1.2, 0, 3.4).
  if (visualization_mode == TrailVisualizationMode::Surface) {
    const TrailEnvironmentLink* environment = FindLink<TrailEnvironmentLink>(World());
    if (const engine::Transform* surface =
            environment ? environment->Drawing_surface_transform() : nullptr) {
      result.y = surface->Position().y;
    }
  }
  return result;
}

}  // namespace orvant::velmora
