/*
 * Works out whether the machine has a network route, and of which kind, from the kernel's routing
 * table and the interface entries under /sys/class/net. LinuxReachability reads the table,
 * ReachabilityFromRoutes picks the usable default routes, and a callback supplies the state of
 * each interface, so the parsing can run on any text. Nothing is cached here: without an override
 * each query asks the provider again, and no packet is sent.
 */
#include "engine/platform/reachability.h"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/atomic_file.h"

namespace velmora::engine::platform {

Reachability::Reachability() : provider_(LinuxReachability) {}
Reachability::Reachability(Provider provider) : provider_(std::move(provider)) {}

NetworkReachability Reachability::Internet_reachability() const {
  if (override_) return *override_;
  // Calling an empty std::function would throw, so a missing provider counts as not reachable.
  return provider_ ? provider_() : NetworkReachability::Not_reachable;
}

namespace {

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    if (pos > start) fields.push_back(line.substr(start, pos - start));
  }
  return fields;
}

// Takes bare digits only: from_chars does not accept a "0x" prefix, and trailing characters or
// empty text fail.
bool ParseHex(std::string_view text, unsigned long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

// An unreadable file gives empty text, which makes the flags or link test in LinuxInterfaceState
// fail, so a vanished interface counts as down.
std::string ReadSysText(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

InterfaceState LinuxInterfaceState(std::string_view name) {
  InterfaceState state;
  const std::string base = "/sys/class/net/" + std::string(name) + "/";
  // IFF_UP (0x1): configured up. The link state comes from operstate; "unknown" is what
  // tunnels and other virtual links report while they work.
  const std::string flags_text = ReadSysText(base + "flags");
  unsigned long flags = 0;
  std::string_view flags_view = flags_text;
  // The flags text looks like "0x1003\n"; without prefix and newline it parses as 1003 hex, whose
  // lowest bit is set, so the interface is up.
  if (flags_view.starts_with("0x")) flags_view.remove_prefix(2);
  while (!flags_view.empty() && (flags_view.back() == '\n' || flags_view.back() == ' ')) {
    flags_view.remove_suffix(1);
  }
  const std::string operstate = ReadSysText(base + "operstate");
  const bool link = operstate.starts_with("up") || operstate.starts_with("unknown");
  state.up = ParseHex(flags_view, flags) && (flags & 0x1) != 0 && link;
  const std::string uevent = ReadSysText(base + "uevent");
  state.cellular = uevent.find("DEVTYPE=wwan") != std::string::npos || name.starts_with("wwan") ||
                   name.starts_with("rmnet");
  return state;
}

}  // namespace

NetworkReachability ReachabilityFromRoutes(
    std::string_view text,
    const std::function<InterfaceState(std::string_view interface_name)>& interface_state) {
  bool carrier = false;
  std::size_t pos = 0;
  bool header = true;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (header) {  // "Iface Destination Gateway Flags ..."
      header = false;
      continue;
    }
    const auto fields = Fields(line);
    if (fields.size() < 4) continue;
    // Starts at a nonzero value, so it cannot pass for a default route by itself. A row with
    // destination 00000000 and flags 0003 goes on to the interface checks.
    unsigned long destination = 1;
    unsigned long flags = 0;
    if (!ParseHex(fields[1], destination) || !ParseHex(fields[3], flags)) continue;
    if (destination != 0 || (flags & 0x1) == 0) continue;  // not a default route, or RTF_UP clear
    const std::string_view name = fields[0];
    if (name == "lo") continue;
    const InterfaceState state = interface_state(name);
    if (!state.up) continue;
    // A usable non-cellular route settles the answer at once. A cellular one is only noted,
    // because a later row may still offer a local network.
    if (!state.cellular) return NetworkReachability::Via_local_area_network;
    carrier = true;
  }
  return carrier ? NetworkReachability::Via_carrier_network : NetworkReachability::Not_reachable;
}

NetworkReachability LinuxReachability() {
  const auto bytes = ReadWholeFile("/proc/net/route");
  if (!bytes) return NetworkReachability::Not_reachable;
  return ReachabilityFromRoutes(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
      LinuxInterfaceState);
}

}  // namespace velmora::engine::platform
