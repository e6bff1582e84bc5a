#pragma once

// Named values of the running program, written as one JSON object when the host
// quits with --dump-state. End-to-end tests read it to see what the program did.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::engine::host {

namespace detail {
struct StateFields;
}

// Keeps a field registered; the field leaves the registry when this handle dies,
// so a getter never outlives what it reads. Outliving the registry is harmless.
class StateField {
 public:
  StateField() = default;
  StateField(StateField&& other) noexcept;
  StateField& operator=(StateField&& other) noexcept;
  StateField(const StateField&) = delete;
  StateField& operator=(const StateField&) = delete;
  ~StateField();

  void Reset();
  bool Connected() const;

 private:
  friend class StateRegistry;
  StateField(std::weak_ptr<detail::StateFields> fields, int id);

  std::weak_ptr<detail::StateFields> fields_;
  int id_ = 0;
};

// Helpers that turn plain values into JSON text for a getter to return.
std::string JsonString(std::string_view text);
std::string JsonNumber(double value);
std::string JsonBool(bool value);

class StateRegistry {
 public:
  StateRegistry();
  ~StateRegistry();
  StateRegistry(const StateRegistry&) = delete;
  StateRegistry& operator=(const StateRegistry&) = delete;

  // `getter` returns a complete JSON value (use the helpers above). While two
  // fields share a name, the later registration is the one written.
  [[nodiscard]] StateField AddStateField(std::string name, std::function<std::string()> getter);

  // One JSON object: the fields in registration order, each name once.
  std::string ToJson() const;

  // Writes ToJson() to `path`; false with `error` set when the file cannot be written.
  bool WriteJson(const std::string& path, std::string* error) const;

 private:
  std::shared_ptr<detail::StateFields> fields_;
};

}  // namespace velmora::engine::host
