#pragma once

// ModelAdaptive: the animated model (model.h) adapted to the device and to the
// user's choices — the materials of the graphics quality, what is shown (the
// skin, the anatomy overlay or both), the colour, the invisible bound collider
// the cameras and touches use, the altitude of the two axles and the anatomy
// overlay with its joint spheres and lines.
//
// Materials. The quality standards (ModelQualityStandard) of the avatar's
// standard model name, per quality, the materials of each skin renderer; every
// model of the avatar shares them. A model given its materials with
// update_shaders makes its own copies of them (their shaders looked up again by
// name, as content loaded from bundles needs): those copies, and only those, are
// the model's to release — on each quality change, when it is disabled and with
// DestroyAllMaterials. The shared materials of the standards are never touched.
//
// Stealth_mode freezes the enable and disable steps (trails, areas, materials,
// anatomy state) while study mode hides the model for a while.
//
// The managers around it take part through link interfaces: the content manager
// and palettes (model_content_links.h), the animation camera's and the avatar
// screen's collider sizes and the trails' quality (below); each missing one is
// skipped and a default used.

#include <memory>
#include <vector>

#include "core/enumerations.h"
#include "core/graphics_quality.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "model/anatomy_part.h"
#include "model/marked_area.h"
#include "model/model.h"
#include "model/quality_standard.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// The animation camera's outlook feature: the bound collider of a model seen in
// `outlook_mode`.
class ModelColliderSizeLink {
 public:
  virtual ~ModelColliderSizeLink() = default;
  virtual float Target_collider_height(OutlookMode outlook_mode) const = 0;
  virtual float Target_collider_radius(OutlookMode outlook_mode) const = 0;
};

// The avatar screen: the bound collider radius of its avatars.
class ModelAvatarColliderLink {
 public:
  virtual ~ModelAvatarColliderLink() = default;
  virtual float Avatar_collider_radius() const = 0;
};

// Implemented by trail emitters that draw differently per graphics quality.
class ModelTrailQualityLink {
 public:
  virtual ~ModelTrailQualityLink() = default;
  virtual void SetQuality(GraphicsQualityLevel graphics_quality) = 0;
};

class ModelAdaptive : public Model {
 public:
  // Bound collider sizes used when the camera or the avatar screen does not answer.
  static constexpr float kDefaultColliderRadius = 0.3f;
  static constexpr float kDefaultColliderHeight = 1.9f;
  static constexpr float kDefaultAvatarColliderRadius = 0.25f;
  static constexpr const char* kAnatomyLineRenderersName = "Anatomy Line Renderers";
  static constexpr const char* kColliderParentName = "Model Collider Parent";
  static constexpr const char* kBoundColliderName = "Model Bound Collider";

  // --- configured on the model's template ---
  std::vector<engine::WeakRef<ModelQualityStandard>> model_standards;
  engine::Vec3 model_center_offset{0.0f};
  engine::Vec3 default_model_center_offset{0.0f};
  float min_axles_altitude = 0.05f;  // metres above the ground
  float max_axles_altitude = 1.85f;
  engine::Vec3 spotlight_offset{0.0f, 3.0f, 0.0f};
  engine::Vec3 default_spotlight_offset{0.0f, 3.0f, 0.0f};
  engine::Vec3 spotlight_angles{30.0f, 0.0f, 0.0f};  // degrees
  std::vector<AnatomyPart> anatomy_parts;
  // The skin's renderers.
  std::vector<engine::WeakRef<engine::render::MeshRenderer>> renderers;
  AvatarType avatar_type = AvatarType::Dummy;

  // --- properties ---
  const std::vector<engine::WeakRef<ModelQualityStandard>>& Model_standards() const {
    return model_standards;
  }
  void Model_standards(std::vector<engine::WeakRef<ModelQualityStandard>> standards) {
    model_standards = std::move(standards);
  }
  engine::Vec3 Model_center_offset() const { return model_center_offset; }
  void Model_center_offset(engine::Vec3 offset) { model_center_offset = offset; }
  engine::Vec3 Spotlight_offset() const { return spotlight_offset; }
  void Spotlight_offset(engine::Vec3 offset) { spotlight_offset = offset; }
  engine::Vec3 Spotlight_angles() const { return spotlight_angles; }
  void Spotlight_angles(engine::Vec3 angles) { spotlight_angles = angles; }
  GraphicsQualityLevel Current_quality() const { return current_quality; }
  void Current_quality(GraphicsQualityLevel quality) { current_quality = quality; }
  AvatarType Avatar_type() const { return avatar_type; }
  bool Anatomy_is_visible() const { return anatomy_is_visible; }
  VisibilityType Current_visibility() const { return current_visibility; }
  ModelQualityStandard* Current_quality_standard() const { return current_quality_standard.Get(); }
  const GraphicsQuality* Current_quality_kit() const { return current_quality_kit; }
  engine::Transform* Anatomy_line_renderer_transform() const;
  engine::Transform* Collider_parent_transform() const;
  engine::physics::BoxCollider* Model_collider() const { return model_collider.Get(); }
  engine::render::PropertyId Main_color_ID() const { return main_color_ID; }
  MarkedArea* User_teleport_area() const { return user_teleport_area.Get(); }
  void User_teleport_area(MarkedArea* area) { user_teleport_area = area; }
  MarkedArea* Model_forbidden_area() const { return model_forbidden_area.Get(); }
  void Model_forbidden_area(MarkedArea* area) { model_forbidden_area = area; }
  bool Stealth_mode() const { return stealth_mode; }
  void Stealth_mode(bool value) { stealth_mode = value; }
  bool Has_instantiated_material() const { return has_instantiated_material; }
  // The content manager has a standard model of this avatar, of the same avatar.
  bool Has_standard() const;
  // This model is itself its avatar's standard (the figure skater of feature Standard).
  virtual bool Is_standard() const { return false; }
  // The content option the trail emitters and study materials follow (None here).
  virtual FigureSkatingOption Content_option() const { return FigureSkatingOption::None; }

  // --- quality, visibility and colour ---
  // Selects the standard of `graphics_quality` (the avatar standard's list
  // unless this is a standard); nothing changes when none matches.
  void CheckForModelQualityStandard(GraphicsQualityLevel graphics_quality);
  // Takes the standard of the settings' quality, then shows the skin with its
  // materials (Model, Complex) or hides it and shows the anatomy (Anatomy), and
  // tells the trails and the anatomy parts `graphics_quality`.
  void SetQuality(GraphicsQualityLevel graphics_quality, VisibilityType visibility,
                  bool update_shaders);
  // `destination_renderer` takes the source's opaque materials (copies owned by
  // this model with `update_shaders`), or is disabled when the source has none.
  void AssignModelMaterials(const SpecificRenderer& source,
                            engine::render::MeshRenderer& destination_renderer,
                            bool update_shaders);
  // Releases every material copy this model owns from its renderers.
  void DestroyAllMaterials();
  // Sets "_Color" on the opaque materials of the current standard (shared by
  // every model of the avatar) and on this model's own copies of them.
  void SetColor(engine::Vec4 color);
  // The bound collider under the centre, scaled by `model_scale`.
  void CreateModelCollider(engine::Vec3 model_scale);

  // --- anatomy ---
  void ShowAnatomy();
  void HideAnatomy();
  void UpdateAnatomy();
  // The first part of `part_type`; null when none.
  AnatomyPart* GetAnatomyPart(HumanAnatomyPart part_type);
  // Looks the part up and changes nothing (the screen only shows values).
  void ChangeAnatomy(HumanAnatomyPart part_type, int32_t visible_distance);

  // --- axles ---
  void NormalizeAxlesPosition() { model_center_offset = default_model_center_offset; }
  // Raises (or lowers) the axles by `vertical_offset`, keeping the chosen axle
  // between the altitude limits.
  void ChangeAxleAltitude(AxleType axle_type, float vertical_offset);

  // The content manager's emitter for `body_part`; null without one.
  ModelTrailEmitter* CreateEmitter(BodyPart body_part) override;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDestroyed() override;

 private:
  struct OwnedMaterial {
    std::shared_ptr<engine::render::Material> copy;
    const engine::render::Material* source = nullptr;  // identity only, never dereferenced
  };

  void ReleaseOwnedMaterials(engine::render::MeshRenderer& renderer);
  const SpecificRenderer* MatchingSpecificRenderer(
      const engine::render::MeshRenderer& renderer) const;
  GraphicsQualityLevel SettingsQuality(GraphicsQualityLevel fallback) const;

  GraphicsQualityLevel current_quality = GraphicsQualityLevel::High;
  bool anatomy_is_visible = false;
  engine::WeakRef<engine::SceneObject> anatomy_line_renderer_transform;
  VisibilityType current_visibility = VisibilityType::Model;
  engine::WeakRef<engine::SceneObject> collider_parent_transform;
  engine::WeakRef<engine::physics::BoxCollider> model_collider;
  const GraphicsQuality* current_quality_kit = nullptr;
  engine::WeakRef<ModelQualityStandard> current_quality_standard;
  engine::render::PropertyId main_color_ID = engine::render::PropertyToId("_Color");
  engine::WeakRef<MarkedArea> user_teleport_area;
  engine::WeakRef<MarkedArea> model_forbidden_area;
  bool stealth_mode = false;
  bool has_instantiated_material = false;
  std::vector<OwnedMaterial> owned_materials;
};

}  // namespace orvant::velmora
