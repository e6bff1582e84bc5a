#pragma once

// Whether the internet can be reached and how, judged from the local network setup only:
// no packet is sent. A route being present does not prove the far end answers; callers
// still handle request failures.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::engine::platform {

enum class NetworkReachability { Not_reachable, Via_carrier_network, Via_local_area_network };

class Reachability {
 public:
  using Provider = std::function<NetworkReachability()>;

  // Uses the system's state (LinuxReachability) unless another provider is given.
  Reachability();
  explicit Reachability(Provider provider);

  // The override when one is set, else the provider's answer, asked afresh each call.
  NetworkReachability Internet_reachability() const;
  // Fixes the answer (tests, a debug switch); nullopt goes back to the provider.
  void Override(std::optional<NetworkReachability> value) { override_ = value; }
  std::optional<NetworkReachability> Override() const { return override_; }

 private:
  Provider provider_;
  std::optional<NetworkReachability> override_;
};

// Facts about one network interface, as the system reports them.
struct InterfaceState {
  bool up = false;        // configured up and its link working
  bool cellular = false;  // a mobile-broadband modem
};

// Reachability from the text of /proc/net/route: a default route (destination 0, flag
// up) through an interface other than loopback that is up. A cellular interface gives
// Via_carrier_network, any other Via_local_area_network (a local one wins when both exist).
NetworkReachability ReachabilityFromRoutes(
    std::string_view proc_net_route,
    const std::function<InterfaceState(std::string_view interface_name)>& interface_state);

// The provider on Linux: /proc/net/route and /sys/class/net/<interface>.
NetworkReachability LinuxReachability();

}  // namespace velmora::engine::platform
