/*
 * Builds the trail emitters and the skater components from the "velmora" extras of a node, and
 * checks beforehand whether a bundle file has what a skater needs. Both build steps add to one
 * list of errors, which is logged only at the end, so a bad entry does not stop the rest from
 * being built.
 */
#include "model/skater_bundle.h"

#include <algorithm>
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
    // The emitters come first because the skater step takes them as input; they are gathered again
    // as base pointers for its parameter type.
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

std::string CheckSkaterBundle(const engine::bundle::BundleFile& file) {
  const engine::bundle::Template* source = file.Default_template();
  if (source == nullptr) return "the bundle has no scene";
  if (source->clips.empty() || source->skeleton == nullptr)
    return "the bundle has no animation clip";
  // The skater model is what the configuration on the root node says it is.
  const auto root =
      std::find_if(source->nodes.begin(), source->nodes.end(),
                   [](const engine::bundle::TemplateNode& node) { return node.parent < 0; });
  // A negative parent index marks a root, and the first one found counts. A scene without a root,
  // or a root without extras, gives null here and ends in the same message as a missing
  // configuration.
  const engine::bundle::ExtrasValue* configuration =
      root != source->nodes.end() && root->extras != nullptr ? root->extras->Find("velmora")
                                                             : nullptr;
  const engine::bundle::ExtrasValue* model =
      configuration != nullptr ? configuration->Find("model") : nullptr;
  if (model == nullptr || !model->Is_object()) return "the bundle has no skater configuration";
  return {};
}

}  // namespace orvant::velmora
