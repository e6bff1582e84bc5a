#pragma once

// The trail emitters a skater bundle configures: the "trail_emitters" list of
// the root node's "velmora" extras (docs/bundle-format.md). Each entry names the
// joint node its emitter sits on, the body part, the visualization mode, the
// skate's contact probes (front, middle, back) and the recorded trail. The
// sections' offsets are read from the file's space into the scene's the way the
// engine reads the nodes, so a recorded trail lies where the recorded joint went.

#include <string>
#include <vector>

#include "engine/bundle/extras_value.h"
#include "engine/core/scene_object.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class HumanTrailEmitter;

// Adds a HumanTrailEmitter on each configured joint under `root` (a
// HumanTrailCollision on each of its probe nodes) and returns the emitters in
// the order of the list. An entry that is malformed or names a node that is not
// there is skipped, as is a bad probe or section of an entry, each with a line
// in `errors`.
std::vector<HumanTrailEmitter*> AddTrailEmittersFromConfiguration(
    engine::SceneObject& root, const engine::bundle::ExtrasValue& velmora,
    std::vector<std::string>& errors);

}  // namespace orvant::velmora
