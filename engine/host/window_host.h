#pragma once

// Host with an SDL2 window: resizable and high-density aware, a GLES 3.0 context
// with vsync, paced to the world's target frame rate. SDL events become the
// frame's input; focus, low memory and quit reach the world's components.
// This header includes no SDL header.

#include <memory>
#include <string>

#include "engine/host/host.h"

namespace velmora::engine::host {

class WindowHost final : public Host {
 public:
  // Null with `error` set when SDL has no video, no window or no GLES 3.0 context.
  static std::unique_ptr<WindowHost> Create(const HostOptions& options, std::string* error);
  ~WindowHost() override;

  bool Load(const LevelSetup& setup, std::string* error);
  // Runs one frame (events, world, present, pacing); false once the loop is done.
  bool RunFrame();
  bool Finish(std::string* error);

  // Create, Load, frames until done, Finish; the process exit code.
  static int Run(const HostOptions& options, const LevelSetup& setup);

  World& Running_world() override;
  render::Renderer& Renderer() override;
  StateRegistry& State() override;
  const HostOptions& Options() const override;
  IVec2 Framebuffer_size() const override;
  void SetTextInputActive(bool active) override;
  bool Text_input_active() const override;
  std::string Clipboard_text() const override;
  void Clipboard_text(std::string_view text) override;

  bool Screenshot_failed() const;

 private:
  struct Parts;
  explicit WindowHost(std::unique_ptr<Parts> parts);
  void UpdateMetrics();
  std::unique_ptr<Parts> parts_;
};

}  // namespace velmora::engine::host
