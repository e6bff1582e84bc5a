#include "engine/core/diagnostics.h"

#include <algorithm>
#include <cstdio>

namespace velmora::engine {
namespace {
// Installed sinks. The only process-wide state of the engine: diagnostics must
// reach a sink from code that has no World at hand. Never destroyed: a sink held
// by a static made before this list (the debug manager's printing sink) removes
// itself from it at exit, when a list destroyed in order would already be gone.
std::vector<DiagnosticSink*>& Sinks() {
  static auto* sinks = new std::vector<DiagnosticSink*>;
  return *sinks;
}
}  // namespace

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::Message:
      return "message";
    case Severity::Warning:
      return "warning";
    case Severity::Error:
      return "error";
  }
  return "message";
}

DiagnosticSink::DiagnosticSink() { Sinks().push_back(this); }

DiagnosticSink::~DiagnosticSink() {
  auto& sinks = Sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), this), sinks.end());
}

void Log(Severity severity, std::string_view text) {
  // Copy: a sink may be destroyed or created while writing.
  const std::vector<DiagnosticSink*> sinks = Sinks();
  for (DiagnosticSink* sink : sinks) sink->Write(severity, text);
}

bool AnySinkInstalled() { return !Sinks().empty(); }

void CaptureSink::Write(Severity severity, std::string_view text) {
  records_.push_back({severity, std::string(text)});
}

bool CaptureSink::Contains(Severity severity, std::string_view fragment) const {
  return std::any_of(records_.begin(), records_.end(), [&](const DiagnosticRecord& r) {
    return r.severity == severity && r.text.find(fragment) != std::string::npos;
  });
}

void StderrSink::Write(Severity severity, std::string_view text) {
  const std::string_view name = SeverityName(severity);
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace velmora::engine
