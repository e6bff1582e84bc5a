/*
 * Checks that a store of typed values survives reopening, damage, failed writes and a killed
 * process. Setters change values in memory and mark the store dirty, Flush writes them to the
 * file, and constructing another store on the same path loads them, with Load_state telling how
 * that went. Most tests therefore write in one store and verify through a fresh one. A damaged
 * file is moved aside and the store starts empty, whereas an unreadable path is left alone and
 * Flush fails. The last test forks a writer and kills it at random moments to show that a flush
 * replaces the file as a whole.
 */
#include "engine/platform/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "engine/core/diagnostics.h"
#include "tests/engine/platform/test_folder.h"

namespace velmora::engine::platform {
namespace {

using testing::ReadText;
using testing::TestFolder;
using testing::WriteText;

TEST(KeyValueStore, ValuesSurviveReopenExactly) {
  TestFolder folder;
  const auto file = folder / "settings.kv";
  // Entries are lines with a space between key and value, so a key with spaces and a newline has
  // to be escaped. The literal %20 must come back as typed and not as a space.
  const std::string awkward_key = "key with spaces %20 \n and ünïcødé";
  // The NUL is appended as a separate char because a std::string built from a literal stops at the
  // first NUL, which would drop the tail.
  const std::string awkward_text = std::string("line one\nline two\t% \x01 ") + '\0' + "end ✓";
  {
    KeyValueStore store(file);
    EXPECT_EQ(store.Load_state(), KeyValueLoadState::No_file);
    store.SetInt("min", std::numeric_limits<int32_t>::min());
    store.SetInt("max", std::numeric_limits<int32_t>::max());
    store.SetFloat("negative_zero", -0.0f);
    store.SetFloat("infinity", std::numeric_limits<float>::infinity());
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    store.SetString("empty", "");
    store.SetString(awkward_key, awkward_text);
    ASSERT_TRUE(store.Flush()) << store.Last_error();
  }
  KeyValueStore store(file);
  ASSERT_EQ(store.Load_state(), KeyValueLoadState::Loaded);
  EXPECT_EQ(store.Size(), 8u);
  EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
  // -0.0f == 0.0f is true, so only the sign bit shows that the sign was kept. The default of 1.0f
  // has a clear sign bit and cannot pass by accident.
  EXPECT_TRUE(std::signbit(store.GetFloat("negative_zero", 1.0f)));
  EXPECT_EQ(store.GetFloat("infinity"), std::numeric_limits<float>::infinity());
  // NaN is unequal to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
  EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(store.Has_key("empty"));
  // A stored empty string is a value: the default is returned only when the key is absent or has
  // another type.
  EXPECT_EQ(store.GetString("empty", "default"), "");
  EXPECT_EQ(store.GetString(awkward_key), awkward_text);
}

TEST(KeyValueStore, GetterOfAnotherTypeReturnsDefault) {
  TestFolder folder;
  KeyValueStore store(folder / "settings.kv");
  store.SetInt("volume", 7);
  // No conversion takes place: the int 7 is not turned into 7.0f or "7".
  EXPECT_EQ(store.GetFloat("volume", -1.5f), -1.5f);
  EXPECT_EQ(store.GetString("volume", "none"), "none");
  EXPECT_EQ(store.GetInt("volume", 0), 7);
  EXPECT_EQ(store.GetInt("missing", 42), 42);

  // Setting another type replaces both value and type.
  store.SetString("volume", "loud");
  EXPECT_EQ(store.GetInt("volume", -1), -1);
  EXPECT_EQ(store.GetString("volume"), "loud");
  store.SetFloat("volume", 0.25f);
  EXPECT_EQ(store.GetString("volume", "x"), "x");
  EXPECT_EQ(store.GetFloat("volume"), 0.25f);
}

TEST(KeyValueStore, DeletesArePersisted) {
  TestFolder folder;
  const auto file = folder / "settings.kv";
  {
    KeyValueStore store(file);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("c", "three");
    // Flushed before the delete, so that the second flush has to take "b" out of a file that
    // already holds it.
    ASSERT_TRUE(store.Flush());
    store.DeleteKey("b");
    store.DeleteKey("never_there");
    ASSERT_TRUE(store.Flush());
  }
  {
    KeyValueStore store(file);
    EXPECT_TRUE(store.Has_key("a"));
    EXPECT_FALSE(store.Has_key("b"));
    EXPECT_TRUE(store.Has_key("c"));
    store.DeleteAll();
    ASSERT_TRUE(store.Flush());
  }
  KeyValueStore store(file);
  // An emptied store still leaves a valid file behind, hence Loaded with size 0 and not No_file.
  EXPECT_EQ(store.Load_state(), KeyValueLoadState::Loaded);
  EXPECT_EQ(store.Size(), 0u);
}

TEST(KeyValueStore, FlushWithoutChangeDoesNoWrite) {
  TestFolder folder;
  const auto file = folder / "settings.kv";
  KeyValueStore store(file);
  store.SetInt("a", 1);
  store.SetFloat("f", 0.5f);
  ASSERT_TRUE(store.Flush());
  // If Flush touched the disk now, the removed file would come back.
  std::filesystem::remove(file);
  store.SetInt("a", 1);       // same value
  store.SetFloat("f", 0.5f);  // same value
  store.DeleteKey("absent");
  // Setting an equal value or deleting an absent key must not mark the store dirty, since that
  // would cost a disk write at the next Flush.
  EXPECT_FALSE(store.Dirty());
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(std::filesystem::exists(file));

  store.SetInt("a", 2);
  EXPECT_TRUE(store.Dirty());
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(KeyValueStore, FailedFlushKeepsValuesAndRetries) {
  TestFolder folder;
  const auto sub = folder / "later";
  KeyValueStore store(sub / "settings.kv");
  store.SetString("name", "value");
  // Flush does not create missing parent folders. The store stays dirty after the failure, so the
  // same call succeeds once the folder is there, without setting the value again.
  EXPECT_FALSE(store.Flush());  // the folder does not exist yet
  EXPECT_FALSE(store.Last_error().empty());
  EXPECT_TRUE(store.Dirty());
  std::filesystem::create_directory(sub);
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(KeyValueStore(sub / "settings.kv").GetString("name"), "value");
}

TEST(KeyValueStore, DamagedFilesLoadEmptyAndAreKeptAside) {
  TestFolder folder;
  const auto file = folder / "settings.kv";
  {
    KeyValueStore store(file);
    for (int i = 0; i < 5; ++i) store.SetInt("key" + std::to_string(i), i);
    store.SetString("text", "hello world");
    ASSERT_TRUE(store.Flush());
  }
  const std::string good = ReadText(file);

  std::vector<std::pair<std::string, std::string>> damages = {
      {"empty file", ""},
      {"garbage", "\x89PNG not a settings file at all"},
      {"other version", "velmora-kv 2" + good.substr(good.find('\n'))},
      {"changed value",
       [&] {
         std::string s = good;
         // Offset 5 is the value after "key3 ", so the entry now reads key3 4. That is still well
         // formed, and only a check over the content can reject it.
         s[s.find("key3 3") + 5] = '4';
         return s;
       }()},
      {"trailing bytes", good + "i extra 1\n"},
  };
  // Every truncation, from one byte short down to a single byte.
  for (std::size_t length = 1; length < good.size(); ++length) {
    damages.emplace_back("truncated to " + std::to_string(length), good.substr(0, length));
  }

  for (const auto& [name, bytes] : damages) {
    SCOPED_TRACE(name);
    WriteText(file, bytes);
    // Must be created before the store, because the warning is raised while the constructor loads
    // the file.
    CaptureSink diagnostics;
    KeyValueStore store(file);
    ASSERT_EQ(store.Load_state(), KeyValueLoadState::Corrupt_moved_aside);
    EXPECT_TRUE(diagnostics.Contains(Severity::Warning, "kept aside"));
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(file));
    const auto aside = store.Corrupt_copy_path();
    EXPECT_EQ(aside.parent_path(), file.parent_path());
    EXPECT_TRUE(aside.filename().string().starts_with("settings.kv.corrupt-")) << aside;
    // The copy holds the damaged bytes unchanged, so nothing the user had is lost.
    EXPECT_EQ(ReadText(aside), bytes);
    std::filesystem::remove(aside);

    // The store is usable again at once.
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(KeyValueStore(file).GetInt("fresh"), 1);
  }
}

TEST(KeyValueStore, SecondDamageDoesNotOverwriteFirstCopy) {
  TestFolder folder;
  const auto file = folder / "settings.kv";
  WriteText(file, "first damage");
  const auto first = KeyValueStore(file).Corrupt_copy_path();
  // The first load moved the damaged file away, so this creates a new one under the old name.
  WriteText(file, "second damage");
  const auto second = KeyValueStore(file).Corrupt_copy_path();
  ASSERT_NE(first, second);
  EXPECT_EQ(ReadText(first), "first damage");
  EXPECT_EQ(ReadText(second), "second damage");
}

TEST(KeyValueStore, UnreadableFileIsNeverOverwritten) {
  TestFolder folder;
  const auto file = folder / "settings.kv";
  std::filesystem::create_directory(file);  // read fails with EISDIR
  // An entry inside the folder proves that it was neither moved aside nor replaced.
  std::filesystem::create_directory(file / "keep");
  KeyValueStore store(file);
  EXPECT_EQ(store.Load_state(), KeyValueLoadState::Unreadable);
  store.SetInt("a", 1);
  EXPECT_FALSE(store.Flush());
  EXPECT_TRUE(std::filesystem::exists(file / "keep"));
}

// Writes generation after generation of 200 keys, each generation one flush, forever.
// Writes one byte to `ready` once the store is loaded.
[[noreturn]] void WriteGenerationsForever(const std::filesystem::path& file, int ready) {
  KeyValueStore store(file);
  // Continues from the number in the file, so generations keep rising from one round of the test
  // to the next.
  int32_t generation = store.GetInt("generation");
  // Sent after loading, so the parent's delay starts when the flushes do. _exit skips the exit
  // handlers and stdio buffers that the forked child inherited from the test process.
  if (write(ready, "r", 1) != 1) _exit(4);
  for (;;) {
    ++generation;
    for (int i = 0; i < 100; ++i) {
      // Every value depends on the generation, so one entry left from an older flush is noticed:
      // generation 7 gives int42 = 7042. The product fits int32_t up to generation 2147483.
      store.SetInt("int" + std::to_string(i), generation * 1000 + i);
      store.SetString("text" + std::to_string(i), "generation " + std::to_string(generation));
    }
    store.SetInt("generation", generation);
    if (!store.Flush()) _exit(3);
  }
}

// Time of one flush of a 200-key store on this disk, so kill delays fit the machine.
std::chrono::microseconds MeasureFlush(const std::filesystem::path& file) {
  KeyValueStore store(file);
  for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), "generation 1");
  const auto start = std::chrono::steady_clock::now();
  // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
  // one.
  EXPECT_TRUE(store.Flush());
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound keeps the range of kill delays from shrinking to almost nothing on a very fast
  // disk.
  return std::max(std::chrono::microseconds(200),
                  std::chrono::duration_cast<std::chrono::microseconds>(took));
}

// A kill at any moment of a flush (writing, flushing, renaming) leaves the file holding one
// whole generation: the last complete one or the one being written, never a mix or a
// damaged file. SIGKILL keeps the page cache, so this shows the replace is atomic; the
// fsync calls are what extend it to power loss.
TEST(KeyValueStore, KilledFlushLeavesOldOrNewContentWhole) {
  TestFolder folder;
  const auto file = folder / "settings.kv";
  const auto flush_time = MeasureFlush(folder / "measure.kv");
  // The final check allows only settings.kv in the folder.
  std::filesystem::remove(folder / "measure.kv");
  {
    KeyValueStore store(file);
    // A complete generation 0 exists before the first kill, so each later load must report Loaded,
    // even if the writer dies before its first flush.
    store.SetInt("generation", 0);
    ASSERT_TRUE(store.Flush());
  }
  // The fixed seed makes the sequence of delays, in units of the measured time, repeat between
  // runs.
  std::mt19937 random(12345);
  // Up to three flushes' time after the writer is ready: kills land before, inside and
  // between flushes.
  std::uniform_int_distribution<long> delay_us(0, 3 * flush_time.count());
  int32_t previous = 0;
  int advanced = 0;
  for (int round = 0; round < 40; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      // Does not return, so the child cannot run on into the parent's part of the loop.
      WriteGenerationsForever(file, ready[1]);
    }
    // With the parent's write end closed, read returns 0 if the child dies before reporting,
    // instead of blocking for good.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(delay_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Reaps the child and makes sure it is gone before the file is opened again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit code 3 means that a flush failed in the child, 4 that the ready byte could not be
    // written.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited by itself with " << WEXITSTATUS(status);

    KeyValueStore store(file);
    ASSERT_EQ(store.Load_state(), KeyValueLoadState::Loaded) << "round " << round;
    const int32_t generation = store.GetInt("generation", -1);
    // Equal is allowed, as the kill may land before the first new flush completes. A lower number
    // would mean that a finished flush was lost.
    ASSERT_GE(generation, previous) << "round " << round;
    if (generation > previous) ++advanced;
    previous = generation;
    if (generation == 0) {
      EXPECT_EQ(store.Size(), 1u);
      continue;
    }
    // 100 ints, 100 strings and the generation entry itself.
    ASSERT_EQ(store.Size(), 201u) << "round " << round;
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(store.GetInt("int" + std::to_string(i)), generation * 1000 + i)
          << "round " << round;
      ASSERT_EQ(store.GetString("text" + std::to_string(i)),
                "generation " + std::to_string(generation))
          << "round " << round;
    }
  }
  // The kills must have landed while flushes were happening, not only before the first one.
  EXPECT_GT(advanced, 10) << "flush takes " << flush_time.count() << " us here";
  // Loading cleared the killed writers' temporary files; nothing was found damaged.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().filename(), "settings.kv");
  }
}

}  // namespace
}  // namespace velmora::engine::platform
