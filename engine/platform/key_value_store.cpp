/*
 * Keeps typed settings in an in-memory map and stores them as a checksummed text file.
 * Construction reads and parses the file, and the outcome is held in load_state_, which later
 * decides whether Flush may write. Setters and deletions touch only the map and raise dirty_ when
 * something really changed; Flush then serialises the whole map and replaces the file. The format
 * functions know nothing of the store, but writer and reader must change together, since Parse
 * hashes the same bytes that Serialise hashed.
 */
#include "engine/platform/key_value_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/core/check.h"
#include "engine/core/diagnostics.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"

namespace velmora::engine::platform {

namespace key_value_format {

namespace {

constexpr std::string_view kHeader = "velmora-kv 1\n";
constexpr std::string_view kTrailer = "sha256 ";

// The writer escapes these bytes and the reader refuses them unescaped, so both must share this
// one test. Space and newline are among them, which lets a bare space separate fields and a bare
// newline end a record.
bool NeedsEscape(unsigned char c) { return c <= 0x20 || c >= 0x7f || c == '%'; }

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0x0f];
    } else {
      out += ch;
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // Both digits must lie inside the text: "%4" fails here because 0 + 2 >= 2, while "%41"
      // passes and gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= text.size()) return false;
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (NeedsEscape(c)) {
      return false;
    } else {
      out += text[i];
    }
  }
  return true;
}

template <class T>
bool ParseNumber(std::string_view text, T& value, int base) {
  if (text.empty()) return false;
  // from_chars stops quietly at the first character it cannot use, so the end check is what
  // rejects "12x". A number too large for T comes back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Adds one record to `out`, or returns false when it is malformed or repeats a key. The shortest
// legal line has four bytes, such as "s k " with an empty text.
bool ParseLine(std::string_view line, Values& out) {
  // "<type> <key> <value>"; the value may be empty for texts.
  if (line.size() < 4 || line[1] != ' ') return false;
  const char type = line[0];
  // Spaces inside a key are escaped, so the first one after the type ends the key. In "i volume 7"
  // key_end is 8, the key is bytes 2 to 7 and the value starts at 9.
  const std::size_t key_end = line.find(' ', 2);
  if (key_end == std::string_view::npos || key_end == 2) return false;
  std::string key;
  if (!Unescape(line.substr(2, key_end - 2), key) || key.empty()) return false;
  const std::string_view value = line.substr(key_end + 1);
  std::variant<int32_t, float, std::string> parsed;
  switch (type) {
    case 'i': {
      int32_t v = 0;
      if (!ParseNumber(value, v, 10)) return false;
      parsed = v;
      break;
    }
    case 'f': {
      // Eight hex digits of the IEEE bits: exact, NaN and infinities included.
      uint32_t bits = 0;
      // The length is checked separately because from_chars would also take fewer digits. 1.0f is
      // stored as 3f800000.
      if (value.size() != 8 || !ParseNumber(value, bits, 16)) return false;
      parsed = std::bit_cast<float>(bits);
      break;
    }
    case 's': {
      std::string text;
      if (!Unescape(value, text)) return false;
      parsed = std::move(text);
      break;
    }
    default:
      return false;
  }
  return out.emplace(std::move(key), std::move(parsed)).second;  // duplicate keys: damaged
}

}  // namespace

std::string Serialise(const Values& values) {
  std::string text(kHeader);
  // Large enough for both uses: an int32_t needs at most 11 characters ("-2147483648"), and the
  // float form is a space, eight digits and the terminating zero.
  char number[16];
  for (const auto& [key, value] : values) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
      text += "i ";
      AppendEscaped(text, key);
      text += ' ';
      const auto result = std::to_chars(number, number + sizeof number, *i);
      text.append(number, result.ptr);
    } else if (const auto* f = std::get_if<float>(&value)) {
      text += "f ";
      AppendEscaped(text, key);
      std::snprintf(number, sizeof number, " %08x", std::bit_cast<uint32_t>(*f));
      text += number;
    } else {
      text += "s ";
      AppendEscaped(text, key);
      text += ' ';
      AppendEscaped(text, std::get<std::string>(value));
    }
    text += '\n';
  }
  // The digest must be taken before the trailer is appended, so that it covers the header and the
  // records with their newlines, just what Parse later cuts off as the body.
  const std::string digest = Sha256Hex(std::string_view(text));
  text += kTrailer;
  text += digest;
  text += '\n';
  return text;
}

// Checks the frame and digest first and reads records only once these match. A false return leaves
// `out` empty, and a file with header and trailer but no records is valid and gives an empty map.
bool Parse(std::string_view text, Values& out) {
  out.clear();
  if (!text.starts_with(kHeader)) return false;
  // The trailer is the last line: "sha256 " + 64 hex digits + "\n".
  constexpr std::size_t kTrailerSize = 7 + 64 + 1;
  if (text.size() < kHeader.size() + kTrailerSize || text.back() != '\n') return false;
  const std::size_t body_end = text.size() - kTrailerSize;
  const std::string_view trailer = text.substr(body_end);
  if (!trailer.starts_with(kTrailer)) return false;
  // The trailer has to begin a line of its own. This also means the body ends in a newline, so the
  // last record is always terminated.
  if (body_end > 0 && text[body_end - 1] != '\n') return false;
  const std::string_view body = text.substr(0, body_end);
  // Compared as text, so a digest in another letter case than Sha256Hex produces does not match.
  if (Sha256Hex(body) != trailer.substr(kTrailer.size(), 64)) return false;
  std::size_t pos = kHeader.size();
  while (pos < body.size()) {
    const std::size_t end = body.find('\n', pos);
    if (end == std::string_view::npos) return false;
    if (!ParseLine(body.substr(pos, end - pos), out)) {
      out.clear();
      return false;
    }
    pos = end + 1;
  }
  return true;
}

}  // namespace key_value_format

namespace {

// Resolution is one second, so two calls can give the same stamp; Load adds a counter when the
// name is taken.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Floats are compared by their bits, not with ==. A NaN therefore equals the same NaN and does not
// dirty the store again, while 0.0f and -0.0f count as different and the change gets saved.
bool SameValue(const std::variant<int32_t, float, std::string>& a,
               const std::variant<int32_t, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  if (const auto* fa = std::get_if<float>(&a)) {
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void KeyValueStore::Load() {
  RemoveStaleTemporaries(file_);
  int error = 0;
  const auto bytes = ReadWholeFile(file_, &error);
  if (!bytes) {
    // A missing file is the normal first start and leaves Flush allowed. Any other read error may
    // hide real settings, so that state blocks writing.
    if (error == ENOENT) {
      load_state_ = KeyValueLoadState::No_file;
    } else {
      load_state_ = KeyValueLoadState::Unreadable;
      last_error_ = std::string("cannot read settings file: ") + std::strerror(error);
      Log(Severity::Error,
          "Settings file cannot be read; settings will not be saved: " + file_.string());
    }
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (key_value_format::Parse(text, values_)) {
    load_state_ = KeyValueLoadState::Loaded;
    return;
  }
  values_.clear();
  // Keep the damaged copy for inspection; never overwrite an earlier one.
  const std::string stamp = UtcStamp();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::filesystem::path aside = file_;
    aside += ".corrupt-" + stamp + (attempt == 0 ? "" : "-" + std::to_string(attempt));
    struct stat info {};
    // rename would silently replace an existing target, so a taken name is skipped and the next
    // try ends in "-1", "-2" and so on. lstat also sees a symbolic link whose target is gone.
    if (::lstat(aside.c_str(), &info) == 0) continue;
    if (::rename(file_.c_str(), aside.c_str()) == 0) {
      load_state_ = KeyValueLoadState::Corrupt_moved_aside;
      corrupt_copy_path_ = aside;
      last_error_ = "settings file was damaged";
      Log(Severity::Warning, "Settings file was damaged and is kept aside as " + aside.string() +
                                 "; starting with default settings");
      return;
    }
    // A failed rename ends the search and leads to Unreadable, which keeps Flush from overwriting
    // the damaged file still in place.
    break;
  }
  load_state_ = KeyValueLoadState::Unreadable;
  last_error_ =
      std::string("settings file is damaged and cannot be moved aside: ") + std::strerror(errno);
  Log(Severity::Error, "Settings file is damaged and cannot be moved aside: " + file_.string());
}

bool KeyValueStore::Has_key(std::string_view key) const {
  VELMORA_CHECK(!key.empty());
  // The map's std::less<> lets find compare the string_view directly, without building a
  // std::string.
  return values_.find(key) != values_.end();
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t default_value) const {
  VELMORA_CHECK(!key.empty());
  const auto it = values_.find(key);
  if (it == values_.end()) return default_value;
  const auto* value = std::get_if<int32_t>(&it->second);
  return value != nullptr ? *value : default_value;
}

float KeyValueStore::GetFloat(std::string_view key, float default_value) const {
  VELMORA_CHECK(!key.empty());
  const auto it = values_.find(key);
  if (it == values_.end()) return default_value;
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : default_value;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view default_value) const {
  VELMORA_CHECK(!key.empty());
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(default_value);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(default_value);
}

// The common path of the three setters. Storing an equal value leaves dirty_ alone, so the next
// Flush can skip the disk; a change of type counts as a change even if the number looks the same.
void KeyValueStore::Set(std::string_view key, Value value) {
  VELMORA_CHECK(!key.empty());
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
    dirty_ = true;
  } else if (!SameValue(it->second, value)) {
    it->second = std::move(value);
    dirty_ = true;
  }
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

void KeyValueStore::DeleteKey(std::string_view key) {
  VELMORA_CHECK(!key.empty());
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void KeyValueStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool KeyValueStore::Flush() {
  // Tested before dirty_, so an unreadable store reports false even when there is nothing to save.
  if (load_state_ == KeyValueLoadState::Unreadable) return false;
  if (!dirty_) return true;
  const std::string text = key_value_format::Serialise(values_);
  // The text is complete in memory before the file is touched. Mode 0600 is read and write for the
  // owner only.
  const auto result = WriteFileAtomically(
      file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0600);
  if (!result) {
    last_error_ = result.error;
    Log(Severity::Error, "Settings could not be saved: " + result.error);
    return false;
  }
  last_error_.clear();
  dirty_ = false;
  return true;
}

}  // namespace velmora::engine::platform
