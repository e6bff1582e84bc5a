#include "model/skater_bundle.h"

#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "model/human_trail_emitter.h"
#include "model/model_configuration.h"
#include "model/trail_configuration.h"

namespace orvant::velmora {

engine::bundle::NodeExtrasHandler SkaterExtrasHandler(const engine::bundle::Template& source) {
  return [&source](engine::SceneObject& object, const engine::bundle::ExtrasValue& extras) {
    const engine::bundle::ExtrasValue* velmora = extras.Find("velmora");
    if (!velmora || !velmora->Is_object()) return;  // an ordinary node's extras (a collider)

    std::vector<std::string> errors;
    std::vector<ModelTrailEmitter*> emitters;
    for (HumanTrailEmitter* emitter : AddTrailEmittersFromConfiguration(object, *velmora, errors)) {
      emitters.push_back(emitter);
    }
    // Only a reference model names materials that its meshes do not draw with.
    const engine::bundle::ExtrasValue* kind = velmora->Find("kind");
    BundleMaterials materials;
    if (kind && kind->AsString() == "standard") materials = MakeBundleMaterials(source);
    AddSkaterModelFromConfiguration(object, *velmora, emitters, errors,
                                    materials.empty() ? nullptr : &materials);
    for (const std::string& error : errors) {
      engine::Log(engine::Severity::Warning, "Skater bundle \"" + source.name + "\": " + error);
    }
  };
}

}  // namespace orvant::velmora
