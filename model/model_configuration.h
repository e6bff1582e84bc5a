#pragma once

// The skater model's configuration from a bundle: the components the root node's
// "velmora" extras describe (docs/bundle-format.md, "Configuration") added to an
// instance — anatomy joints on their nodes, the figure skater with its hierarchy,
// renderers, tracked joints, trail intervals, anatomy parts and quality
// standards, and the version record.
//
// Positions in the extras are in glTF space and are read into the scene's space
// as the engine reads the nodes (engine::gltf::FromGltfPosition); the spotlight's
// angles are the application's own. The quality standards name materials by their index in
// the bundle's material list: the instance holds only the materials its meshes
// draw with, so the caller passes the list (MakeBundleMaterials) when the
// bundle carries standards.
//
// Malformed or missing members are skipped with a message in `errors`; nothing
// here fails harder than that. Without a "model" member no model is added.

#include <memory>
#include <string>
#include <vector>

#include "engine/bundle/extras_value.h"
#include "engine/bundle/template.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "model/model_figure_skater.h"
#include "model/model_trail_emitter.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

using BundleMaterials = std::vector<std::shared_ptr<engine::render::Material>>;

// One material for each of the bundle's materials, in order, made as the
// engine makes an instance's materials (shader, base colour, properties).
BundleMaterials MakeBundleMaterials(const engine::bundle::Template& source);

// Adds the configured components under `root` and the ModelFigureSkater last, on
// `root` (its creation hook runs as it is added). `trail_emitters` fill the
// model's emitter slots, matched by body part to the tracked joints. Returns the
// model, or null when `velmora` has no "model" object.
ModelFigureSkater* AddSkaterModelFromConfiguration(
    engine::SceneObject& root, const engine::bundle::ExtrasValue& velmora,
    const std::vector<ModelTrailEmitter*>& trail_emitters, std::vector<std::string>& errors,
    const BundleMaterials* bundle_materials = nullptr);

}  // namespace orvant::velmora
