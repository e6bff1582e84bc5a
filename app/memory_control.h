#pragma once

// MemoryControl: the device's available memory, the memory check before the main
// level loads (with its dialog), freeing passes on the system's low-memory
// notification, and the regular unloading of unused resources. One instance, in
// the start level.

#include <cstdint>
#include <optional>

#include "engine/core/instance_component.h"
#include "engine/platform/system_info.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class MemoryControl : public engine::InstanceComponent<MemoryControl> {
 public:
  // Megabytes of 1,000,000 bytes.
  int min_memory_to_run_application = 128;
  // Seconds between regular unloading passes; 0 or less switches them off.
  float free_memory_regular_timespan = 60.0f;
  // Unscaled seconds of pause at the end of a freeing pass.
  float waiting_time_when_low_memory = 0.25f;
  bool try_to_free_memory_when_low_memory = true;
  bool show_dialog_when_low_memory = true;
  // When set, the available memory the device reports is replaced by this value
  // (megabytes): a developer switch to try the start check on a large machine.
  std::optional<int64_t> imitated_available_memory;

  bool Trying_to_free_memory() const { return trying_to_free_memory_; }
  bool Low_memory() const { return low_memory_; }

  // (free + cached) kilobytes × 0.001, truncated; the total memory when the free
  // figures cannot be read. Logged as "Total memory: …; available: …".
  int64_t GetAvailableMemoryInMegabytes();
  // The available memory from already read figures (nullopt: unreadable, 0).
  static int64_t AvailableMegabytes(const std::optional<engine::platform::MemoryInfo>& memory);
  // Starts a freeing pass (see OnLowMemory).
  void TryToFreeMemory();
  // Below the minimum (and with the dialog enabled), asks the user through the
  // dialog whether to go on or quit; Trying_to_free_memory stays set until the
  // answer. Without a dialog canvas nothing can ask, so start-up goes on.
  void CheckForAvailableMemory();

  // Passes run so far (regular and low-memory), for tests and the state dump.
  int Unload_passes() const { return unload_passes_; }

  void OnCreated() override;
  void OnStart() override;
  void OnLowMemory() override;

 private:
  // AvailableMegabytes, imitated if asked, and logged.
  int64_t AvailableMegabytesLogged(const std::optional<engine::platform::MemoryInfo>& memory);
  engine::Task FreeMemoryPass();
  engine::Task RegularUnloading();
  void UnloadUnusedResources();
  bool trying_to_free_memory_ = false;
  bool low_memory_ = false;
  int unload_passes_ = 0;
};

}  // namespace orvant::velmora
