#pragma once

// AssetsManager: the avatar groups with their element catalogue (by default
// Dummy, Man and Woman, each with the default elements and a trail kit for
// each wrist and ankle), the lookups of groups, catalogue entries, reference
// models and trail templates, and the avatars' colour choices. One live
// instance per World; skater models reach it through ModelContentLink and models
// control through ModelsAvatarColorsLink.
//
// Group lookups by avatar type take the first group of that type and, when
// there is none, the first group of the list (an Auto avatar plays as the
// first, Dummy). The colour operations name a group by its type alone: without
// a group of that type they answer white and store nothing.

#include <cstdint>
#include <vector>

#include "content/avatar_group.h"
#include "core/enumerations.h"
#include "core/model_element.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "model/model_content_links.h"
#include "model/models_control_links.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class Model;
class ModelFigureSkaterDetails;

class AssetsManager : public engine::InstanceComponent<AssetsManager>,
                      public ModelContentLink,
                      public ModelsAvatarColorsLink {
 public:
  // The default groups: the element catalogue's, trail kits without templates.
  static std::vector<AvatarGroup> DefaultAvatarGroups();

  // --- configured in the scene ---
  std::vector<AvatarGroup> avatar_groups = DefaultAvatarGroups();

  // --- groups and catalogue ---
  std::size_t Avatar_groups_length() const { return avatar_groups.size(); }
  // Null when `group_index` lies outside the list.
  AvatarGroup* GetAvatarGroup(int32_t group_index);
  const AvatarGroup* GetAvatarGroup(int32_t group_index) const;
  // The first group of that avatar type, else the first group; null for an empty list.
  AvatarGroup* GetAvatarGroup(AvatarType avatar_type);
  const AvatarGroup* GetAvatarGroup(AvatarType avatar_type) const;
  AvatarGroup* GetAvatarGroup(const ModelElement& model_element);
  const AvatarGroup* GetAvatarGroup(const ModelElement& model_element) const;

  // The first entry of the avatar's group with that action, feature and option;
  // null when there is none (or without `details`).
  ModelElement* GetModelElement(const ModelFigureSkaterDetails* details);
  ModelElement* GetModelElement(AvatarType avatar_type, FigureSkatingAction action,
                                FigureSkatingFeature feature, FigureSkatingOption option);

  // The group's reference model; null when it has none.
  const ModelAdaptive* GetModelStandard(AvatarType avatar_type) const override;
  // The first trail kit of `body_part` in the avatar's group; null when none.
  // Every option of an avatar shares its kits.
  const TrailKit* GetTrailEmitterPrefab(AvatarType avatar_type, BodyPart body_part,
                                        FigureSkatingOption option) const;
  HumanTrailEmitter* CreateTrailEmitter(engine::World& world, AvatarType avatar_type,
                                        BodyPart body_part, FigureSkatingOption option) override;

  // --- model instances ---
  // Makes the model of `model_element` from the template the bundle loader
  // holds for it, through models control, which makes it current. A skater of
  // a plain element (option None) is mirrored for the clockwise spin: its
  // base's x scale is negative when the template's spin differs from
  // `chosen_spin`. The skater takes the settings' graphics quality, its
  // bound collider and its trails' places. Not a skater: an entry that is
  // not an archive entry gets a plain copy named like the template, an
  // archive entry gets nothing. Under `parent` (keeping the world placement)
  // when given. Null when nothing was made.
  engine::SceneObject* InstantiateObject(ModelElement& model_element, engine::Transform* parent,
                                         FigureSkatingSpin chosen_spin);
  // The same with the spin of models control's current element.
  engine::SceneObject* InstantiateObject(ModelElement& model_element, engine::Transform* parent);
  // Releases the bundle and template of the model's catalogue entry, clears
  // its active model and destroys the model's object.
  void DestroyModel(Model* model);

  // --- avatar colours ---
  // The avatar colour of the group of that type; white without one.
  engine::Vec4 GetAvatarColor(AvatarType avatar_type) const;
  // The avatar palette's colour; index 0 outside the palette.
  engine::Vec4 GetAvatarColor(int32_t color_index) const;
  // Stores the index in the first group of that type; 0 for an index outside the palette.
  void SetAvatarColor(AvatarType avatar_type, int32_t color_index);
  // The recording colour of the group of that type; white without one.
  engine::Vec4 GetAvatarRecordingColor(AvatarType avatar_type) const;

  // --- ModelsAvatarColorsLink ---
  std::vector<StoredColorChoice> Avatar_color_choices() const override;
  void Avatar_color_index(std::size_t group, int32_t color_index) override;

 private:
  // The first group of exactly that type; null when none.
  const AvatarGroup* FindGroupOfType(AvatarType avatar_type) const;
  // The element properties' palettes, or their defaults without them.
  const std::vector<engine::Vec4>& Avatar_palette() const;
  const std::vector<engine::Vec4>& Recording_palette() const;
};

}  // namespace orvant::velmora
