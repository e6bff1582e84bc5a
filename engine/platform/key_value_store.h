#pragma once

// Persistent settings: 32-bit integers, floats and UTF-8 texts under text keys, kept in
// one file and replaced atomically on Flush.
//
// Type rule: a key holds one type at a time. Setting a key with another type replaces
// the value and its type. A getter of a different type than the stored one returns its
// default (an integer key read with GetFloat gives the default, not a converted number),
// exactly as a missing key does.
//
// File: a header line "velmora-kv 1", one line per key ("i"/"f"/"s", the key, the value,
// with bytes outside printable ASCII, spaces and '%' written as %XX), and a closing
// "sha256 <hex>" line over everything before it. A file that fails any of these checks
// (truncated, edited, another version) is moved aside to "<name>.corrupt-<UTC time>" and
// the store starts empty; loading never throws or aborts.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace velmora::engine::platform {

enum class KeyValueLoadState {
  No_file,              // nothing stored yet: empty store
  Loaded,               // the file was read and verified
  Corrupt_moved_aside,  // a damaged file was renamed to Corrupt_copy_path(); empty store
  Unreadable,           // the file exists but cannot be read or moved aside; Flush refuses
                        // so that content we could not read is never overwritten
};

class KeyValueStore {
 public:
  // Loads `file` at once (see KeyValueLoadState). The folder must exist for Flush to work.
  explicit KeyValueStore(std::filesystem::path file);

  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;
  KeyValueStore(KeyValueStore&&) = default;
  KeyValueStore& operator=(KeyValueStore&&) = default;

  // Keys must not be empty (programmer contract).
  bool Has_key(std::string_view key) const;
  int32_t GetInt(std::string_view key, int32_t default_value = 0) const;
  float GetFloat(std::string_view key, float default_value = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view default_value = {}) const;

  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store when it changed since the last load or flush; with no change it does
  // no I/O and returns true. False when the file could not be written (the store keeps its
  // values and stays dirty, so a later Flush retries) or the load state is Unreadable.
  bool Flush();

  bool Dirty() const { return dirty_; }
  std::size_t Size() const { return values_.size(); }
  const std::filesystem::path& File() const { return file_; }
  KeyValueLoadState Load_state() const { return load_state_; }
  // Where the damaged file went, when Load_state() is Corrupt_moved_aside.
  const std::filesystem::path& Corrupt_copy_path() const { return corrupt_copy_path_; }
  // The system's reason of the last failed load or flush; empty after success.
  const std::string& Last_error() const { return last_error_; }

 private:
  using Value = std::variant<int32_t, float, std::string>;

  void Load();
  void Set(std::string_view key, Value value);

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  KeyValueLoadState load_state_ = KeyValueLoadState::No_file;
  std::filesystem::path corrupt_copy_path_;
  std::string last_error_;
};

// The serialised form of a set of values; exposed so that tests and tools can build or
// check files without a store. Parse returns false for anything but a verified file.
namespace key_value_format {
using Values = std::map<std::string, std::variant<int32_t, float, std::string>, std::less<>>;
std::string Serialise(const Values& values);
bool Parse(std::string_view text, Values& out);
}  // namespace key_value_format

}  // namespace velmora::engine::platform
