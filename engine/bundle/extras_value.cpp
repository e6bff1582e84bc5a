/*
 * Looks up, builds and compares nodes of a value tree in which the kind tag says which payload
 * field counts. A lookup returns a pointer or reference into the tree itself, so it holds only
 * while that tree is alive and unchanged. Asking a value of the wrong kind gives nullptr, an empty
 * string or 0.
 */
#include "engine/bundle/extras_value.h"

namespace velmora::engine::bundle {

const ExtrasValue* ExtrasValue::Find(std::string_view key) const {
  if (kind != ExtrasKind::Object) return nullptr;
  for (const auto& [name, value] : object) {
    if (name == key) return &value;
  }
  return nullptr;
}

const ExtrasValue* ExtrasValue::FindPath(std::string_view path) const {
  const ExtrasValue* at = this;
  while (at != nullptr) {
    const std::size_t slash = path.find('/');
    // For "collider/center" the first pass finds "collider"; the second sees no slash, so substr
    // takes "center" whole and that result is returned, null or not.
    at = at->Find(path.substr(0, slash));
    if (slash == std::string_view::npos) return at;
    path.remove_prefix(slash + 1);
  }
  return nullptr;
}

const std::string& ExtrasValue::AsString() const {
  static const std::string kEmpty;
  return kind == ExtrasKind::String ? string : kEmpty;
}

std::size_t ExtrasValue::Size() const {
  if (kind == ExtrasKind::Array) return array.size();
  if (kind == ExtrasKind::Object) return object.size();
  return 0;
}

ExtrasValue::ExtrasValue() = default;

ExtrasValue ExtrasValue::Bool(bool value) {
  ExtrasValue v;
  v.kind = ExtrasKind::Bool;
  v.boolean = value;
  return v;
}

ExtrasValue ExtrasValue::Number(double value) {
  ExtrasValue v;
  v.kind = ExtrasKind::Number;
  v.number = value;
  return v;
}

ExtrasValue ExtrasValue::String(std::string value) {
  ExtrasValue v;
  v.kind = ExtrasKind::String;
  v.string = std::move(value);
  return v;
}

// Compares only the field the kind selects, recursing through arrays and objects; element order
// matters.
bool operator==(const ExtrasValue& a, const ExtrasValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ExtrasKind::Null:
      return true;
    case ExtrasKind::Bool:
      return a.boolean == b.boolean;
    case ExtrasKind::Number:
      return a.number == b.number;
    case ExtrasKind::String:
      return a.string == b.string;
    case ExtrasKind::Array:
      return a.array == b.array;
    case ExtrasKind::Object:
      return a.object == b.object;
  }
  return false;
}

}  // namespace velmora::engine::bundle
