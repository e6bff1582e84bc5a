#pragma once

// ExtrasValue: the free-form configuration a bundle carries in glTF `extras`, as
// a plain value tree (null, bool, number, string, array, object). The loader
// copies every extras object it meets without interpreting it, so components the
// content studio configures reach application code unchanged.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::engine::bundle {

enum class ExtrasKind { Null, Bool, Number, String, Array, Object };

struct ExtrasValue {
  // Declared here and defined in the .cpp: an implicit constructor would make clang check
  // std::pair<std::string, ExtrasValue> below before this type is complete.
  ExtrasValue();

  ExtrasKind kind = ExtrasKind::Null;
  bool boolean = false;
  double number = 0.0;  // integers and reals alike
  std::string string;
  std::vector<ExtrasValue> array;
  // Members sorted by key; keys are unique within one object.
  std::vector<std::pair<std::string, ExtrasValue>> object;

  bool Is_null() const { return kind == ExtrasKind::Null; }
  bool Is_bool() const { return kind == ExtrasKind::Bool; }
  bool Is_number() const { return kind == ExtrasKind::Number; }
  bool Is_string() const { return kind == ExtrasKind::String; }
  bool Is_array() const { return kind == ExtrasKind::Array; }
  bool Is_object() const { return kind == ExtrasKind::Object; }

  // Member `key` of an object; nullptr when this is not an object or lacks it.
  const ExtrasValue* Find(std::string_view key) const;
  // Follows a path of member names separated by '/' ("collider/center").
  const ExtrasValue* FindPath(std::string_view path) const;
  // The value when it has that kind, otherwise `fallback`.
  double AsNumber(double fallback = 0.0) const { return Is_number() ? number : fallback; }
  bool AsBool(bool fallback = false) const { return Is_bool() ? boolean : fallback; }
  const std::string& AsString() const;  // empty unless a string
  // Elements of an array, members of an object, 0 otherwise.
  std::size_t Size() const;

  static ExtrasValue Null() { return {}; }
  static ExtrasValue Bool(bool value);
  static ExtrasValue Number(double value);
  static ExtrasValue String(std::string value);
};

bool operator==(const ExtrasValue& a, const ExtrasValue& b);

}  // namespace velmora::engine::bundle
