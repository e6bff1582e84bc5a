#pragma once

// DebugManager: the debug console of the engine's diagnostics (messages,
// warnings and errors with fixed texts) and the switches developers use to
// imitate devices (memory size, screen notch). Every layer reports through
// engine::Log (engine/core/diagnostics.h); ShowMessage, ShowWarning and
// ShowError are the same channel for the screens. With no sink installed, as in
// the delivered configuration, reports are dropped, so they never reach the
// user and never change behaviour. Callers report and then handle the situation
// themselves. The --debug switch turns printing to standard error on
// (EnablePrinting); while it is on, the registered manager of each World, a sink
// of the channel, also keeps the latest reports as the console text, whichever
// layer sent them.
//
// The first manager created registers itself and survives level switches; a
// later one deactivates and destroys its own object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/screen_orientation.h"
#include "engine/core/diagnostics.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/platform/folders.h"
#include "engine/platform/system_info.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

namespace modules::generic {
class CanvasDebug;
}

// How a new report is placed in the console text.
enum class DebugInfoMode { Overwrite = 0, Append = 1 };

class DebugManager : public engine::InstanceComponent<DebugManager> {
 public:
  // Environment variable that turns memory imitation on: a whole number of
  // megabytes.
  static constexpr const char* kMemoryImitationVariable = "VELMORA_MEMORY_IMITATION_MB";

  // The console; without one, reports still print and GetMessage still holds them.
  engine::WeakRef<modules::generic::CanvasDebug> canvas_debug;
  DebugInfoMode debug_info_mode = DebugInfoMode::Overwrite;
  std::string define_debug_mode = "DEBUG_MODE";
  std::string define_non_debug_mode = "NON_DEBUG_MODE";
  bool show_messages = true;
  bool show_warnings = true;
  bool show_errors = true;
  bool show_frame_rate = true;
  bool show_debugging_objects = false;
  bool use_touch_markers = false;
  bool test_notch_in_editor = false;
  bool force_virtual_notch_on_device = false;
  bool test_screen_resolution_in_editor = false;
  bool system_memory_imitation_mode = false;
  int32_t system_memory_imitation_in_megabytes = 2048;
  ScreenOrientation debug_notch_screen_orientation = ScreenOrientation::Landscape_left;
  bool current_resolution_checked = false;
  // Reports kept in the console text in Append mode before the oldest is
  // dropped.
  int limit_counter = 10;

  // --- the channel ---
  static void ShowMessage(std::string_view message);
  static void ShowWarning(std::string_view message);
  static void ShowError(std::string_view message);

  // Printing of every diagnostic to standard error, for the --debug switch. Off
  // by default.
  static void EnablePrinting(bool enabled);
  static bool Printing_enabled();
  // The build configuration's name: define_debug_mode while printing, else
  // define_non_debug_mode.
  const std::string& Configuration_name() const;

  // The registered manager of the current World; null when none.
  static DebugManager* Instance() { return engine::InstanceComponent<DebugManager>::Instance(); }
  static DebugManager* Instance(engine::World& world) {
    return engine::InstanceComponent<DebugManager>::Instance(world);
  }

  // Its object is active and the console is showing. The console shows while
  // diagnostics print and hides otherwise, checked every frame.
  bool Is_active() const;
  // Canvas units per screen pixel of the console, for placing the touch markers;
  // (1, 1) without a console.
  engine::Vec2 Canvas_to_screen_ratio();
  // The console text: the latest reports the switches let through, while
  // printing.
  const std::string& GetMessage() const { return message_; }
  // The reports behind GetMessage, oldest first.
  const std::vector<engine::DiagnosticRecord>& Kept_reports() const { return reports_; }
  void ClearMessage();

  // --- switches ---
  bool Show_messages() const { return show_messages; }
  bool Show_warnings() const { return show_warnings; }
  bool Show_errors() const { return show_errors; }
  bool Show_frame_rate() const { return show_frame_rate; }
  bool Show_debugging_objects() const { return show_debugging_objects; }
  bool Use_touch_markers() const { return use_touch_markers; }
  bool Test_notch_in_editor() const { return test_notch_in_editor; }
  bool Force_virtual_notch_on_device() const { return force_virtual_notch_on_device; }
  bool Test_screen_resolution_in_editor() const { return test_screen_resolution_in_editor; }
  bool System_memory_imitation_mode() const { return system_memory_imitation_mode; }
  bool Current_resolution_checked() const { return current_resolution_checked; }
  void Current_resolution_checked(bool value) { current_resolution_checked = value; }
  ScreenOrientation Debug_notch_screen_orientation() const {
    return debug_notch_screen_orientation;
  }
  // At most one change a frame: taken only when the unscaled time differs from
  // that of the last change taken. True when taken.
  bool Debug_notch_screen_orientation(ScreenOrientation orientation);

  // --- memory ---
  // Megabytes: the imitated size while imitating, else the device's total
  // memory (0 when the system does not say).
  int32_t System_memory_imitation_in_megabytes() const;
  // The memory the queries of the application report: while imitating, a device
  // whose total, free and available memory are all the imitated size (nothing
  // cached); else what the system reports, nullopt when it cannot be read.
  std::optional<engine::platform::MemoryInfo> Memory_info() const;
  // Memory_info of the world's manager; the system's reading when there is
  // none.
  static std::optional<engine::platform::MemoryInfo> DeviceMemory(engine::World& world);

  // Turns imitation on when kMemoryImitationVariable holds a whole number of
  // megabytes from 1 to 2^31-1; anything else leaves the switches as they are
  // and reports a warning. True when imitation was turned on.
  bool ApplyEnvironment(const engine::platform::EnvironmentLookup& environment =
                            engine::platform::ProcessEnvironment());
  // The megabytes of such a text; nullopt for anything but a positive whole
  // number.
  static std::optional<int32_t> ParseMegabytes(std::string_view text);

  DebugManager();
  ~DebugManager() override;

  void OnCreated() override;
  void OnUpdate() override;
  void OnDestroyed() override;

 private:
  class ConsoleSink;

  void Record(engine::Severity severity, std::string_view message);

  // Hears the channel from construction to destruction; records only while this
  // manager is its World's registered one and printing is on.
  std::unique_ptr<ConsoleSink> console_sink_;
  std::vector<engine::DiagnosticRecord> reports_;
  std::string message_;
  std::optional<double> last_orientation_change_time_;
};

}  // namespace orvant::velmora
