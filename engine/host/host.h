#pragma once

// What a running program sees of its host, whichever it is (window or headless):
// the world it runs, the renderer on the host's GL context, the state registry
// for --dump-state, the options it was started with, and the host services the
// text input of the UI needs.
//
// The host owns the world (and destroys it before the renderer), so a level may
// keep references to its host. A level ends the run by setting
// World().Input().quit_requested during a frame; that frame is the last, then
// every component gets OnQuit. The window host sets the same flag when the user
// closes the window, before the world's frame sees it.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/host/host_options.h"
#include "engine/host/state_registry.h"

namespace velmora::engine {
class World;
namespace render {
class Renderer;
}
}  // namespace velmora::engine

namespace velmora::engine::host {

class Host {
 public:
  virtual ~Host() = default;

  virtual World& Running_world() = 0;
  virtual render::Renderer& Renderer() = 0;
  virtual StateRegistry& State() = 0;
  virtual const HostOptions& Options() const = 0;

  // Size in pixels of what the world renders into (the window's drawable, or the
  // offscreen target of --size).
  virtual IVec2 Framebuffer_size() const = 0;

  // On while a text field has focus: the system's text input (and on phones the
  // on-screen keyboard) delivers typed text and IME composition.
  virtual void SetTextInputActive(bool active) = 0;
  virtual bool Text_input_active() const = 0;

  // UTF-8 text of the system clipboard (the headless host keeps its own).
  virtual std::string Clipboard_text() const = 0;
  virtual void Clipboard_text(std::string_view text) = 0;
};

// Builds the program's first level in the host's world before the first frame.
// False with `error` set stops the host with a failure exit code.
using LevelSetup = std::function<bool(Host& host, std::string* error)>;

// Exit codes of Run() of either host.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // no window, no GL context, level setup failed, ...

}  // namespace velmora::engine::host
