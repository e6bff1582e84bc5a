/*
 * Tests how network reachability is derived from a routing table and how a fixed answer can
 * replace it. ReachabilityFromRoutes gets the table as text plus a lookup for interface states, so
 * the cases need no real network. Reachability wraps a provider callback, which an override
 * bypasses until it is lifted.
 */
#include "engine/platform/reachability.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora::engine::platform {
namespace {

constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// The header line is always included, so the parser has to skip it in each table built here.
std::string Routes(std::initializer_list<const char*> lines) {
  std::string text = kHeader;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

TEST(Reachability, DefaultRouteDecides) {
  // The first flag says that the interface is up, the second that it is a carrier link.
  // std::less<> lets find take the string_view without building a string.
  const std::map<std::string, InterfaceState, std::less<>> interfaces = {{"eth0", {true, false}},
                                                                         {"wlan0", {true, false}},
                                                                         {"wwan0", {true, true}},
                                                                         {"eth1", {false, false}},
                                                                         {"lo", {true, false}}};
  const auto state = [&](std::string_view name) {
    const auto it = interfaces.find(name);
    return it == interfaces.end() ? InterfaceState{} : it->second;
  };
  using R = NetworkReachability;
  struct Case {
    const char* name;
    std::string routes;
    R expected;
  };
  // A default route has both Destination and Mask 00000000. In Flags, bit 1 means up and bit 2
  // means gateway, so 0003 counts and 0002 does not. In "wifi beats modem" the modem comes first
  // and has the lower metric, 0 against 600, yet the local network wins: neither order nor metric
  // decides.
  const Case cases[] = {
      {"wired default route",
       Routes({"eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0",
               "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0"}),
       R::Via_local_area_network},
      {"only a local subnet",
       Routes({"eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0"}), R::Not_reachable},
      {"no routes at all", Routes({}), R::Not_reachable},
      {"empty file", "", R::Not_reachable},
      {"default route through loopback",
       Routes({"lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0"}), R::Not_reachable},
      {"default route on a down interface",
       Routes({"eth1\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0"}), R::Not_reachable},
      {"default route not flagged up",
       Routes({"eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0"}), R::Not_reachable},
      {"mobile modem only", Routes({"wwan0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0"}),
       R::Via_carrier_network},
      {"wifi beats modem",
       Routes({"wwan0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0",
               "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0"}),
       R::Via_local_area_network},
      {"garbled line", Routes({"eth0 zz"}), R::Not_reachable},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReachabilityFromRoutes(c.routes, state), c.expected) << c.name;
}

TEST(Reachability, OverrideWinsOverProvider) {
  int calls = 0;
  Reachability reachability([&] {
    ++calls;
    return NetworkReachability::Via_local_area_network;
  });
  EXPECT_EQ(reachability.Internet_reachability(), NetworkReachability::Via_local_area_network);
  reachability.Override(NetworkReachability::Not_reachable);
  EXPECT_EQ(reachability.Internet_reachability(), NetworkReachability::Not_reachable);
  // Still 1: the overridden answer came without asking the provider.
  EXPECT_EQ(calls, 1);
  reachability.Override(std::nullopt);
  EXPECT_EQ(reachability.Internet_reachability(), NetworkReachability::Via_local_area_network);
  // Lifting the override asks the provider again instead of reusing its first answer.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace velmora::engine::platform
