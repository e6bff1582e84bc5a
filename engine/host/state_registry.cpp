/*
 * Keeps a list of named getters and writes their values as one JSON object on request.
 * AddStateField appends an entry and returns a StateField, which finds that entry again by its id
 * and removes it when it is reset, overwritten or destroyed. The registry shares ownership of the
 * list while handles hold weak pointers, so either side may go first. Getters run inside ToJson,
 * so the output shows the values of that moment.
 */
#include "engine/host/state_registry.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace velmora::engine::host {

namespace detail {
struct StateFields {
  struct Entry {
    int id;
    std::string name;
    std::function<std::string()> getter;
  };
  std::vector<Entry> entries;
  // Ids start at 1, leaving 0 for empty handles, and count upwards without reuse, so an old handle
  // can't remove a newer entry.
  int next_id = 1;
};
}  // namespace detail

StateField::StateField(std::weak_ptr<detail::StateFields> fields, int id)
    : fields_(std::move(fields)), id_(id) {}

StateField::StateField(StateField&& other) noexcept
    : fields_(std::move(other.fields_)), id_(other.id_) {
  other.fields_.reset();
  // Moving an int merely copies it, so the id is cleared by hand to leave `other` as an empty
  // handle.
  other.id_ = 0;
}

StateField& StateField::operator=(StateField&& other) noexcept {
  if (this != &other) {
    // Takes out the entry held so far; otherwise it would stay registered with no handle left to
    // remove it. The self-assignment test keeps this from dropping the handle's own entry.
    Reset();
    fields_ = std::move(other.fields_);
    id_ = other.id_;
    other.fields_.reset();
    other.id_ = 0;
  }
  return *this;
}

StateField::~StateField() { Reset(); }

void StateField::Reset() {
  // The lock fails for an empty handle or a registry that is gone, and then there is nothing to
  // remove. This also makes a second Reset harmless.
  if (auto fields = fields_.lock()) {
    std::erase_if(fields->entries, [this](const auto& e) { return e.id == id_; });
  }
  fields_.reset();
  id_ = 0;
}

bool StateField::Connected() const { return !fields_.expired(); }

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes are negative and would pass the `< 0x20` test below as
    // control characters.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
          out += buffer;
        } else {
          out += c;  // UTF-8 passes through unchanged
        }
    }
  }
  out += '"';
  return out;
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";  // JSON has no NaN or infinity
  // Whole numbers are written without an exponent, so 1234567890 stays as it is where "%.9g" would
  // give 1.23456789e+09. The limit keeps the cast within the range of long long.
  if (value == std::floor(value) && std::abs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

std::string JsonBool(bool value) { return value ? "true" : "false"; }

StateRegistry::StateRegistry() : fields_(std::make_shared<detail::StateFields>()) {}
StateRegistry::~StateRegistry() = default;

StateField StateRegistry::AddStateField(std::string name, std::function<std::string()> getter) {
  const int id = fields_->next_id++;
  fields_->entries.push_back({id, std::move(name), std::move(getter)});
  return StateField(fields_, id);
}

std::string StateRegistry::ToJson() const {
  const auto& entries = fields_->entries;
  std::string out = "{";
  bool first = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    bool hidden = false;  // a later entry of the same name wins
    // For the names a, b, a the first a is skipped and the output is b, a: a name appears at the
    // place of its latest registration.
    for (size_t j = i + 1; j < entries.size() && !hidden; ++j)
      hidden = entries[j].name == entries[i].name;
    if (hidden) continue;
    // Calling an empty std::function would throw, so a missing getter is written as null, like one
    // that returns no text.
    std::string value = entries[i].getter ? entries[i].getter() : std::string();
    if (value.empty()) value = "null";
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += JsonString(entries[i].name) + ": " + value;
  }
  out += first ? "}\n" : "\n}\n";
  return out;
}

bool StateRegistry::WriteJson(const std::string& path, std::string* error) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    if (error != nullptr) *error = "cannot open state file '" + path + "' for writing";
    return false;
  }
  file << ToJson();
  // Closing flushes the buffer, so a failure such as a full disk shows up in the check that
  // follows.
  file.close();
  if (!file) {
    if (error != nullptr) *error = "cannot write state file '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace velmora::engine::host
