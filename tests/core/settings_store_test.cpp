/*
 * Checks a settings store against the real file it writes: values set through the store are
 * flushed, then parsed again from disk as another run would see them. The second test starts from
 * a damaged file and from a folder that does not exist, and watches the log through a capture
 * sink.
 */
#include "core/settings_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/diagnostics.h"
#include "settings_test_fixture.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
using SettingsStoreTest = testing::SettingsWorldTest;

TEST_F(SettingsStoreTest, IsKeptAcrossLevelsAndFlushesWhatAnotherRunReads) {
  EXPECT_EQ(SettingsStore::Instance(*world_), store_);
  EXPECT_TRUE(store_->Object().Kept_across_levels());
  store_->SetString("VELMORA_App_version", "1.4");
  store_->SetBool("VELMORA_Check_for_mobile_internet", false);
  ASSERT_TRUE(store_->Flush());
  const auto disk = OnDisk();
  EXPECT_EQ(disk.GetString("VELMORA_App_version"), "1.4");
  // A bool reaches the disk as an integer, so false reads back as 0; the default of -1 would show
  // up if the key had not been written.
  EXPECT_EQ(disk.GetInt("VELMORA_Check_for_mobile_internet", -1), 0);
  // No temporary file is left beside the settings file.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndAFailedFlushIsReported) {
  { std::ofstream(File()) << "velmora-kv 1\ni VELMORA_Intro 2\n"; }  // no checksum line
  // Installed before the store is created, so that the damage warning is caught.
  engine::CaptureSink sink;
  engine::World world;
  SettingsStore* store = SettingsStore::Create(world, File());
  EXPECT_FALSE(store->Has_key("VELMORA_Intro"));
  EXPECT_TRUE(sink.Contains(engine::Severity::Warning, "damaged"));

  // Nothing creates the "missing" folder, so the flush has nowhere to write.
  SettingsStore* homeless = SettingsStore::Create(world, folder_ / "missing" / "settings.kv");
  homeless->SetInt("VELMORA_Intro", 2);
  EXPECT_FALSE(homeless->Flush());
  EXPECT_TRUE(sink.Contains(engine::Severity::Error, "Settings could not be written to disk"));
  EXPECT_EQ(homeless->GetInt("VELMORA_Intro"), 2);  // kept for a later flush
}

}  // namespace
}  // namespace orvant::velmora
