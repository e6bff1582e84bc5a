/*
 * Opens an SDL window with an OpenGL ES 3.0 context and runs a World in it frame by frame. Create
 * builds SDL, window, context, renderer, world and loop in that order, and the destructor of Parts
 * takes them down in reverse. Load reads the script and sets up the level; after that RunFrame is
 * called until it returns false. A frame drains the SDL events, steps the world, writes
 * screenshots, swaps the buffers and sleeps off the spare time.
 */
#include "engine/host/window_host.h"

#include <SDL.h>

#include <cstdio>
#include <thread>

#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/host/host_loop.h"
#include "engine/host/run_host.h"
#include "engine/host/sdl_event_translator.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/render_system.h"

namespace velmora::engine::host {

// Owns everything Create makes. Null pointers and `sdl_started` record how far it got, so an early
// return from Create cleans up exactly what exists.
struct WindowHost::Parts {
  HostOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool sdl_started = false;
  bool text_input = false;
  bool screenshot_failed = false;
  WindowMetrics metrics;
  std::unique_ptr<render::GlesRenderer> renderer;
  std::unique_ptr<World> world;
  std::unique_ptr<HostLoop> loop;

  ~Parts() {
    // World resources go back to the renderer while the GL context lives.
    loop.reset();
    world.reset();
    renderer.reset();
    if (gl != nullptr) SDL_GL_DeleteContext(gl);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (sdl_started) {
      // SDL counts subsystem starts, so this gives back the one start made in Create and leaves
      // other users of SDL running.
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      // The last subsystem out also releases SDL's process-wide state (its D-Bus link).
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
  }
};

WindowHost::WindowHost(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// Defined here because destroying the unique_ptr needs the complete Parts type.
WindowHost::~WindowHost() = default;

std::unique_ptr<WindowHost> WindowHost::Create(const HostOptions& options, std::string* error) {
  auto fail = [&](std::string message) -> std::unique_ptr<WindowHost> {
    // Appends SDL's last error, so this suits failed SDL calls; the renderer reports its own
    // reason instead. The text is built before `parts` is destroyed, whose SDL calls could change
    // that error.
    if (error != nullptr) *error = message + ": " + SDL_GetError();
    return nullptr;
  };
  auto parts = std::make_unique<Parts>();
  parts->options = options;

  // The GLES context comes from EGL on X11 too, the same path as phones and the
  // headless host, so the renderer's GL entry points are one library's.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // These hints come before SDL_InitSubSystem because SDL picks its video and GL setup while
  // starting and creating the window.
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  // Touches stay touches and the mouse stays a mouse; nothing is synthesised.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL has no video");
  parts->sdl_started = true;

  // GL attributes apply to windows and contexts created later, so they must all be set before
  // SDL_CreateWindow. The bit sizes are minimums, and the driver may give more.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  // The requested size is in window coordinates. With high DPI allowed the drawable may have more
  // pixels, which is why UpdateMetrics measures both.
  parts->window = SDL_CreateWindow(
      "Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.size.x, options.size.y,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (parts->window == nullptr) return fail("no window");
  parts->gl = SDL_GL_CreateContext(parts->window);
  if (parts->gl == nullptr) return fail("no OpenGL ES 3.0 context");
  if (SDL_GL_MakeCurrent(parts->window, parts->gl) != 0)
    return fail("GL context cannot be made current");
  // Adaptive vsync where the driver has it, plain vsync otherwise; pacing covers the rest.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  // SDL starts with text input on; it stays off until a text field asks.
  SDL_StopTextInput();

  std::string reason;
  // Comes after SDL_GL_MakeCurrent, since GL calls act on the context that is current on the
  // thread.
  parts->renderer = render::GlesRenderer::Create(render::GlesRendererOptions{}, &reason);
  if (parts->renderer == nullptr) {
    if (error != nullptr) *error = "no renderer: " + reason;
    return nullptr;
  }
  {
    int window_w = 0, window_h = 0, drawable_w = 0, drawable_h = 0;
    SDL_GetWindowSize(parts->window, &window_w, &window_h);
    SDL_GL_GetDrawableSize(parts->window, &drawable_w, &drawable_h);
    const char* driver = SDL_GetCurrentVideoDriver();
    Log(Severity::Message, std::string("window host: ") + (driver != nullptr ? driver : "?") +
                               " video, window " + std::to_string(window_w) + "x" +
                               std::to_string(window_h) + ", drawable " +
                               std::to_string(drawable_w) + "x" + std::to_string(drawable_h) +
                               ", swap interval " + std::to_string(SDL_GL_GetSwapInterval()));
  }
  parts->world = std::make_unique<World>();
  InstallRenderSystem(*parts->world, *parts->renderer);
  // Passes the options and world held in Parts, not the caller's reference; both outlive the loop,
  // which the destructor releases first.
  parts->loop = std::make_unique<HostLoop>(parts->options, *parts->world);
  auto host = std::unique_ptr<WindowHost>(new WindowHost(std::move(parts)));
  // Needs the loop to exist, and gives its input the real window size before the first frame.
  host->UpdateMetrics();
  return host;
}

void WindowHost::UpdateMetrics() {
  WindowMetrics& m = parts_->metrics;
  SDL_GetWindowSize(parts_->window, &m.window_size.x, &m.window_size.y);
  SDL_GL_GetDrawableSize(parts_->window, &m.drawable_size.x, &m.drawable_size.y);
  // Keeps Framebuffer_size at 1 or more each way, even when SDL reports an empty drawable. The
  // window size may still be zero, which Pixel_scale handles.
  m.drawable_size = glm::max(m.drawable_size, IVec2(1));
  parts_->loop->Input().SetWindow(m.drawable_size, m.Pixel_scale().x);
}

// The script is loaded first, so a bad one is reported before any level is built. An empty `setup`
// is allowed and counts as success.
bool WindowHost::Load(const LevelSetup& setup, std::string* error) {
  if (!parts_->loop->LoadScript(error)) return false;
  if (setup && !setup(*this, error)) return false;
  return true;
}

bool WindowHost::RunFrame() {
  HostLoop& loop = *parts_->loop;
  World& world = *parts_->world;
  // A call after the end does no work and returns false again.
  if (loop.Done()) return false;
  // Taken before the events are polled, so the time spent on them counts as part of this frame.
  const auto frame_start = FramePacer::Clock::now();
  const float dt = loop.BeginFrame(frame_start);

  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (TranslateSdlEvent(event, parts_->metrics, loop.Input())) {
      case WindowEvent::Quit:
        // Records the request and carries on: the remaining events are still drained and this
        // frame runs to its end.
        loop.Input().RequestQuit();
        break;
      case WindowEvent::Focus_gained:
        world.BroadcastFocus(true);
        break;
      case WindowEvent::Focus_lost:
        // Releases that happen while another window has the focus don't arrive here, so held keys
        // and buttons would stay down. Cancelling comes before the broadcast, so the input is
        // already cleared when the world hears of the loss.
        loop.Input().CancelAll();
        world.BroadcastFocus(false);
        break;
      case WindowEvent::Low_memory:
        world.BroadcastLowMemory();
        break;
      case WindowEvent::Resized:
        // Updates at once, so later events in this same loop are scaled with the new size.
        UpdateMetrics();
        break;
      case WindowEvent::None:
        break;
    }
  }
  // Measures again in each frame, which catches a size change that came without a Resized event.
  UpdateMetrics();

  world.Frame(dt);
  // Read back before presenting: the back buffer is undefined after the swap.
  std::string error;
  // EndFrame runs in each frame as an argument here, whether or not there are pictures to write. A
  // failed write is logged and remembered for Screenshot_failed, but doesn't stop the run.
  if (!HostLoop::WriteScreenshots(*parts_->renderer, loop.EndFrame(), &error)) {
    parts_->screenshot_failed = true;
    Log(Severity::Error, error);
  }
  SDL_GL_SwapWindow(parts_->window);

  // The second time is read after the swap, so any wait for vsync lies inside the measured span.
  const auto wait = loop.Pacer().WaitFor(frame_start, FramePacer::Clock::now(),
                                         static_cast<float>(world.Time().Target_frame_rate()));
  if (wait > FramePacer::Clock::duration::zero()) std::this_thread::sleep_for(wait);
  return !loop.Done();
}

bool WindowHost::Finish(std::string* error) { return parts_->loop->Finish(error); }

int WindowHost::Run(const HostOptions& options, const LevelSetup& setup) {
  return RunHost<WindowHost>(options, setup);
}

World& WindowHost::Running_world() { return *parts_->world; }
render::Renderer& WindowHost::Renderer() { return *parts_->renderer; }
StateRegistry& WindowHost::State() { return parts_->loop->State(); }
const HostOptions& WindowHost::Options() const { return parts_->options; }
IVec2 WindowHost::Framebuffer_size() const { return parts_->metrics.drawable_size; }
bool WindowHost::Screenshot_failed() const { return parts_->screenshot_failed; }

void WindowHost::SetTextInputActive(bool active) {
  // Skips SDL when nothing changes. The flag starts as false, which matches the SDL_StopTextInput
  // call in Create.
  if (active == parts_->text_input) return;
  parts_->text_input = active;
  if (active) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

bool WindowHost::Text_input_active() const { return parts_->text_input; }

std::string WindowHost::Clipboard_text() const {
  char* text = SDL_GetClipboardText();
  // Copies the text before SDL's buffer is freed; building a std::string from a null pointer would
  // be undefined.
  std::string out = text != nullptr ? text : "";
  SDL_free(text);
  return out;
}

void WindowHost::Clipboard_text(std::string_view text) {
  // A string_view need not end in a zero byte, which SDL expects, so a temporary string supplies
  // it.
  SDL_SetClipboardText(std::string(text).c_str());
}

}  // namespace velmora::engine::host
