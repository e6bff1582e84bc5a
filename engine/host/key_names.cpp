/*
 * Maps script key names to Key values and back. Letters, digits and function keys are computed by
 * offset from the first of their range, which requires Key to list A to Z, Digit_0 to Digit_9 and
 * F1 to F12 in order without gaps; the rest go through kNamedKeys. Both directions share the same
 * tables, so a name from KeyName other than "unknown" reads back to the same key.
 */
#include "engine/host/key_names.h"

#include <array>
#include <cctype>
#include <string>

namespace velmora::engine::host {
namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// Several names may share a key, but names must be unique and lower case, since the lookup
// lower-cases its input and takes the first match.
constexpr NamedKey kNamedKeys[] = {
    {"left", Key::Left},
    {"right", Key::Right},
    {"up", Key::Up},
    {"down", Key::Down},
    {"escape", Key::Escape},
    {"enter", Key::Enter},
    {"backspace", Key::Backspace},
    {"delete", Key::Delete},
    {"tab", Key::Tab},
    {"space", Key::Space},
    {"home", Key::Home},
    {"end", Key::End},
    {"page_up", Key::Page_up},
    {"page_down", Key::Page_down},
    {"insert", Key::Insert},
    {"minus", Key::Minus},
    {"equals", Key::Equals},
    {"plus", Key::Equals},
    {"keypad_plus", Key::Keypad_plus},
    {"keypad_minus", Key::Keypad_minus},
    {"shift", Key::Left_shift},
    {"ctrl", Key::Left_ctrl},
    {"alt", Key::Left_alt},
    {"left_shift", Key::Left_shift},
    {"right_shift", Key::Right_shift},
    {"left_ctrl", Key::Left_ctrl},
    {"right_ctrl", Key::Right_ctrl},
    {"left_alt", Key::Left_alt},
    {"right_alt", Key::Right_alt},
};

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";
constexpr std::array<std::string_view, 12> kFunctionKeys = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                            "f7", "f8", "f9", "f10", "f11", "f12"};

Key Offset(Key first, size_t by) { return static_cast<Key>(static_cast<size_t>(first) + by); }

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  std::string lower(name);
  // tolower is undefined for negative char values other than EOF, hence the cast to unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() == 1) {
    // "C" is lowered to "c", found at index 2, and gives Key::A plus 2.
    if (size_t i = kLetters.find(lower[0]); i != std::string_view::npos) return Offset(Key::A, i);
    if (size_t i = kDigits.find(lower[0]); i != std::string_view::npos)
      return Offset(Key::Digit_0, i);
  }
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == lower) return k.key;
  }
  for (size_t i = 0; i < kFunctionKeys.size(); ++i) {
    // "f10" sits at index 9, giving F1 plus 9.
    if (kFunctionKeys[i] == lower) return Offset(Key::F1, i);
  }
  return std::nullopt;
}

// The returned view points into constants, so it stays valid for the whole run.
std::string_view KeyName(Key key) {
  const auto k = static_cast<size_t>(key);
  if (key >= Key::A && key <= Key::Z) return kLetters.substr(k - static_cast<size_t>(Key::A), 1);
  if (key >= Key::Digit_0 && key <= Key::Digit_9) {
    return kDigits.substr(k - static_cast<size_t>(Key::Digit_0), 1);
  }
  if (key >= Key::F1 && key <= Key::F12) return kFunctionKeys[k - static_cast<size_t>(Key::F1)];
  for (const NamedKey& n : kNamedKeys) {
    // "shift" and "left_shift" name the same key; the specific name reads back
    // (and "equals" for the key that "plus" also names).
    if (n.key == key && n.name != "shift" && n.name != "ctrl" && n.name != "alt" &&
        n.name != "plus")
      return n.name;
  }
  return "unknown";
}

}  // namespace velmora::engine::host
