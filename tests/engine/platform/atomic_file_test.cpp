/*
 * Exercises replacing a file in one step, reading a file whole and clearing temporaries that
 * earlier writers left behind. Each test works in its own TestFolder, so leftovers cannot leak
 * from one to the next. Where temporaries matter, the folder's listing is compared as well as the
 * content, which makes a forgotten one fail the test.
 */
#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/engine/platform/test_folder.h"

namespace velmora::engine::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TestFolder;
using testing::WriteText;

// The span borrows the string's memory. With a literal argument that string is a temporary that
// lives until the end of the full expression, so pass the result straight into a call and never
// store it.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Directory iteration has no defined order, so the names are sorted before they are compared with
// a fixed list.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporary) {
  TestFolder folder;
  const auto target = folder / "file.bin";
  ASSERT_TRUE(WriteFileAtomically(target, Bytes("first")));
  ASSERT_TRUE(WriteFileAtomically(target, Bytes("second, longer")));
  EXPECT_EQ(ReadText(target), "second, longer");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"file.bin"});

  const auto bytes = ReadWholeFile(target);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "second, longer");
}

TEST(AtomicFile, FailedReplaceKeepsTarget) {
  TestFolder folder;
  const auto target = folder / "taken";
  fs::create_directory(target);  // rename over a folder fails
  WriteText(target / "inside", "keep");
  const auto result = WriteFileAtomically(target, Bytes("new"));
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("cannot replace"), std::string::npos) << result.error;
  EXPECT_EQ(ReadText(target / "inside"), "keep");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"taken"});  // temporary removed

  // A missing parent folder is not created; the write fails.
  EXPECT_FALSE(WriteFileAtomically(folder / "missing/file", Bytes("x")));
}

TEST(AtomicFile, ReadReportsWhyItFailed) {
  TestFolder folder;
  int error = 0;
  EXPECT_FALSE(ReadWholeFile(folder / "missing", &error).has_value());
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(ReadWholeFile(folder.Path(), &error).has_value());
  EXPECT_EQ(error, EISDIR);
  WriteText(folder / "empty", "");
  const auto empty = ReadWholeFile(folder / "empty", &error);
  // An empty file is a success with no bytes, which callers must be able to tell from a failed
  // read.
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(AtomicFile, StaleTemporariesOfDeadWritersAreRemoved) {
  TestFolder folder;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit leaves the child at once, without running exit handlers or flushing output buffers it
  // shares by copy with the test program.
  if (child == 0) _exit(0);
  // Until it is waited for, an exited child stays as a zombie and its id still counts as existing.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // its id now names no process
  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(getpid());
  for (const std::string& name :
       std::vector<std::string>{"file.bin", "file.bin.tmp-" + dead + "-0",
                                "file.bin.tmp-" + dead + "-7", "file.bin.tmp-" + alive + "-0",
                                "file.bin.tmp-garbage", "other.bin.tmp-" + dead + "-0"}) {
    WriteText(folder / name, "x");
  }
  // Just the two names with this target and the dead id go. A living process's temporary, a suffix
  // without an id and another target's temporary all stay.
  EXPECT_EQ(RemoveStaleTemporaries(folder / "file.bin"), 2);
  EXPECT_EQ(Names(folder.Path()),
            (std::vector<std::string>{"file.bin", "file.bin.tmp-" + alive + "-0",
                                      "file.bin.tmp-garbage", "other.bin.tmp-" + dead + "-0"}));
}

}  // namespace
}  // namespace velmora::engine::platform
