/*
 * Names a model's scene object from its element identity, preferring a naming participant's answer
 * over the plain joined text.
 */
#include "model/model_version.h"

#include "core/element_names.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "model/model_figure_skater.h"

namespace orvant::velmora {

// Single spaces join the parts; option None adds neither text nor a trailing space.
std::string ModelVersion::BaseModelName(AvatarType avatar_type, FigureSkatingAction action,
                                        FigureSkatingFeature feature, FigureSkatingOption option) {
  std::string name(ElementNames::AvatarTypeName(avatar_type));
  name += ' ';
  name += ElementNames::ActionText(action);
  name += ' ';
  name += ElementNames::FeatureText(feature);
  if (option != FigureSkatingOption::None) {
    name += ' ';
    name += ElementNames::OptionText(option);
  }
  return name;
}

// Without a ModelFigureSkater on the same object, the stored model_name stays and is applied as it
// is.
void ModelVersion::AssignModelName() {
  if (const ModelFigureSkater* skater = Object().GetComponent<ModelFigureSkater>()) {
    const ModelNamingLink* naming = World().FindObjectOfType<ModelNamingLink>(true);
    model_name = naming ? naming->GetModelName(skater->Avatar_type(), skater->Action(),
                                               skater->Feature(), skater->Option())
                        : BaseModelName(skater->Avatar_type(), skater->Action(), skater->Feature(),
                                        skater->Option());
  }
  // An empty name leaves the object's current one in place.
  if (!model_name.empty()) Object().Name(model_name);
}

}  // namespace orvant::velmora
