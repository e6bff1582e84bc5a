#pragma once

// Host without a window system: an EGL surfaceless GLES 3.0 context, the world
// rendering into an offscreen target of --size, the same frame loop as the
// window. With --frames and --fixed-dt a run is fully deterministic; input comes
// only from --script.

#include <memory>
#include <string>

#include "engine/host/host.h"

namespace velmora::engine::host {

class HeadlessHost final : public Host {
 public:
  // Null with `error` set when no headless GL context or renderer can be had.
  static std::unique_ptr<HeadlessHost> Create(const HostOptions& options, std::string* error);
  ~HeadlessHost() override;

  // Reads the script and builds the first level; false with `error` set.
  bool Load(const LevelSetup& setup, std::string* error);
  // Runs one frame; false once the loop is done (then call Finish).
  bool RunFrame();
  // Quit notification, --dump-state; false with `error` set when a file failed.
  bool Finish(std::string* error);

  // Create, Load, frames until done, Finish; the process exit code. Failures are
  // reported through diagnostics and on stderr.
  static int Run(const HostOptions& options, const LevelSetup& setup);

  World& Running_world() override;
  render::Renderer& Renderer() override;
  StateRegistry& State() override;
  const HostOptions& Options() const override;
  IVec2 Framebuffer_size() const override;
  void SetTextInputActive(bool active) override { text_input_active_ = active; }
  bool Text_input_active() const override { return text_input_active_; }
  std::string Clipboard_text() const override { return clipboard_; }
  void Clipboard_text(std::string_view text) override { clipboard_ = std::string(text); }

  // True when a screenshot of the last frames could not be written.
  bool Screenshot_failed() const { return screenshot_failed_; }

 private:
  struct Parts;
  explicit HeadlessHost(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
  bool text_input_active_ = false;
  bool screenshot_failed_ = false;
  std::string clipboard_;
};

}  // namespace velmora::engine::host
