/*
 * Gives each test its own folder, then a world, a scope on that world and a store on a file in the
 * folder, built in that order. TearDown takes them apart in reverse. A fixture that overrides
 * SetUp calls this one first, because world_ and store_ are null until it has run.
 */
#pragma once

// A World with a settings store in a throw-away folder, for the settings tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/settings_store.h"
#include "engine/core/world.h"
#include "engine/platform/key_value_store.h"

namespace orvant::velmora::testing {

class SettingsWorldTest : public ::testing::Test {
 protected:
  static constexpr float kFrameTime = 1.0f / 60.0f;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("velmora_settings_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
               "_" + info->name());
    // Leftovers under the same name would otherwise be loaded as settings.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    world_ = std::make_unique<velmora::engine::World>();
    scope_ = std::make_unique<velmora::engine::World::Scope>(*world_);
    store_ = SettingsStore::Create(*world_, File());
  }
  void TearDown() override {
    // The scope was built on the world, so it must go before it.
    scope_.reset();
    world_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path File() const { return folder_ / "settings.kv"; }
  // What a later run would read from the disk.
  velmora::engine::platform::KeyValueStore OnDisk() const {
    // Parses the file anew on each call, so values that were set but not flushed do not appear.
    return velmora::engine::platform::KeyValueStore(File());
  }
  void Frames(int count, float dt = kFrameTime) {
    for (int i = 0; i < count; ++i) world_->Frame(dt);
  }

  std::filesystem::path folder_;
  std::unique_ptr<velmora::engine::World> world_;
  std::unique_ptr<velmora::engine::World::Scope> scope_;
  SettingsStore* store_ = nullptr;
};

}  // namespace orvant::velmora::testing
