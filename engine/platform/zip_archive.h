#pragma once

// ZIP archives: reading (plain, traditional PKWARE and AES encrypted entries) with extraction
// that never writes outside its destination folder, and writing with AES-256 encryption.
// Failures are status values with a fixed short text; no libzip header leaks out of here.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine::platform {

enum class ZipError {
  None,
  Cannot_open,        // "cannot open archive": missing or unreadable file
  Not_an_archive,     // "not a ZIP archive"
  Corrupt,            // "corrupt archive": truncated, inconsistent or failing its checksum
  Password_required,  // "password required"
  Wrong_password,     // "wrong password"
  Unsafe_name,        // "unsafe entry name": would leave the destination folder, or a link
  Unsupported,        // "unsupported compression or encryption"
  No_such_entry,      // "no such entry"
  Disk_error,         // "disk error": an output file or the archive could not be written
};

struct ZipStatus {
  ZipError error = ZipError::None;
  std::string text;  // fixed short text of `error`; empty on success
  bool Ok() const { return error == ZipError::None; }
  explicit operator bool() const { return Ok(); }
};

std::string ZipErrorText(ZipError error);

struct ZipEntry {
  std::string name;   // as stored: "/"-separated, relative
  uint64_t size = 0;  // uncompressed bytes, as the archive declares them
  uint64_t compressed_size = 0;
  bool is_directory = false;
  bool is_encrypted = false;
  bool is_symlink = false;  // a link entry; such entries are never extracted
  uint64_t index = 0;       // position in the archive's central directory
};

// True when `name` is a relative path that stays inside the folder it is extracted to: not
// empty, not absolute, no drive prefix, no ".." component ("\" counts as a separator too).
bool IsSafeZipEntryName(std::string_view name);

class ZipReader {
 public:
  // nullptr when the file cannot be opened as an archive; `status` then says why.
  static std::unique_ptr<ZipReader> Open(const std::filesystem::path& path,
                                         ZipStatus* status = nullptr);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntry>& Entries() const;
  const ZipEntry* Find(std::string_view name) const;

  // Writes the entry to `destination_folder` / its name, creating sub-folders (the folder
  // itself too). The bytes go to a temporary file beside the target, are flushed and
  // renamed into place, so on any failure the target is untouched and no partial file is
  // left. Output files are readable by the user only. `password` is ignored for plain
  // entries. Unsafe names, link entries and paths through an existing link inside the
  // destination are refused before anything is written.
  ZipStatus Extract(const ZipEntry& entry, const std::filesystem::path& destination_folder,
                    std::string_view password = {});
  // Every entry, in archive order. Names are checked first: one unsafe entry refuses the
  // whole archive. On a later failure the files written by this call are removed again.
  ZipStatus ExtractAll(const std::filesystem::path& destination_folder,
                       std::string_view password = {});

  // The entry's bytes; nullopt on failure (`status` says why). An entry that inflates to
  // more than `max_bytes` stops there, whatever its header declares, and is Corrupt.
  std::optional<std::vector<uint8_t>> ReadEntry(
      std::string_view name, std::string_view password = {}, ZipStatus* status = nullptr,
      uint64_t max_bytes = std::numeric_limits<uint64_t>::max());

 private:
  struct Impl;
  explicit ZipReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

enum class ZipEncryption { None, Aes_256 };

class ZipWriter {
 public:
  // Starts a new archive that replaces `path` at `Close()`; until then nothing is on disk.
  // An archive closed with no entry at all is not written, and a file at `path` is removed.
  static std::unique_ptr<ZipWriter> Create(const std::filesystem::path& path,
                                           ZipStatus* status = nullptr);
  // Discards the archive when it was not closed.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // `name` must pass IsSafeZipEntryName. The bytes are copied. With `Aes_256` the password
  // must not be empty. An existing entry of the same name is replaced.
  ZipStatus AddBytes(std::string_view name, std::span<const uint8_t> bytes,
                     ZipEncryption encryption = ZipEncryption::None,
                     std::string_view password = {});
  // The file is read at `Close()`.
  ZipStatus AddFile(std::string_view name, const std::filesystem::path& source,
                    ZipEncryption encryption = ZipEncryption::None, std::string_view password = {});
  // Compresses, encrypts and writes the archive (through a temporary file and a rename).
  // The writer is finished afterwards, whatever the outcome.
  ZipStatus Close();

 private:
  struct Impl;
  explicit ZipWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::engine::platform
