/*
 * Assembles a GL context, renderer, world and host loop, and drives them one frame at a time
 * without a window. Create builds the parts, Load must follow to read the script and set up the
 * level, then RunFrame repeats until it returns false and Finish closes the run. The parts depend
 * on each other, so they are built in one order and released in the reverse.
 */
#include "engine/host/headless_host.h"

#include <cstdio>

#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/host/host_loop.h"
#include "engine/host/run_host.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/render_system.h"

namespace velmora::engine::host {

// Declaration order matters: members are destroyed in reverse, so when Create gives up halfway the
// renderer still goes before its context.
struct HeadlessHost::Parts {
  HostOptions options;
  std::unique_ptr<render::GlContext> context;
  std::unique_ptr<render::GlesRenderer> renderer;
  std::unique_ptr<World> world;
  std::unique_ptr<HostLoop> loop;
};

HeadlessHost::HeadlessHost(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

HeadlessHost::~HeadlessHost() {
  if (parts_ == nullptr) return;
  // The world's render resources go back to the renderer while its context lives.
  parts_->loop.reset();
  parts_->world.reset();
  parts_->renderer.reset();
  parts_->context.reset();
}

std::unique_ptr<HeadlessHost> HeadlessHost::Create(const HostOptions& options, std::string* error) {
  auto parts = std::make_unique<Parts>();
  parts->options = options;
  parts->options.headless = true;
  std::string reason;
  parts->context = render::CreateHeadlessGlContext(&reason);
  if (parts->context == nullptr) {
    // The caller may pass no error string; the parts built so far are released on return.
    if (error != nullptr) *error = "no headless GL context: " + reason;
    return nullptr;
  }
  render::GlesRendererOptions renderer_options;
  renderer_options.offscreen_window = true;
  parts->renderer = render::GlesRenderer::Create(renderer_options, &reason);
  if (parts->renderer == nullptr) {
    if (error != nullptr) *error = "no renderer: " + reason;
    return nullptr;
  }
  Log(Severity::Message, "headless host: GLES renderer " + parts->context->Renderer_name() + ", " +
                             std::to_string(options.size.x) + "x" + std::to_string(options.size.y));
  parts->world = std::make_unique<World>();
  InstallRenderSystem(*parts->world, *parts->renderer);
  parts->loop = std::make_unique<HostLoop>(parts->options, *parts->world);
  parts->loop->Input().SetWindow(parts->options.size, 1.0f);
  // The constructor is private, which rules out make_unique here.
  return std::unique_ptr<HeadlessHost>(new HeadlessHost(std::move(parts)));
}

bool HeadlessHost::Load(const LevelSetup& setup, std::string* error) {
  // The script is read before the level is set up, and an empty setup counts as success.
  if (!parts_->loop->LoadScript(error)) return false;
  if (setup && !setup(*this, error)) return false;
  return true;
}

bool HeadlessHost::RunFrame() {
  HostLoop& loop = *parts_->loop;
  if (loop.Done()) return false;
  const float dt = loop.BeginFrame(FramePacer::Clock::now());
  // The window size is set again each frame, after BeginFrame and before the world reads its
  // input.
  loop.Input().SetWindow(parts_->options.size, 1.0f);
  parts_->world->Frame(dt);
  const std::vector<std::string> shots = loop.EndFrame();
  std::string error;
  // Written after Frame, once the image has been rendered. A failure is logged and remembered in
  // the flag but doesn't stop the loop.
  if (!HostLoop::WriteScreenshots(*parts_->renderer, shots, &error)) {
    screenshot_failed_ = true;
    Log(Severity::Error, error);
  }
  return !loop.Done();
}

bool HeadlessHost::Finish(std::string* error) { return parts_->loop->Finish(error); }

int HeadlessHost::Run(const HostOptions& options, const LevelSetup& setup) {
  return RunHost<HeadlessHost>(options, setup);
}

World& HeadlessHost::Running_world() { return *parts_->world; }
render::Renderer& HeadlessHost::Renderer() { return *parts_->renderer; }
StateRegistry& HeadlessHost::State() { return parts_->loop->State(); }
const HostOptions& HeadlessHost::Options() const { return parts_->options; }
IVec2 HeadlessHost::Framebuffer_size() const { return parts_->options.size; }

}  // namespace velmora::engine::host
