/*
 * Writes, reads and extracts real archives in a temporary folder and checks both the contents and
 * the exact errors. Ordinary archives come from ZipWriter; names it refuses and particular
 * encryption methods are built straight with libzip, and damaged files are made by editing the
 * bytes of a good one. ZipReader then opens the result, and failures are judged by the ZipStatus
 * as well as by a listing of the output tree, because a refused extraction must leave nothing
 * behind. Cases that need traditional encryption depend on the local libzip and skip or shrink
 * without it.
 */
#include "engine/platform/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/platform/test_folder.h"

namespace velmora::engine::platform {
namespace {

using testing::ReadText;
using testing::TestFolder;
using testing::WriteText;
namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Every path under `folder`, relative, so a test sees stray temporary files too.
std::set<std::string> ListTree(const fs::path& folder) {
  // A set sorts the names, so callers can compare with a brace list whatever order the directory
  // is walked in.
  std::set<std::string> names;
  // With an error_code the iterator does not throw on a missing folder: it sets `ec`, the loop
  // body never runs and the set is empty. Tests rely on this when an extraction was refused before
  // its output folder existed.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Directories are listed as well as files. fs::relative resolves symlinks first, so a link
    // would appear under its target's path rather than its own.
    names.insert(fs::relative(it->path(), folder).string());
  }
  return names;
}

// One entry for WriteRawArchive. Tests fill it by position, so the member order matters: {"link",
// "../../outside", 0, true} is a name, its data, no encryption and the symlink flag.
struct RawEntry {
  std::string name;
  // For a symlink entry this holds the link's target, which is how Unix archives store links.
  std::string data;
  zip_uint16_t encryption = ZIP_EM_NONE;
  bool symlink = false;
};

// Builds an archive straight with libzip, for names and methods the writer refuses to make.
bool WriteRawArchive(const fs::path& path, const std::vector<RawEntry>& entries,
                     const char* password) {
  int code = 0;
  // ZIP_TRUNCATE ignores what an existing file holds, so a loop can reuse one path without
  // gathering entries from earlier rounds.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) return false;
  for (const auto& entry : entries) {
    // The final 0 leaves the buffer with the caller, and libzip reads it only in zip_close. The
    // strings in `entries` must therefore stay alive and unchanged until then; a temporary copy
    // made in this loop would dangle.
    zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // A successful zip_file_add hands the source to the archive. Only after a failure does it
      // still belong to this function and need freeing.
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
    // Unencrypted entries skip this call, which is why callers without encrypted entries can pass
    // a null password.
    if (entry.encryption != ZIP_EM_NONE &&
        zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), entry.encryption,
                                password) != 0) {
      // The archive owns the source by now, so discarding the archive is enough; freeing the
      // source as well would free it twice.
      zip_discard(archive);
      return false;
    }
    if (entry.symlink) {
      // Unix archives keep the file mode in the upper 16 bits of the external attributes. S_IFLNK
      // | 0777 is 0xA1FF, so the stored value is 0xA1FF0000.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
  }
  // libzip compresses, encrypts and writes the file here, so errors from those steps show up in
  // this result and not in the loop above.
  return zip_close(archive) == 0;
}

TEST(ZipArchive, AesRoundTrip) {
  TestFolder folder;
  const fs::path archive = folder / "element.zip";
  const std::string bundle(200000, 'b');
  {
    ZipStatus status;
    auto writer = ZipWriter::Create(archive, &status);
    ASSERT_TRUE(writer) << status.text;
    ASSERT_TRUE(writer->AddBytes("axel.bundle", Bytes(bundle), ZipEncryption::Aes_256, "pa55"));
    ASSERT_TRUE(writer->AddBytes("extra/readme.txt", Bytes("plain"), ZipEncryption::None));
    EXPECT_FALSE(fs::exists(archive));  // nothing on disk before Close()
    ASSERT_TRUE(writer->Close());
  }
  // The payload is 200000 equal letters, so any unencrypted stored copy would contain 64 of them
  // in a row.
  const std::string raw = ReadText(archive);
  EXPECT_EQ(raw.find(std::string(64, 'b')),
            std::string::npos);  // neither stored nor plainly compressed

  ZipStatus status;
  auto reader = ZipReader::Open(archive, &status);
  ASSERT_TRUE(reader) << status.text;
  ASSERT_EQ(reader->Entries().size(), 2u);
  const ZipEntry* entry = reader->Find("axel.bundle");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->size, bundle.size());
  // Encryption is recorded per entry: one archive holds both an encrypted and a plain one.
  EXPECT_TRUE(entry->is_encrypted);
  EXPECT_FALSE(reader->Find("extra/readme.txt")->is_encrypted);

  const auto bytes = reader->ReadEntry("axel.bundle", "pa55", &status);
  ASSERT_TRUE(bytes.has_value()) << status.text;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), bundle);

  const fs::path out = folder / "out";
  // The password is given for the whole archive, and the unencrypted entry must extract in spite
  // of it.
  ASSERT_TRUE(reader->ExtractAll(out, "pa55"));
  EXPECT_EQ(ListTree(out), (std::set<std::string>{"axel.bundle", "extra", "extra/readme.txt"}));
  EXPECT_EQ(ReadText(out / "axel.bundle"), bundle);
  EXPECT_EQ(ReadText(out / "extra/readme.txt"), "plain");
  // The mask keeps only the read bit for others, so modes 0600 and 0640 pass while 0644 fails.
  EXPECT_EQ(fs::status(out / "axel.bundle").permissions() & fs::perms::others_read,
            fs::perms::none);

  // An archive closed without entries leaves no file behind, not even the old one.
  auto empty = ZipWriter::Create(archive);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Close());
  EXPECT_FALSE(fs::exists(archive));

  // Extracting again replaces the files in place.
  WriteText(out / "axel.bundle", "stale");
  // The archive's path was deleted just above, yet the reader opened earlier must still serve its
  // entries.
  ASSERT_TRUE(reader->Extract(*entry, out, "pa55"));
  EXPECT_EQ(ReadText(out / "axel.bundle"), bundle);
}

// Makes an archive with one entry encrypted the traditional way; false (with a reason)
// when neither libzip nor the zip tool here can write one.
bool MakeTraditionalArchive(const fs::path& archive, const fs::path& scratch, std::string* reason) {
  // The second argument asks whether this libzip can encrypt with the method, not merely decrypt
  // it.
  if (zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1)) {
    return WriteRawArchive(archive, {{"old.bundle", "traditional bytes", ZIP_EM_TRAD_PKWARE}},
                           "pa55");
  }
  // This is the one failure that fills `reason`. The caller skips the test when it is set and
  // fails the test when it is empty, so a new failure path has to choose between the two.
  if (std::system("command -v zip >/dev/null 2>&1") != 0) {
    *reason = "this libzip cannot write traditional encryption and no zip tool is installed";
    return false;
  }
  WriteText(scratch / "old.bundle", "traditional bytes");
  // Changing folder first makes the tool store the entry as plain "old.bundle", without the
  // scratch path. The archive path is resolved after the cd, so it has to be absolute.
  const std::string command =
      "cd '" + scratch.string() + "' && zip -q -P pa55 '" + archive.string() + "' old.bundle";
  return std::system(command.c_str()) == 0;
}

// A reader that must not take more than it expects stops inflating at its cap,
// whatever the entry's header says.
TEST(ZipArchive, ReadingStopsAtTheCap) {
  TestFolder folder;
  const fs::path archive = folder / "element.zip";
  const std::string bundle(300000, 'c');
  {
    auto writer = ZipWriter::Create(archive);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->AddBytes("lutz.bundle", Bytes(bundle), ZipEncryption::Aes_256, "pa55"));
    ASSERT_TRUE(writer->Close());
  }
  auto reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader);
  ZipStatus status;
  // The cap of 100000 is below the entry's 300000 bytes. The result must be an error and no value,
  // not the first 100000 bytes.
  EXPECT_FALSE(reader->ReadEntry("lutz.bundle", "pa55", &status, 100000).has_value());
  EXPECT_EQ(status.error, ZipError::Corrupt);
  // The cap is inclusive: an entry of exactly 300000 bytes passes a cap of 300000.
  const auto exact = reader->ReadEntry("lutz.bundle", "pa55", &status, bundle.size());
  ASSERT_TRUE(exact.has_value()) << status.text;
  EXPECT_EQ(exact->size(), bundle.size());
}

TEST(ZipArchive, ReadsTraditionalEncryption) {
  TestFolder folder;
  const fs::path archive = folder / "old.zip";
  // MakeTraditionalArchive may write its input file here and does not create the folder itself.
  fs::create_directories(folder / "scratch");
  std::string reason;
  if (!MakeTraditionalArchive(archive, folder / "scratch", &reason)) {
    if (!reason.empty()) GTEST_SKIP() << reason;
    FAIL() << "could not build the archive";
  }
  auto reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->Find("old.bundle") != nullptr);
  EXPECT_TRUE(reader->Find("old.bundle")->is_encrypted);
  ZipStatus status;
  const auto bytes = reader->ReadEntry("old.bundle", "pa55", &status);
  ASSERT_TRUE(bytes.has_value()) << status.text;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "traditional bytes");
}

TEST(ZipArchive, WrongOrMissingPasswordLeavesNoFile) {
  TestFolder folder;
  const fs::path archive = folder / "locked.zip";
  // Without traditional encryption the test still runs, on the AES entry alone.
  const bool traditional = zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1) != 0;
  std::vector<RawEntry> entries = {{"aes.bin", std::string(5000, 'a'), ZIP_EM_AES_256}};
  if (traditional) entries.push_back({"trad.bin", std::string(5000, 't'), ZIP_EM_TRAD_PKWARE});
  ASSERT_TRUE(WriteRawArchive(archive, entries, "right"));
  auto reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader);

  // An empty password must be told apart from a wrong one. "Right" and "right " differ from the
  // real password only in case or a trailing space, so folding or trimming would show up as an
  // unexpected success.
  struct Case {
    const char* password;
    ZipError error;
  };
  // Several wrong passwords: the traditional method's one-byte check lets about one in 256
  // through, and then the checksum has to catch it.
  const Case cases[] = {
      {"", ZipError::Password_required},   {"wrong", ZipError::Wrong_password},
      {"Right", ZipError::Wrong_password}, {"right ", ZipError::Wrong_password},
      {"x", ZipError::Wrong_password},     {"0123456789", ZipError::Wrong_password}};
  const fs::path out = folder / "out";
  // One reader serves all the attempts, so a failed one must not spoil the next.
  for (const auto& entry : reader->Entries()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(entry.name + " / '" + c.password + "'");
      const ZipStatus status = reader->Extract(entry, out, c.password);
      EXPECT_EQ(status.error, c.error);
      EXPECT_EQ(status.text, ZipErrorText(c.error));
      EXPECT_TRUE(ListTree(out).empty());
      // Extract goes to disk and ReadEntry to memory; both must report the same error for the same
      // password.
      ZipStatus read_status;
      EXPECT_FALSE(reader->ReadEntry(entry.name, c.password, &read_status).has_value());
      EXPECT_EQ(read_status.error, c.error);
    }
  }
  // The literal pins the wording itself, while the loop's comparison with ZipErrorText would
  // accept any wording.
  EXPECT_EQ(reader->ExtractAll(out, "wrong").text, "wrong password");
  EXPECT_TRUE(ListTree(out).empty());
  EXPECT_TRUE(reader->ExtractAll(out, "right"));
}

// About one wrong password in 256 passes the traditional method's header check; the
// entry's checksum must then report it as a wrong password, and no file may stay.
TEST(ZipArchive, TraditionalWrongPasswordPastHeaderCheck) {
  if (!zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1)) {
    GTEST_SKIP() << "this libzip cannot write traditional encryption";
  }
  TestFolder folder;
  const fs::path archive = folder / "trad.zip";
  ASSERT_TRUE(WriteRawArchive(archive, {{"trad.bin", std::string(5000, 't'), ZIP_EM_TRAD_PKWARE}},
                              "right"));
  std::string slipping;
  {
    int code = 0;
    zip_t* raw = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(raw, nullptr);
    // Each guess has about one chance in 256, so a hit is expected after a few hundred tries, and
    // 20000 misses in a row are practically impossible.
    for (int i = 0; i < 20000 && slipping.empty(); ++i) {
      const std::string candidate = "guess" + std::to_string(i);
      // Opening the entry already runs the header check, before any data is read. A non-null
      // handle for a wrong password is therefore the case wanted here.
      if (zip_file_t* file = zip_fopen_index_encrypted(raw, 0, 0, candidate.c_str())) {
        slipping = candidate;
        zip_fclose(file);
      }
    }
    zip_discard(raw);
  }
  // An empty password would give Password_required below and never reach the checksum.
  ASSERT_FALSE(slipping.empty());
  auto reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader);
  const fs::path out = folder / "out";
  EXPECT_EQ(reader->Extract(reader->Entries()[0], out, slipping).error, ZipError::Wrong_password);
  EXPECT_TRUE(ListTree(out).empty());
  EXPECT_TRUE(reader->Extract(reader->Entries()[0], out, "right"));
}

TEST(ZipArchive, EntryNameSafety) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Only a whole component equal to ".." is refused, so "a..b" and "..a" pass. "a/.." is refused
  // although it would stay inside, and "" and "./" because they name no file. Backslashes count as
  // separators and "C:" as a drive, even on systems where both are ordinary characters.
  const Case cases[] = {
      {"a.bin", true},    {"dir/a.bin", true},     {"dir/", true},       {"./a", true},
      {"a..b", true},     {"..a", true},           {"", false},          {"/abs", false},
      {"..", false},      {"../evil", false},      {"a/../../b", false}, {"a/..", false},
      {"..\\win", false}, {"a\\..\\..\\b", false}, {"\\abs", false},     {"C:evil", false},
      {"./", false}};
  for (const Case& c : cases) EXPECT_EQ(IsSafeZipEntryName(c.name), c.safe) << c.name;
}

TEST(ZipArchive, RefusesEntriesLeavingTheDestination) {
  TestFolder folder;
  // Two levels deep, so that "../evil" and "a/../../b" would land in "dest", where the listing of
  // the whole test folder sees them.
  const fs::path out = folder / "dest" / "out";
  fs::create_directories(out);
  const std::vector<RawEntry> hostile = {{"../evil", "x"},
                                         {"/abs", "x"},
                                         {"a/../../b", "x"},
                                         {"..\\evil2", "x"},
                                         {"link", "../../outside", 0, true}};
  for (const RawEntry& bad : hostile) {
    SCOPED_TRACE(bad.name);
    const fs::path archive = folder / "hostile.zip";
    // The good entry comes first, so an extraction that checked names as it went would already
    // have written it.
    ASSERT_TRUE(WriteRawArchive(archive, {{"good.txt", "fine"}, bad}, nullptr));
    auto reader = ZipReader::Open(archive);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->Entries().size(), 2u);
    EXPECT_EQ(reader->ExtractAll(out).error, ZipError::Unsafe_name);
    // Index 1 is the bad entry, as Entries() keeps the archive's order.
    EXPECT_EQ(reader->Extract(reader->Entries()[1], out).error, ZipError::Unsafe_name);
    EXPECT_TRUE(ListTree(out).empty());  // refused as a whole, even the good entry
    EXPECT_EQ(ListTree(folder.Path()), (std::set<std::string>{"dest", "dest/out", "hostile.zip"}));
    // The writer will not make such names either.
    auto writer = ZipWriter::Create(folder / "made.zip");
    // This writer is dropped without Close(). A leftover made.zip would break the folder listing
    // in the next round.
    ASSERT_TRUE(writer);
    // The name "link" is harmless; only the entry's type makes it unsafe, and AddBytes is given no
    // type.
    if (!bad.symlink) {
      EXPECT_EQ(writer->AddBytes(bad.name, Bytes("x")).error, ZipError::Unsafe_name);
    }
  }

  // A link already inside the destination must not carry an entry out of it.
  const fs::path outside = folder / "outside";
  fs::create_directories(outside);
  // "sub/x.txt" passes a check of the name alone. Only the link on disk would carry it to
  // outside/x.txt.
  fs::create_directory_symlink(outside, out / "sub");
  const fs::path archive = folder / "through_link.zip";
  ASSERT_TRUE(WriteRawArchive(archive, {{"first.txt", "1"}, {"sub/x.txt", "x"}}, nullptr));
  auto reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->ExtractAll(out).error, ZipError::Unsafe_name);
  EXPECT_TRUE(ListTree(outside).empty());
  EXPECT_FALSE(fs::exists(out / "first.txt"));  // removed again after the refusal
}

TEST(ZipArchive, DamagedArchivesFailCleanly) {
  TestFolder folder;
  const fs::path good = folder / "good.zip";
  std::string payload;
  // Varied digits ("0,7919,5831,...") keep the compressed data long enough for the damage done
  // below to fall inside it.
  for (int i = 0; i < 20000; ++i) payload += std::to_string(i * 7919 % 10007) + ",";
  {
    auto writer = ZipWriter::Create(good);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->AddBytes("plain.bin", Bytes(payload)));
    ASSERT_TRUE(writer->AddBytes("secret.bin", Bytes(payload), ZipEncryption::Aes_256, "pw"));
    ASSERT_TRUE(writer->Close());
  }
  const std::string bytes = ReadText(good);

  ZipStatus status;
  EXPECT_FALSE(ZipReader::Open(folder / "missing.zip", &status));
  EXPECT_EQ(status.error, ZipError::Cannot_open);

  WriteText(folder / "junk.zip", std::string(3000, 'j'));
  EXPECT_FALSE(ZipReader::Open(folder / "junk.zip", &status));
  EXPECT_EQ(status.error, ZipError::Not_an_archive);

  // The first two cuts lose the end record that a reader looks for at the end of the file, 30
  // bytes hold no more than the fixed part of the first local header, and 0 is an empty file. Only
  // the presence of an error and its text is checked, not which error.
  for (const std::size_t keep :
       {bytes.size() / 2, bytes.size() - 10, std::size_t{30}, std::size_t{0}}) {
    SCOPED_TRACE(keep);
    WriteText(folder / "cut.zip", bytes.substr(0, keep));
    EXPECT_FALSE(ZipReader::Open(folder / "cut.zip", &status));
    EXPECT_FALSE(status.Ok());
    EXPECT_FALSE(status.text.empty());
  }

  // Damage inside the compressed data: the directory is intact, the entry is not.
  std::string flipped = bytes;
  // plain.bin is the first entry and its local header takes 30 bytes plus a 9-letter name and any
  // extra field, so bytes 200 to 259 are its data. XOR with a non-zero mask changes every one of
  // them.
  for (std::size_t i = 200; i < 260; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  WriteText(folder / "flipped.zip", flipped);
  auto reader = ZipReader::Open(folder / "flipped.zip", &status);
  ASSERT_TRUE(reader) << status.text;
  const fs::path out = folder / "out";
  const ZipStatus extract = reader->Extract(*reader->Find("plain.bin"), out);
  EXPECT_EQ(extract.error, ZipError::Corrupt);
  EXPECT_TRUE(ListTree(out).empty());
  EXPECT_FALSE(reader->ReadEntry("plain.bin", {}, &status).has_value());
  EXPECT_EQ(status.error, ZipError::Corrupt);
  // `status` still holds Corrupt from the call before, so the next check also proves that it is
  // overwritten.
  EXPECT_FALSE(reader->ReadEntry("nope.bin", {}, &status).has_value());
  EXPECT_EQ(status.error, ZipError::No_such_entry);
}

// An entry flagged with strong encryption (method 0xFFFF, which libzip cannot decode) is
// unsupported with or without a password, and nothing is written or leaked (libzip leaks
// when it is left to find this out; the sanitizer pass sees that).
TEST(ZipArchive, StrongEncryptionIsUnsupported) {
  TestFolder folder;
  const fs::path path = folder / "strong.zip";
  ASSERT_TRUE(WriteRawArchive(path, {{"strong.txt", "text"}}, nullptr));
  std::string bytes = ReadText(path);
  // This is the signature of a central directory header, where libzip takes an entry's flags from
  // when it lists the archive.
  const std::size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  // Offset 8 follows the 4-byte signature and two 2-byte version fields. 0x41 sets bits 0 and 6.
  bytes[central + 8] = 0x41;  // general purpose flags: encrypted, strong encryption
  WriteText(path, bytes);

  ZipStatus status;
  auto reader = ZipReader::Open(path, &status);
  ASSERT_TRUE(reader) << status.text;
  // An empty password would normally give Password_required, so the unsupported method has to be
  // noticed before the password is looked at.
  for (const std::string_view password : {std::string_view("pw"), std::string_view()}) {
    SCOPED_TRACE(password);
    EXPECT_FALSE(reader->ReadEntry("strong.txt", password, &status).has_value());
    EXPECT_EQ(status.error, ZipError::Unsupported);
    EXPECT_EQ(reader->ExtractAll(folder / "out", password).error, ZipError::Unsupported);
    EXPECT_TRUE(ListTree(folder / "out").empty());
  }
}

}  // namespace
}  // namespace velmora::engine::platform
