/*
 * Reads and writes ZIP archives through libzip and turns its error codes into ZipStatus values.
 * Opening a reader lists the entries once; extraction then checks the name, makes the folders,
 * decodes into a temporary file and renames it into place. A writer only queues its sources in the
 * libzip handle, and the work of compressing and writing waits for Close. Each Impl owns its
 * handle and discards it on destruction, except that Close takes the writer's handle out first.
 * Extraction and adding share one name check, while reading an entry into memory skips it because
 * no path is built.
 */
#include "engine/platform/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/check.h"
#include "engine/platform/crypto.h"

namespace velmora::engine::platform {
namespace fs = std::filesystem;

namespace {

ZipStatus Fail(ZipError error) { return {error, ZipErrorText(error)}; }

// A NUL-terminated copy of a secret for libzip, wiped when it goes.
class PasswordCopy {
 public:
  explicit PasswordCopy(std::string_view password) : text_(password) {}
  ~PasswordCopy() { SecureWipe(text_); }
  // Not copyable, so each object stands for one buffer and one wipe.
  PasswordCopy(const PasswordCopy&) = delete;
  PasswordCopy& operator=(const PasswordCopy&) = delete;
  // An empty password becomes null, which libzip reads as none given. An encrypted entry then
  // fails with Password_required instead of Wrong_password. The pointer is valid only while this
  // object lives.
  const char* Get() const { return text_.empty() ? nullptr : text_.c_str(); }

 private:
  std::string text_;
};

// Splits a stored name into path components; nullopt when it is unsafe. "." and empty
// components are dropped, so "a//./b" is "a/b".
std::optional<std::vector<std::string>> SafeComponents(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // "C:..." drive prefix
  std::vector<std::string> components;
  std::size_t start = 0;
  // For "a/b" the parts are [0,1) and [2,3); start then becomes 4, past the size of 3, and the
  // loop ends. A trailing separator yields one empty part, which is dropped.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    // Only a part that is exactly ".." is refused; "..a" and "a..b" are ordinary names.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") components.emplace_back(part);
    start = end + 1;
  }
  // Names such as "./" leave nothing to create. Extract relies on at least one component when it
  // takes all.back() and all.size() - 1.
  if (components.empty()) return std::nullopt;
  return components;
}

// `encrypted` matters only for the damaged-data codes. Codes not listed become Corrupt, which the
// writer's callers of this function turn into Disk_error, as no existing archive is being read
// there.
ZipError ErrorOfLibzip(int code, bool encrypted) {
  switch (code) {
    case ZIP_ER_OK:
      return ZipError::None;
    case ZIP_ER_NOPASSWD:
      return ZipError::Password_required;
    case ZIP_ER_WRONGPASSWD:
      return ZipError::Wrong_password;
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB:
      // With encryption, undecodable data or a failed checksum almost always means a wrong
      // password that slipped past the short password check.
      return encrypted ? ZipError::Wrong_password : ZipError::Corrupt;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP:
      return ZipError::Unsupported;
    case ZIP_ER_NOENT:
      return ZipError::No_such_entry;
    case ZIP_ER_MEMORY:
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
      return ZipError::Disk_error;
    default:
      return ZipError::Corrupt;
  }
}

// Creates `folder` / `components` as directories, refusing to pass through a link or a
// non-folder that is already there.
bool CreateFoldersInside(const fs::path& folder, std::span<const std::string> components) {
  // `folder` itself is not checked here and must already exist; Extract sees to that before
  // calling.
  fs::path current = folder;
  for (const auto& component : components) {
    current /= component;
    std::error_code ec;
    // symlink_status describes the link itself, where status would follow it, so a link to a
    // folder is refused too. A status that cannot be read has neither accepted type and is refused
    // as well.
    const fs::file_status status = fs::symlink_status(current, ec);
    if (status.type() == fs::file_type::not_found) {
      if (!fs::create_directory(current, ec) && ec) return false;
    } else if (status.type() != fs::file_type::directory) {
      return false;
    }
  }
  return true;
}

// Lets a unique_ptr close the entry on every way out of ReadEntryInto. The result of the close is
// dropped, as read errors have been reported by then.
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

std::string ZipErrorText(ZipError error) {
  switch (error) {
    case ZipError::None:
      return {};
    case ZipError::Cannot_open:
      return "cannot open archive";
    case ZipError::Not_an_archive:
      return "not a ZIP archive";
    case ZipError::Corrupt:
      return "corrupt archive";
    case ZipError::Password_required:
      return "password required";
    case ZipError::Wrong_password:
      return "wrong password";
    case ZipError::Unsafe_name:
      return "unsafe entry name";
    case ZipError::Unsupported:
      return "unsupported compression or encryption";
    case ZipError::No_such_entry:
      return "no such entry";
    case ZipError::Disk_error:
      return "disk error";
  }
  return "corrupt archive";
}

bool IsSafeZipEntryName(std::string_view name) { return SafeComponents(name).has_value(); }

// ----------------------------------------------------------------------------------------
// Reader

struct ZipReader::Impl {
  zip_t* archive = nullptr;
  // Filled once by Open and not changed afterwards, so pointers from Find stay valid as long as
  // the reader. An entry's index equals its position here.
  std::vector<ZipEntry> entries;

  ~Impl() {
    if (archive != nullptr) zip_discard(archive);
  }

  // Opens the entry for reading; on failure `status` says why.
  std::unique_ptr<zip_file_t, ZipFileCloser> OpenEntry(const ZipEntry& entry,
                                                       std::string_view password,
                                                       ZipStatus& status) {
    // An encryption method libzip cannot decode is refused before opening: libzip leaks the
    // entry's source layers when it finds out itself (seen with strong encryption, 0xFFFF).
    zip_stat_t stat;
    // Clears the `valid` mask. A field of `stat` has a meaning only when its bit is set there,
    // which is why the test below looks at the bit first.
    zip_stat_init(&stat);
    if (zip_stat_index(archive, entry.index, 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE &&
        zip_encryption_method_supported(stat.encryption_method, 0) == 0) {
      status = Fail(ZipError::Unsupported);
      return nullptr;
    }
    const PasswordCopy secret(password);
    zip_file_t* file = zip_fopen_index_encrypted(archive, entry.index, 0, secret.Get());
    if (file == nullptr) {
      // The code must be read before the clear below, which resets the archive's error so that
      // this failure does not linger into later calls.
      status = Fail(ErrorOfLibzip(zip_error_code_zip(zip_get_error(archive)), entry.is_encrypted));
      zip_error_clear(archive);
    }
    return std::unique_ptr<zip_file_t, ZipFileCloser>(file);
  }

  // Streams the entry to `sink(data, size)`, which returns false to stop with a disk error.
  template <class Sink>
  ZipStatus ReadEntryInto(const ZipEntry& entry, std::string_view password, Sink&& sink) {
    ZipStatus status;
    auto file = OpenEntry(entry, password, status);
    if (!file) return status;
    // A fixed 64 KB piece keeps memory use the same however large the entry is.
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      // Negative is a failure and zero the end of the entry. libzip compares the checksum when the
      // data ends, so bytes already given to the sink count only once this method returns success.
      const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
      if (n < 0) {
        return Fail(
            ErrorOfLibzip(zip_error_code_zip(zip_file_get_error(file.get())), entry.is_encrypted));
      }
      if (n == 0) break;
      if (!sink(buffer.data(), static_cast<std::size_t>(n))) return Fail(ZipError::Disk_error);
    }
    return {};
  }

  // `written` is set only when a file was put in place; for a folder entry or a failure it stays
  // as it was.
  ZipStatus Extract(const ZipEntry& entry, const fs::path& destination, std::string_view password,
                    fs::path* written) {
    if (entry.is_symlink) return Fail(ZipError::Unsafe_name);
    const auto components = SafeComponents(entry.name);
    if (!components) return Fail(ZipError::Unsafe_name);
    std::error_code ec;
    fs::create_directories(destination, ec);
    // The folder's presence decides, not the error of the call above, so a destination that
    // already exists is accepted.
    if (!fs::is_directory(destination, ec)) return Fail(ZipError::Disk_error);

    const std::span<const std::string> all(*components);
    if (entry.is_directory) {
      return CreateFoldersInside(destination, all) ? ZipStatus{} : Fail(ZipError::Unsafe_name);
    }
    // Only the parents are made here: "a/b/c.txt" creates "a" and "a/b", and a bare "c.txt"
    // creates nothing.
    if (!CreateFoldersInside(destination, all.first(all.size() - 1)))
      return Fail(ZipError::Unsafe_name);
    fs::path target = destination;
    for (const auto& component : all) target /= component;
    // A rename cannot put a file over a folder, so this is caught before any decoding. A link at
    // the target does not matter, since the rename replaces the link and not what it points to.
    if (fs::symlink_status(target, ec).type() == fs::file_type::directory)
      return Fail(ZipError::Disk_error);

    // mkstemp opens with O_EXCL: an existing link at the temporary name is never followed.
    std::string temporary = (target.parent_path() / ("." + all.back() + ".XXXXXX")).string();
    // mkstemp fills in the X's in place, so `temporary` holds the real name for the rename and the
    // unlink. Being in the target's folder keeps both names on one file system, which rename
    // requires.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Fail(ZipError::Disk_error);
    ZipStatus status = ReadEntryInto(entry, password, [fd](const char* data, std::size_t size) {
      while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken; an
        // interrupting signal only means another try.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
      }
      return true;
    });
    // The data is flushed before the rename, so a crash cannot leave the final name on missing
    // data. Testing `status` first keeps the earliest error.
    if (status && ::fsync(fd) != 0) status = Fail(ZipError::Disk_error);
    // Closed even after a failure, so the descriptor does not leak.
    if (::close(fd) != 0 && status) status = Fail(ZipError::Disk_error);
    if (status && ::rename(temporary.c_str(), target.c_str()) != 0)
      status = Fail(ZipError::Disk_error);
    if (!status) {
      ::unlink(temporary.c_str());
      return status;
    }
    if (written != nullptr) *written = target;
    return status;
  }
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipReader::~ZipReader() = default;

std::unique_ptr<ZipReader> ZipReader::Open(const fs::path& path, ZipStatus* status) {
  auto report = [status](ZipError error) {
    if (status != nullptr) *status = Fail(error);
  };
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    switch (code) {
      case ZIP_ER_NOENT:
      case ZIP_ER_OPEN:
      case ZIP_ER_READ:
        report(ZipError::Cannot_open);
        break;
      case ZIP_ER_NOZIP:
        report(ZipError::Not_an_archive);
        break;
      case ZIP_ER_MEMORY:
        report(ZipError::Disk_error);
        break;
      default:
        report(ZipError::Corrupt);
        break;
    }
    return nullptr;
  }
  // From here the Impl owns the handle, so the early return in the loop also releases it.
  auto impl = std::make_unique<Impl>();
  impl->archive = archive;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_NAME) == 0) {
      report(ZipError::Corrupt);
      return nullptr;
    }
    ZipEntry entry;
    entry.index = static_cast<uint64_t>(i);
    entry.name = stat.name;
    // A size the archive does not give is recorded as 0, which looks the same as an empty entry.
    entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    entry.compressed_size = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    entry.is_encrypted =
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    // ZIP marks a folder only by the trailing slash of its name.
    entry.is_directory = !entry.name.empty() && entry.name.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &system,
                                         &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
      // For archives made on Unix the upper 16 bits hold the file mode. Attributes 0xA1FF0000 give
      // 0xA1FF, and masking with S_IFMT leaves 0xA000, which is S_IFLNK. Other systems use these
      // bits differently, hence the system test.
      entry.is_symlink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
    }
    impl->entries.push_back(std::move(entry));
  }
  if (status != nullptr) *status = {};
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<ZipReader>(new ZipReader(std::move(impl)));
}

const std::vector<ZipEntry>& ZipReader::Entries() const { return impl_->entries; }

// Compares the stored name exactly, with case and any trailing slash, one entry after another.
// With duplicate names the first one is found.
const ZipEntry* ZipReader::Find(std::string_view name) const {
  for (const auto& entry : impl_->entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

ZipStatus ZipReader::Extract(const ZipEntry& entry, const fs::path& destination_folder,
                             std::string_view password) {
  // The path comes from the entry's name but the bytes from its index, so the entry has to be one
  // of this reader's own.
  VELMORA_CHECK_OR_RETURN(entry.index < impl_->entries.size(), Fail(ZipError::No_such_entry));
  return impl_->Extract(entry, destination_folder, password, nullptr);
}

ZipStatus ZipReader::ExtractAll(const fs::path& destination_folder, std::string_view password) {
  for (const auto& entry : impl_->entries) {
    if (entry.is_symlink || !IsSafeZipEntryName(entry.name)) return Fail(ZipError::Unsafe_name);
  }
  std::vector<fs::path> written;
  for (const auto& entry : impl_->entries) {
    fs::path path;
    const ZipStatus status = impl_->Extract(entry, destination_folder, password, &path);
    if (!status) {
      // Removal errors are ignored so that the caller gets the first failure. Folders made along
      // the way stay.
      std::error_code ignored;
      for (const auto& file : written) fs::remove(file, ignored);
      return status;
    }
    // Empty for folder entries, which have no file to take back.
    if (!path.empty()) written.push_back(std::move(path));
  }
  return {};
}

std::optional<std::vector<uint8_t>> ZipReader::ReadEntry(std::string_view name,
                                                         std::string_view password,
                                                         ZipStatus* status, uint64_t max_bytes) {
  const ZipEntry* entry = Find(name);
  if (entry == nullptr) {
    if (status != nullptr) *status = Fail(ZipError::No_such_entry);
    return std::nullopt;
  }
  // The reserve below stops at 64 << 20 = 67108864 bytes; a larger entry makes the vector grow as
  // data really arrives.
  std::vector<uint8_t> bytes;
  // The declared size is only a hint: a damaged header must not cause a huge allocation.
  bytes.reserve(static_cast<std::size_t>(std::min<uint64_t>(entry->size, 64u << 20)));
  bool over_cap = false;
  ZipStatus result = impl_->ReadEntryInto(
      *entry, password, [&bytes, &over_cap, max_bytes](const char* data, std::size_t size) {
        // Compares the piece with the room left, which cannot wrap: with a cap of 100 and 70 bytes
        // held, a piece of 40 exceeds 30 and is dropped whole. Adding the sizes instead could
        // overflow near the default cap.
        if (size > max_bytes - std::min<uint64_t>(max_bytes, bytes.size())) {
          over_cap = true;
          return false;
        }
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(data),
                     reinterpret_cast<const uint8_t*>(data) + size);
        return true;
      });
  // Replaces the Disk_error that ReadEntryInto reports whenever a sink stops it.
  if (over_cap) result = Fail(ZipError::Corrupt);
  if (status != nullptr) *status = result;
  if (!result) return std::nullopt;
  return bytes;
}

// ----------------------------------------------------------------------------------------
// Writer

struct ZipWriter::Impl {
  // Null once Close has run, which is how the other methods know the writer is finished.
  zip_t* archive = nullptr;

  ~Impl() {
    if (archive != nullptr) zip_discard(archive);
  }

  // Takes over `source`. After a successful zip_file_add it belongs to the archive; if that call
  // fails it is still ours and is freed here.
  ZipStatus Add(std::string_view name, zip_source_t* source, ZipEncryption encryption,
                std::string_view password) {
    const std::string stored(name);
    const zip_int64_t index =
        zip_file_add(archive, stored.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      const ZipError error = ErrorOfLibzip(zip_error_code_zip(zip_get_error(archive)), false);
      zip_error_clear(archive);
      return Fail(error == ZipError::Corrupt ? ZipError::Disk_error : error);
    }
    if (encryption == ZipEncryption::Aes_256) {
      const PasswordCopy secret(password);
      if (zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                                  secret.Get()) != 0) {
        // Without this the entry would stay queued and Close would write it unencrypted. Its
        // source goes with the archive, so it is not freed here.
        zip_delete(archive, static_cast<zip_uint64_t>(index));
        zip_error_clear(archive);
        return Fail(ZipError::Unsupported);
      }
    }
    return {};
  }
};

ZipWriter::ZipWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipWriter::~ZipWriter() = default;

std::unique_ptr<ZipWriter> ZipWriter::Create(const fs::path& path, ZipStatus* status) {
  int code = 0;
  // ZIP_CREATE accepts a missing path, and ZIP_TRUNCATE ignores what an existing archive holds, so
  // the writer starts with no entries.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    if (status != nullptr) *status = Fail(ZipError::Disk_error);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->archive = archive;
  if (status != nullptr) *status = {};
  return std::unique_ptr<ZipWriter>(new ZipWriter(std::move(impl)));
}

ZipStatus ZipWriter::AddBytes(std::string_view name, std::span<const uint8_t> bytes,
                              ZipEncryption encryption, std::string_view password) {
  VELMORA_CHECK_OR_RETURN(impl_->archive != nullptr, Fail(ZipError::Disk_error));  // closed
  VELMORA_CHECK_OR_RETURN(encryption == ZipEncryption::None || !password.empty(),
                          Fail(ZipError::Password_required));
  // A trailing slash would make a folder entry, which has no bytes. The name check runs first and
  // refuses an empty name, on which back() would be undefined.
  if (!IsSafeZipEntryName(name) || name.back() == '/') return Fail(ZipError::Unsafe_name);
  // libzip frees the copy once the archive is written or discarded.
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  // The buffer comes from malloc because libzip releases it with free. At least one byte is asked
  // for, since malloc(0) may return null and would look like a failure.
  if (copy == nullptr) return Fail(ZipError::Disk_error);
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  zip_source_t* source = zip_source_buffer(impl_->archive, copy, bytes.size(), 1);
  if (source == nullptr) {
    // libzip takes the buffer only when it returns a source, so here it is still ours to free.
    std::free(copy);
    return Fail(ZipError::Disk_error);
  }
  return impl_->Add(name, source, encryption, password);
}

ZipStatus ZipWriter::AddFile(std::string_view name, const fs::path& source_path,
                             ZipEncryption encryption, std::string_view password) {
  VELMORA_CHECK_OR_RETURN(impl_->archive != nullptr, Fail(ZipError::Disk_error));  // closed
  VELMORA_CHECK_OR_RETURN(encryption == ZipEncryption::None || !password.empty(),
                          Fail(ZipError::Password_required));
  if (!IsSafeZipEntryName(name) || name.back() == '/') return Fail(ZipError::Unsafe_name);
  std::error_code ec;
  if (!fs::is_regular_file(source_path, ec)) return Fail(ZipError::Cannot_open);
  // Offset 0 and length -1 mean the whole file. Only the path is kept for now, so the file must
  // stay in place until Close.
  zip_source_t* source = zip_source_file(impl_->archive, source_path.c_str(), 0, -1);
  if (source == nullptr) return Fail(ZipError::Cannot_open);
  return impl_->Add(name, source, encryption, password);
}

ZipStatus ZipWriter::Close() {
  VELMORA_CHECK_OR_RETURN(impl_->archive != nullptr, Fail(ZipError::Disk_error));  // closed twice
  zip_t* archive = impl_->archive;
  // Cleared before the attempt, so the destructor does not release the handle a second time
  // whatever the outcome.
  impl_->archive = nullptr;
  if (zip_close(archive) != 0) {
    // zip_close frees the handle only on success. After a failure the code is read first, because
    // it lives in the archive that the discard destroys.
    const int code = zip_error_code_zip(zip_get_error(archive));
    zip_discard(archive);
    const ZipError error = ErrorOfLibzip(code, false);
    return Fail(error == ZipError::Corrupt ? ZipError::Disk_error : error);
  }
  return {};
}

}  // namespace velmora::engine::platform
