#include "engine/core/check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/diagnostics.h"

namespace velmora::engine::detail {

void CheckTrap(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "VELMORA_CHECK failed: %s at %s:%d\n", expression, file, line);
  std::abort();
}

void CheckReport(const char* expression, const char* file, int line, std::atomic<bool>& reported) {
  if (reported.exchange(true)) return;
  const std::string text = std::string("VELMORA_CHECK failed: ") + expression + " at " + file +
                           ":" + std::to_string(line);
  // A program that installed no sink (a tool, a server) still hears of it.
  if (!AnySinkInstalled()) std::fprintf(stderr, "error: %s\n", text.c_str());
  Log(Severity::Error, text);
}

}  // namespace velmora::engine::detail
