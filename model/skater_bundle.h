#pragma once

// SkaterExtrasHandler: what turns an instance of a skater bundle into a skater
// model. Given to the engine's Instantiate (models control's
// model_extras_handler, the model viewer), it reads the root node's "velmora"
// configuration once the instance is built and adds the trail emitters with
// their probes and recorded trails, then the anatomy joints and parts and the
// figure skater with its hierarchy, identity and — for an avatar's reference
// model — the quality standards. What the configuration gets wrong is written to
// the debug console as warnings; the instance is kept with what could be read.

#include <string>

#include "engine/bundle/bundle_file.h"
#include "engine/bundle/instantiate.h"
#include "engine/bundle/template.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// `source` must outlive the handler (the handler reads its materials for the
// quality standards of a reference model).
engine::bundle::NodeExtrasHandler SkaterExtrasHandler(const engine::bundle::Template& source);

// Empty when `file` can be made into a skater model; otherwise a fixed text: "the
// bundle has no scene", "the bundle has no animation clip", "the bundle has no
// skater configuration" (a bundle the studio did not make into a skater).
std::string CheckSkaterBundle(const engine::bundle::BundleFile& file);

}  // namespace orvant::velmora
