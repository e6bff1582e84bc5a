/*
 * Builds the surroundings of a level and switches them at run time. BuildEnvironment creates the
 * scene objects under one root, lets a component on that root hold the meshes and textures, and
 * ends by giving EnvironmentManager weak references to what it made. The manager owns none of
 * those objects, so its methods test each reference before use. ApplyEnvironmentLevel turns
 * scenery on by level, picks the materials for the current graphics quality through SetQuality,
 * SetQualityStandard and SetMaterials, and sets the camera's clear mode. The world box is read
 * back from the edge objects' positions.
 */
#include "app/environment_manager.h"

#include <limits>
#include <memory>
#include <utility>

#include "core/graphics_quality.h"
#include "core/settings_control.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/resource_handle.h"
#include "model/quality_standard.h"

namespace orvant::velmora {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::Vec4;
namespace render = ::velmora::engine::render;
namespace physics = ::velmora::engine::physics;

constexpr float kIceSize = 160.0f;
constexpr int kGridCellPixels = 64;
// The flat layers are stacked so that they do not coincide: ice at 0, grid overlay 2 mm above it,
// drawing surface 5 mm above it. Swapping the two heights would put the overlay over the drawing
// surface.
constexpr float kDrawingSurfaceHeight = 0.005f;
constexpr float kGridOverlayHeight = 0.002f;
constexpr Vec4 kIceColor{0.80f, 0.87f, 0.95f, 1.0f};
constexpr Vec4 kGridOverlayColor{0.25f, 0.42f, 0.70f, 0.55f};

// The meshes and textures made for the surroundings, given back with the level.
class EnvironmentResources : public engine::Component {
 public:
  // The handles are built on this renderer, so it must outlive the component.
  explicit EnvironmentResources(render::Renderer& renderer) : renderer_(renderer) {}
  render::MeshId AddMesh(const render::MeshData& data) {
    meshes_.emplace_back(renderer_, renderer_.CreateMesh(data));
    return meshes_.back().Get();
  }
  render::TextureId AddTexture(int size, const std::vector<render::Rgba8>& pixels) {
    render::SamplerOptions sampler;
    // Repeating is needed because the materials tile one cell many times across a plane, 160 times
    // each way for the ice.
    sampler.repeat = true;
    sampler.mipmaps = true;
    textures_.emplace_back(
        renderer_,
        renderer_.CreateTexture(size, size, render::TextureFormat::Rgba8, pixels.data(), sampler));
    return textures_.back().Get();
  }

 private:
  render::Renderer& renderer_;
  std::vector<render::MeshHandle> meshes_;
  std::vector<render::TextureHandle> textures_;
};

// One grid cell, tiled once a metre: `background` with a `line` along two edges.
std::vector<render::Rgba8> GridCell(render::Rgba8 background, render::Rgba8 line, int width) {
  std::vector<render::Rgba8> pixels(static_cast<size_t>(kGridCellPixels * kGridCellPixels));
  for (int y = 0; y < kGridCellPixels; ++y) {
    for (int x = 0; x < kGridCellPixels; ++x) {
      pixels[static_cast<size_t>(y * kGridCellPixels + x)] =
          x < width || y < width ? line : background;
    }
  }
  return pixels;
}

std::shared_ptr<render::Material> MakeMaterial(std::string_view shader, Vec4 color) {
  std::shared_ptr<render::Material> material = render::Material::Create(shader).material;
  // The material can be null here, and callers test for that before setting more on it.
  if (material != nullptr) material->Color(color);
  return material;
}

SceneObject* Edge(engine::World& world, const char* name, SceneObject* parent, Vec3 position,
                  Vec3 size) {
  SceneObject* edge = world.CreateObject(name, parent);
  edge->Layer(11);  // the "Edge" layer
  edge->Transform().Position(position);
  edge->AddComponent<physics::BoxCollider>()->Size(size);
  return edge;
}

}  // namespace

Vec3 EnvironmentManager::World_box_min() const {
  // A missing edge reads as minus infinity, which leaves that side of the box open; each axis
  // falls back on its own.
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  const SceneObject* x = edge_min_x.Get();
  const SceneObject* y = edge_min_y.Get();
  const SceneObject* z = edge_min_z.Get();
  return Vec3(x ? x->Transform().Position().x : kNone, y ? y->Transform().Position().y : kNone,
              z ? z->Transform().Position().z : kNone);
}

Vec3 EnvironmentManager::World_box_max() const {
  // Plus infinity here, so that a missing upper edge limits nothing.
  constexpr float kNone = std::numeric_limits<float>::infinity();
  const SceneObject* x = edge_max_x.Get();
  const SceneObject* y = edge_max_y.Get();
  const SceneObject* z = edge_max_z.Get();
  return Vec3(x ? x->Transform().Position().x : kNone, y ? y->Transform().Position().y : kNone,
              z ? z->Transform().Position().z : kNone);
}

void EnvironmentManager::SwitchIceGrid() {
  if (SceneObject* grid = grid_projector.Get()) grid->SetActive(!grid->Active_self());
}

bool EnvironmentManager::Ice_grid_visible() const {
  const SceneObject* grid = grid_projector.Get();
  return grid != nullptr && grid->Active_self();
}

physics::Collider* EnvironmentManager::Ice_surface_collider() const {
  return ice_surface_collider.Get();
}

engine::Transform* EnvironmentManager::Drawing_surface_transform() const {
  SceneObject* surface = drawing_surface.Get();
  return surface != nullptr ? &surface->Transform() : nullptr;
}

engine::Transform* EnvironmentManager::Ice_collider_transform() const {
  physics::BoxCollider* collider = ice_surface_collider.Get();
  return collider != nullptr ? &collider->Transform() : nullptr;
}

physics::BoxCollider* EnvironmentManager::Teleport_area_collider() const {
  return teleport_area_collider.Get();
}

void EnvironmentManager::OnStart() {
  // The grid stays hidden until SwitchIceGrid turns it on.
  if (SceneObject* grid = grid_projector.Get()) grid->SetActive(false);
  for (const auto* edge :
       {&edge_min_x, &edge_max_x, &edge_min_y, &edge_max_y, &edge_min_z, &edge_max_z}) {
    if (SceneObject* object = edge->Get()) {
      // Only the collider is switched off. The object stays, since World_box_min and World_box_max
      // still read its position.
      if (auto* collider = object->GetComponent<physics::Collider>()) collider->SetEnabled(false);
    }
  }
}

void EnvironmentManager::ApplyEnvironmentLevel(EnvironmentLevel environment_level) {
  const SettingsControl* settings = SettingsControl::Instance(World());
  // Without settings, the standards marked Auto are looked for.
  const GraphicsQualityLevel quality =
      settings != nullptr ? settings->Graphics_quality() : GraphicsQualityLevel::Auto;
  int parts = 0;  // how many of ice, rink, stadium are on
  switch (environment_level) {
    case EnvironmentLevel::Ice:
      parts = 1;
      break;
    case EnvironmentLevel::Rink:
      parts = 2;
      break;
    case EnvironmentLevel::Stadium:
      parts = 3;
      break;
    default:
      // An unlisted level leaves scenery, materials and camera as they were.
      return;
  }
  // The order matters, as each level includes the ones before it: Rink gives parts 2, so ice (0)
  // and rink (1) go on and stadium (2) goes off.
  const engine::WeakRef<SceneObject>* scenery[] = {&ice, &rink, &stadium};
  for (int i = 0; i < 3; ++i) {
    SceneObject* part = scenery[i]->Get();
    if (part == nullptr) continue;
    part->SetActive(i < parts);
    if (i < parts) SetQuality(part, quality);
  }
  if (settings != nullptr) {
    for (const EnvironmentDetail& detail : settings->Environment_details()) {
      // The first detail for this level decides the clear mode; with no match, or no camera, it
      // stays unchanged.
      if (detail.Environment_level != environment_level) continue;
      if (render::Camera* view = camera.Get()) view->Clear_mode(detail.Camera_clear_flags);
      break;
    }
  }
}

void EnvironmentManager::SetQuality(SceneObject* specific_object,
                                    GraphicsQualityLevel graphics_quality) {
  if (specific_object == nullptr) return;
  // The object's own standards come first, then its children's.
  SetQualityStandard(specific_object->GetComponentsInChildren<QualityStandard>(true),
                     graphics_quality);
}

void EnvironmentManager::SetQualityStandard(const std::vector<QualityStandard*>& quality_standards,
                                            GraphicsQualityLevel graphics_quality) {
  for (const QualityStandard* standard : quality_standards) {
    // Only the first standard of the wanted quality is applied, so with two matches the object's
    // own beats a child's. With none, the present materials stay.
    if (standard != nullptr && standard->Graphics_quality() == graphics_quality) {
      SetMaterials(*standard);
      return;
    }
  }
}

void EnvironmentManager::SetMaterials(const QualityStandard& quality_standard) {
  for (const SpecificRenderer& specific : quality_standard.Specific_renderers()) {
    if (render::MeshRenderer* renderer = specific.Specific_renderer.Get())
      renderer->Materials(specific.Opaque_materials);
  }
}

EnvironmentManager* BuildEnvironment(engine::World& world, render::Renderer* renderer) {
  if (auto* system = world.Instances().Get<render::RenderSystem>()) {
    system->Settings().ambient_color = Vec3(0.62f, 0.66f, 0.72f);
  }
  SceneObject* root = world.CreateObject("Environment");
  // Without a renderer the objects, colliders and manager are still built; meshes get an empty id
  // and textures are left out. The resources sit on the root so that they go with it.
  EnvironmentResources* resources =
      renderer != nullptr ? root->AddComponent<EnvironmentResources>(*renderer) : nullptr;
  const auto mesh = [resources](const render::MeshData& data) {
    return resources != nullptr ? resources->AddMesh(data) : render::MeshId{};
  };

  // The ice: a lit plane with a faint one-metre grid, and the slab the skates touch.
  SceneObject* ice = world.CreateObject("Ice", root);
  ice->Layer(EnvironmentManager::kIceLayer);
  auto ice_material = MakeMaterial("Lit", kIceColor);
  if (ice_material != nullptr) {
    ice_material->SetFloat(render::Material::kGlossiness, 0.35f);
    if (resources != nullptr) {
      ice_material->Main_texture(resources->AddTexture(
          kGridCellPixels,
          GridCell(render::Rgba8{255, 255, 255, 255}, render::Rgba8{222, 230, 255, 255}, 1)));
    }
    // One repeat per metre: 160 tiles over a plane 160 metres wide.
    ice_material->Main_texture_scale_offset(Vec4(kIceSize, kIceSize, 0.0f, 0.0f));
  }
  auto* ice_renderer =
      ice->AddComponent<render::MeshRenderer>(mesh(render::MakePlane(kIceSize)), ice_material);
  ice_renderer->Cast_shadows(false);
  auto* ice_collider = ice->AddComponent<physics::BoxCollider>();
  ice_collider->Size(Vec3(kIceSize, 0.1f, kIceSize));
  // Half of the 0.1 thickness is 0.05, so this centre puts the slab's top at height 0, level with
  // the plane.
  ice_collider->Center(Vec3(0.0f, -0.05f, 0.0f));
  SceneObject* surface = world.CreateObject("Drawing Surface", ice);
  surface->Transform().Local_position(Vec3(0.0f, kDrawingSurfaceHeight, 0.0f));

  // Taps in free mode hit this slab, on a layer of its own.
  SceneObject* teleport = world.CreateObject("Teleport Area", root);
  teleport->Layer(EnvironmentManager::kTeleportLayer);
  auto* teleport_collider = teleport->AddComponent<physics::BoxCollider>();
  teleport_collider->Size(Vec3(2.0f * kWorldHalfWidth, 0.02f, 2.0f * kWorldHalfWidth));
  // The top is at height 0 again: -0.01 plus half of 0.02.
  teleport_collider->Center(Vec3(0.0f, -0.01f, 0.0f));

  // The grid overlay: stronger one-metre lines drawn just over the ice.
  SceneObject* grid = world.CreateObject("Ice Grid Projector", root);
  grid->Transform().Local_position(Vec3(0.0f, kGridOverlayHeight, 0.0f));
  auto grid_material = MakeMaterial("Transparent", kGridOverlayColor);
  if (grid_material != nullptr) {
    if (resources != nullptr) {
      // The cell is white with alpha 0 and has opaque white lines two pixels wide, so the
      // material's colour shows on the lines and the ice stays visible between them.
      grid_material->Main_texture(resources->AddTexture(
          kGridCellPixels,
          GridCell(render::Rgba8{255, 255, 255, 0}, render::Rgba8{255, 255, 255, 255}, 2)));
    }
    grid_material->Main_texture_scale_offset(
        Vec4(2.0f * kWorldHalfWidth, 2.0f * kWorldHalfWidth, 0.0f, 0.0f));
  }
  grid->AddComponent<render::MeshRenderer>(mesh(render::MakePlane(2.0f * kWorldHalfWidth)),
                                           grid_material)
      ->Cast_shadows(false);

  // The world box the camera may not leave; its sides are read from positions.
  const float w = kWorldHalfWidth;
  // The side walls are centred between the two heights and span the distance: limits of 0 and 10,
  // for instance, would give mid 5 and height 10.
  const float mid = 0.5f * (kWorldMinHeight + kWorldMaxHeight);
  const float height = kWorldMaxHeight - kWorldMinHeight;
  SceneObject* edges = world.CreateObject("Edges", root);
  // Each edge is placed with its centre on the limit, because the world box takes the object's
  // position as the bound; the 0.1 thickness does not count.
  SceneObject* min_x =
      Edge(world, "Edge Min X", edges, Vec3(-w, mid, 0.0f), Vec3(0.1f, height, 2 * w));
  SceneObject* max_x =
      Edge(world, "Edge Max X", edges, Vec3(w, mid, 0.0f), Vec3(0.1f, height, 2 * w));
  SceneObject* min_y =
      Edge(world, "Edge Min Y", edges, Vec3(0.0f, kWorldMinHeight, 0.0f), Vec3(2 * w, 0.1f, 2 * w));
  SceneObject* max_y =
      Edge(world, "Edge Max Y", edges, Vec3(0.0f, kWorldMaxHeight, 0.0f), Vec3(2 * w, 0.1f, 2 * w));
  SceneObject* min_z =
      Edge(world, "Edge Min Z", edges, Vec3(0.0f, mid, -w), Vec3(2 * w, height, 0.1f));
  SceneObject* max_z =
      Edge(world, "Edge Max Z", edges, Vec3(0.0f, mid, w), Vec3(2 * w, height, 0.1f));

  // The spot light over the ice, with shadows.
  SceneObject* light_object = world.CreateObject("Spot Light Realtime", root);
  const Vec3 light_position(0.0f, 9.0f, -6.0f);
  light_object->Transform().Position(light_position);
  // Aims from the lamp to a point 0.8 above the middle of the ice: the direction is (0, -8.2, 6),
  // down and towards positive z.
  light_object->Transform().Rotation(engine::LookRotation(Vec3(0.0f, 0.8f, 0.0f) - light_position));
  auto* light = light_object->AddComponent<render::Light>();
  light->Type(render::LightType::Spot);
  light->Color(Vec3(1.0f, 0.97f, 0.92f));
  light->Intensity(0.55f);
  light->Range(120.0f);
  light->Spot_angle(110.0f);
  light->Shadows(true);

  auto* manager = root->AddComponent<EnvironmentManager>();
  // The grid and edge references must be in place before OnStart, which hides the grid and turns
  // off the edge colliders through them.
  manager->ice = ice->Weak();
  manager->ice_surface_collider = ice_collider->Weak<physics::BoxCollider>();
  manager->drawing_surface = surface->Weak();
  manager->teleport_area_collider = teleport_collider->Weak<physics::BoxCollider>();
  // The mask has one bit per layer, so layer 3, for instance, would give 8.
  manager->teleport_layer_mask = 1u << EnvironmentManager::kTeleportLayer;
  manager->grid_projector = grid->Weak();
  manager->edge_min_x = min_x->Weak();
  manager->edge_max_x = max_x->Weak();
  manager->edge_min_y = min_y->Weak();
  manager->edge_max_y = max_y->Weak();
  manager->edge_min_z = min_z->Weak();
  manager->edge_max_z = max_z->Weak();
  manager->spot_light = light->Weak<render::Light>();
  return manager;
}

}  // namespace orvant::velmora
