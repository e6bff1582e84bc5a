// A bundle from outside (a download, a file the user names): the loader checks it, and
// whatever it accepts must instantiate as a skater does in the application — the
// skater's configuration read from the extras — and animate one frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "fuzz/fuzz_input.h"
#include "model/skater_bundle.h"

namespace bundle = ::velmora::engine::bundle;
namespace engine = ::velmora::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The renderer outlives the bundle: its meshes go back to it.
  engine::render::NullRenderer renderer;
  bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(std::span(data, size));
  if (!loaded.Ok()) {
    if (loaded.error.empty()) velmora::fuzz::Fail("a refused bundle without a reason");
    return 0;
  }
  engine::World world;
  engine::World::Scope scope(world);
  world.CreateObject("Render System")->AddComponent<engine::render::RenderSystem>(renderer);
  for (std::size_t i = 0; i < loaded.file->Template_count(); ++i) {
    const bundle::Template& source = loaded.file->TemplateAt(i);
    bundle::Instantiate(source, world, nullptr, renderer,
                        orvant::velmora::SkaterExtrasHandler(source));
  }
  world.Frame(1.0f / 60.0f);
  return 0;
}
