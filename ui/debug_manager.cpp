/*
 * Sends reports into the engine's log channel and collects them again for the on-screen console. A
 * report passes from engine::Log to each manager's ConsoleSink, then to Record, which filters and
 * trims the kept list, rebuilds the joined text and hands the list to the canvas. Whether the
 * shared standard error sink exists is itself the printing flag, so EnablePrinting switches the
 * output, the recording and, at the next OnUpdate, the console's visibility. The memory queries
 * are separate and choose between the imitated size and the system's reading.
 */
#include "ui/debug_manager.h"

#include <charconv>
#include <limits>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "ui/canvas_debug.h"

namespace orvant::velmora {

namespace {
// The sink of the --debug switch. Diagnostics are process-wide in the engine,
// so is the switch that prints them.
std::unique_ptr<engine::StderrSink>& PrintingSink() {
  static std::unique_ptr<engine::StderrSink> sink;
  return sink;
}
}  // namespace

class DebugManager::ConsoleSink final : public engine::DiagnosticSink {
 public:
  explicit ConsoleSink(DebugManager& manager) : manager_(manager) {}

  void Write(engine::Severity severity, std::string_view text) override {
    // Checked for every report, because the sink exists from the manager's construction, while
    // registration and printing can change later.
    if (Printing_enabled() && manager_.Is_instance()) manager_.Record(severity, text);
  }

 private:
  DebugManager& manager_;
};

DebugManager::DebugManager() : console_sink_(std::make_unique<ConsoleSink>(*this)) {}

// Defined here because the unique_ptr member can only delete ConsoleSink where that class is
// complete.
DebugManager::~DebugManager() = default;

void DebugManager::ShowMessage(std::string_view message) {
  engine::Log(engine::Severity::Message, message);
}

void DebugManager::ShowWarning(std::string_view message) {
  engine::Log(engine::Severity::Warning, message);
}

void DebugManager::ShowError(std::string_view message) {
  engine::Log(engine::Severity::Error, message);
}

void DebugManager::Record(engine::Severity severity, std::string_view message) {
  const bool shown = (severity == engine::Severity::Message && show_messages) ||
                     (severity == engine::Severity::Warning && show_warnings) ||
                     (severity == engine::Severity::Error && show_errors);
  // A filtered report returns before the clearing below, so even in Overwrite mode it leaves the
  // previous text in place.
  if (!shown) return;
  if (debug_info_mode == DebugInfoMode::Overwrite) reports_.clear();
  reports_.push_back({severity, std::string(message)});
  // A limit of zero or less counts as 1: the newest report always stays, and a negative number is
  // never cast to a huge unsigned one.
  const std::size_t limit = limit_counter > 1 ? static_cast<std::size_t>(limit_counter) : 1;
  // Drops from the front, the oldest first. If the limit was lowered from 10 to 4, the next report
  // makes 11 and seven go at once.
  if (reports_.size() > limit) reports_.erase(reports_.begin(), reports_.end() - limit);
  message_.clear();
  for (const engine::DiagnosticRecord& report : reports_) {
    if (!message_.empty()) message_ += '\n';
    message_ += report.text;
  }
  if (modules::generic::CanvasDebug* canvas = canvas_debug.Get()) canvas->ShowReports(reports_);
}

void DebugManager::ClearMessage() {
  reports_.clear();
  message_.clear();
  if (modules::generic::CanvasDebug* canvas = canvas_debug.Get()) canvas->ClearMessage();
}

void DebugManager::EnablePrinting(bool enabled) {
  auto& sink = PrintingSink();
  // Enabling twice keeps the sink already there, so lines are not printed double.
  if (enabled && !sink) sink = std::make_unique<engine::StderrSink>();
  if (!enabled) sink.reset();
}

bool DebugManager::Printing_enabled() { return PrintingSink() != nullptr; }

const std::string& DebugManager::Configuration_name() const {
  return Printing_enabled() ? define_debug_mode : define_non_debug_mode;
}

bool DebugManager::Is_active() const {
  const modules::generic::CanvasDebug* canvas = canvas_debug.Get();
  return Object().Active_in_hierarchy() && canvas != nullptr && canvas->Is_active();
}

engine::Vec2 DebugManager::Canvas_to_screen_ratio() {
  modules::generic::CanvasDebug* canvas = canvas_debug.Get();
  return canvas ? canvas->Canvas_to_screen_ratio() : engine::Vec2(1.0f);
}

bool DebugManager::Debug_notch_screen_orientation(ScreenOrientation orientation) {
  const double now = World().Time().Unscaled_time();
  // The empty optional lets the first change through even at time 0. Setting the same orientation
  // again also counts as the frame's one change.
  if (last_orientation_change_time_ && *last_orientation_change_time_ == now) return false;
  last_orientation_change_time_ = now;
  debug_notch_screen_orientation = orientation;
  return true;
}

int32_t DebugManager::System_memory_imitation_in_megabytes() const {
  if (system_memory_imitation_mode) return system_memory_imitation_in_megabytes;
  const auto memory = engine::platform::SystemInfo::Memory();
  if (!memory) return 0;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Compared in 64 bits before the cast, so a larger total is capped at 2147483647 instead of
  // wrapping.
  return static_cast<int32_t>(memory->total_megabytes < kMax ? memory->total_megabytes : kMax);
}

std::optional<engine::platform::MemoryInfo> DebugManager::Memory_info() const {
  if (!system_memory_imitation_mode) return engine::platform::SystemInfo::Memory();
  engine::platform::MemoryInfo info;
  // Widened first, because 2147483647 × 1000 would overflow 32 bits.
  const int64_t megabytes = system_memory_imitation_in_megabytes;
  info.total_megabytes = info.free_megabytes = info.available_megabytes = megabytes;
  info.total_kilobytes = info.free_kilobytes = info.available_kilobytes = megabytes * 1000;
  return info;
}

std::optional<engine::platform::MemoryInfo> DebugManager::DeviceMemory(engine::World& world) {
  if (const DebugManager* manager = Instance(world)) return manager->Memory_info();
  return engine::platform::SystemInfo::Memory();
}

std::optional<int32_t> DebugManager::ParseMegabytes(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed: "512" gives 512, but "512MB" stops at the M and " 512" fails
  // on the space. "-5" parses and is refused by the sign check, and "3000000000" is out of range
  // for int32_t.
  if (text.empty() || error != std::errc() || ptr != end || value <= 0) return std::nullopt;
  return value;
}

bool DebugManager::ApplyEnvironment(const engine::platform::EnvironmentLookup& environment) {
  const std::optional<std::string> text = environment(kMemoryImitationVariable);
  // An unset variable is the normal case and gives no warning; only an unusable value does.
  if (!text) return false;
  const std::optional<int32_t> megabytes = ParseMegabytes(*text);
  if (!megabytes) {
    ShowWarning(
        "Memory imitation ignored: VELMORA_MEMORY_IMITATION_MB is not "
        "a whole number of megabytes!");
    return false;
  }
  system_memory_imitation_mode = true;
  system_memory_imitation_in_megabytes = *megabytes;
  return true;
}

void DebugManager::OnCreated() {
  if (!Is_instance()) {
    // Deactivated as well as destroyed, so the duplicate is out of use whenever the destruction
    // takes effect. The return keeps it from being carried across levels.
    Object().SetActive(false);
    World().Destroy(&Object());
    return;
  }
  World().KeepAcrossLevels(&Object());
  reports_.clear();
  message_.clear();
  if (modules::generic::CanvasDebug* canvas = canvas_debug.Get()) {
    // Starts hidden even while printing is on; OnUpdate then shows it.
    canvas->Hide();
    canvas->ClearMessage();
    canvas->ClearFrameRate();
  }
}

// Ends recording at once, so no report reaches this manager between its destruction in the World
// and its destructor.
void DebugManager::OnDestroyed() { console_sink_.reset(); }

void DebugManager::OnUpdate() {
  modules::generic::CanvasDebug* canvas = canvas_debug.Get();
  if (canvas == nullptr) return;
  canvas->show_frame_rate = show_frame_rate;
  canvas->limit_counter = limit_counter;
  const bool printing = Printing_enabled();
  // Show and Hide are called only when the state differs from the printing flag. A console hidden
  // by other code therefore comes back at the next update while printing is on.
  if (printing && !canvas->Is_active()) canvas->Show();
  if (!printing && canvas->Is_active()) canvas->Hide();
}

}  // namespace orvant::velmora
