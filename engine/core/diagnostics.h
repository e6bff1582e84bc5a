#pragma once

// Diagnostics: the one place engine and application code report what went wrong
// or what a person debugging should see. Messages are fixed texts chosen by the
// caller; nothing here formats or throws. With no sink installed (the default)
// messages are dropped. Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine {

enum class Severity { Message, Warning, Error };

std::string_view SeverityName(Severity severity);

// A destination for messages. A sink installs itself when constructed and
// uninstalls itself when destroyed, so its lifetime is the span it listens for.
class DiagnosticSink {
 public:
  DiagnosticSink();
  virtual ~DiagnosticSink();
  DiagnosticSink(const DiagnosticSink&) = delete;
  DiagnosticSink& operator=(const DiagnosticSink&) = delete;

  virtual void Write(Severity severity, std::string_view text) = 0;
};

// Sends `text` to every installed sink, oldest first.
void Log(Severity severity, std::string_view text);

// True while at least one sink is installed.
bool AnySinkInstalled();

struct DiagnosticRecord {
  Severity severity = Severity::Message;
  std::string text;
};

// Records every message, for tests.
class CaptureSink final : public DiagnosticSink {
 public:
  void Write(Severity severity, std::string_view text) override;

  const std::vector<DiagnosticRecord>& Records() const { return records_; }
  // True when a record of `severity` contains `fragment`.
  bool Contains(Severity severity, std::string_view fragment) const;
  void Clear() { records_.clear(); }

 private:
  std::vector<DiagnosticRecord> records_;
};

// Writes "<severity>: <text>" lines to standard error.
class StderrSink final : public DiagnosticSink {
 public:
  void Write(Severity severity, std::string_view text) override;
};

}  // namespace velmora::engine
