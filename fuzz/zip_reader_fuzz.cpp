// A content archive as downloaded: plain, PKWARE- or AES-encrypted entries. The reader
// opens it from a file, so each input is written to one first (on /dev/shm where there
// is one). Every entry is read with the archive password the seeds were made with, with
// a wrong one and with none, and the whole archive is extracted to a scratch folder.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/platform/zip_archive.h"
#include "fuzz/fuzz_input.h"

namespace platform = ::velmora::engine::platform;
namespace fs = std::filesystem;

namespace {

// The password of the archives in fuzz/corpus/zip_reader (fuzz/make_seeds.sh).
constexpr std::string_view kPassword = "velmora-fuzz-password";

// A folder of this process for the archive and what is extracted, removed at exit.
struct Scratch {
  Scratch() {
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("velmora-fuzz-zip-" + std::to_string(::getpid()));
    fs::create_directories(folder, ec);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  fs::path folder;
};

void CheckStatus(const platform::ZipStatus& status) {
  if (status.Ok() != status.text.empty())
    velmora::fuzz::Fail("a zip status text disagrees with its error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch_folder;
  const fs::path& scratch = scratch_folder.folder;
  const fs::path archive = scratch / "input.zip";
  const fs::path extracted = scratch / "out";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::ZipStatus status;
  std::unique_ptr<platform::ZipReader> reader = platform::ZipReader::Open(archive, &status);
  CheckStatus(status);
  if (!reader) {
    if (status.Ok()) velmora::fuzz::Fail("no reader and no error");
    return 0;
  }
  for (const platform::ZipEntry& entry : reader->Entries()) {
    platform::IsSafeZipEntryName(entry.name);
    for (std::string_view password : {kPassword, std::string_view("wrong"), std::string_view()}) {
      platform::ZipStatus read_status;
      const auto bytes = reader->ReadEntry(entry.name, password, &read_status);
      CheckStatus(read_status);
      if (bytes.has_value() != read_status.Ok())
        velmora::fuzz::Fail("entry bytes disagree with the status");
    }
  }
  CheckStatus(reader->ExtractAll(extracted, kPassword));
  std::error_code ec;
  for (const fs::directory_entry& item : fs::directory_iterator(scratch, ec)) {
    if (item.path() != archive && item.path() != extracted)
      velmora::fuzz::Fail("extraction wrote outside its destination");
  }
  fs::remove_all(extracted, ec);
  return 0;
}
