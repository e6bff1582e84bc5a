/*
 * Lets tests run the settings against managers that only answer and record. Each fake is a
 * component, so it can be added to a world, and it implements the link interfaces through which
 * the settings reach it. Answers come from public fields that a test sets beforehand, while
 * commands are appended as short texts to a log shared between fakes, which gives one sequence
 * across managers. The functions at the end build configuration records with known memory limits.
 */
#pragma once

// Stand-ins for the managers the settings work with, recording what they are asked.

#include <memory>
#include <string>
#include <vector>

#include "core/settings_configuration.h"
#include "core/settings_links.h"
#include "engine/core/component.h"

namespace orvant::velmora::testing {

// Calls in the order they arrived, shared by every fake of one test.
using CallLog = std::shared_ptr<std::vector<std::string>>;
// Each call creates a separate empty list. Copies of the returned handle refer to the same list,
// so a test keeps one and passes others to its fakes.
inline CallLog MakeCallLog() { return std::make_shared<std::vector<std::string>>(); }

// Takes no log, since it mostly answers questions. The getters read the fields on each call, so a
// test can change a value between two steps.
class FakeApplication : public ::velmora::engine::Component, public SettingsApplicationLink {
 public:
  // Above the 4096 MB of the most demanding level in ThreeLevels(), so memory rules nothing out
  // unless a test lowers it.
  int32_t memory = 8000;
  int32_t good = 35;
  int32_t lowest = 40;
  std::string version = "1.4";
  // Counted and not logged, so unloading doesn't appear in the expected call sequences.
  int unload_count = 0;

  int32_t System_memory_in_megabytes() const override { return memory; }
  int32_t Good_frame_rate() const override { return good; }
  int32_t Lowest_frame_rate() const override { return lowest; }
  std::string Application_version() const override { return version; }
  void UnloadUnusedAssets() override { ++unload_count; }
};

class FakeModels : public ::velmora::engine::Component, public SettingsModelsLink {
 public:
  // The log must not be null, because the methods dereference it without a check.
  explicit FakeModels(CallLog log) : log_(std::move(log)) {}
  void LoadJumpsSettings() override { log_->push_back("LoadJumps"); }
  void LoadAvatarSettings() override { log_->push_back("LoadAvatar"); }
  void LoadTrailSettings() override { log_->push_back("LoadTrail"); }
  void LoadAnatomySettings() override { log_->push_back("LoadAnatomy"); }
  void SaveJumpsSettings() override { log_->push_back("SaveJumps"); }
  void SaveAvatarSettings() override { log_->push_back("SaveAvatar"); }
  void SaveTrailSettings() override { log_->push_back("SaveTrail"); }
  void SaveAnatomySettings() override { log_->push_back("SaveAnatomy"); }

 private:
  CallLog log_;
};

class FakeQuestionnaire : public ::velmora::engine::Component, public SettingsQuestionnaireLink {
 public:
  explicit FakeQuestionnaire(CallLog log) : log_(std::move(log)) {}
  // All three start false, so a questionnaire is sent only in tests that set every one of them.
  bool privacy_accepted = false;
  bool has_changes = false;
  bool button_pressed = false;

  void LoadLicenseAgreementSettings() override { log_->push_back("LoadLicense"); }
  void LoadPrivacyPolicySettings() override { log_->push_back("LoadPrivacy"); }
  void LoadMailingSettings() override { log_->push_back("LoadMailing"); }
  void LoadQuestionnaireSettings() override { log_->push_back("LoadQuestionnaire"); }
  void SaveLicenseAgreementSettings() override { log_->push_back("SaveLicense"); }
  void SavePrivacyPolicySettings() override { log_->push_back("SavePrivacy"); }
  void SaveMailingSettings() override { log_->push_back("SaveMailing"); }
  void SaveQuestionnaireSettings() override { log_->push_back("SaveQuestionnaire"); }
  // Queries are not logged. How often the settings ask is therefore free to change without
  // breaking the order tests.
  bool Privacy_policy_accepted() const override { return privacy_accepted; }
  bool Questionnaire_has_changes() const override { return has_changes; }
  bool Questionnaire_button_pressed() const override { return button_pressed; }
  // Only the request is recorded; nothing leaves the test.
  void SendUserQuestionnaireToDatabase() override { log_->push_back("SendQuestionnaire"); }

 private:
  CallLog log_;
};

// Main level post-processing, environment, lighting, availability buttons and the
// checking camera in one recorder.
class FakeScenery : public ::velmora::engine::Component,
                    public SettingsPostProcessingLink,
                    public SettingsEnvironmentLink,
                    public SettingsLightingLink,
                    public SettingsAvailabilityLink,
                    public SettingsCheckingCameraLink {
 public:
  explicit FakeScenery(CallLog log) : log_(std::move(log)) {}
  // Holds the latest camera state, while the log keeps each switch in order.
  bool camera_enabled = false;
  bool in_use = false;

  void ApplyPostProcessing() override { log_->push_back("PostProcessing"); }
  void ApplyEnvironmentLevel(EnvironmentLevel level) override {
    // Levels are logged by their number and not their name, so expected texts must use the number
    // too and change if the enum is renumbered.
    log_->push_back("Environment " + std::to_string(static_cast<int>(level)));
  }
  bool Environment_in_use() const override { return in_use; }
  void SetQuality(GraphicsQualityLevel quality) override {
    log_->push_back("Lighting " + std::to_string(static_cast<int>(quality)));
  }
  void ShowGraphicsQualityAvailable(GraphicsQualityLevel quality, bool available) override {
    // Joins the number and the state: a level numbered 2 that is available gives "QualityButton 2
    // on".
    log_->push_back("QualityButton " + std::to_string(static_cast<int>(quality)) +
                    (available ? " on" : " off"));
  }
  void ShowEnvironmentAvailable(EnvironmentLevel level, bool available) override {
    log_->push_back("EnvironmentButton " + std::to_string(static_cast<int>(level)) +
                    (available ? " on" : " off"));
  }
  void EnableCheckingCamera(bool enabled) override {
    camera_enabled = enabled;
    log_->push_back(enabled ? "Camera on" : "Camera off");
  }

 private:
  CallLog log_;
};

// Sets only the level and its memory limit; the remaining fields keep the defaults of the record.
inline GraphicsQuality QualityRecord(GraphicsQualityLevel level, int32_t min_memory) {
  GraphicsQuality record;
  record.Quality = level;
  record.Min_memory_in_megabytes = min_memory;
  return record;
}
// Bloom is off unless requested, so a test can tell the one level that has it from the others.
inline EnvironmentDetail EnvironmentRecord(EnvironmentLevel level, int32_t min_memory,
                                           bool bloom = false) {
  EnvironmentDetail record;
  record.Environment_level = level;
  record.Min_memory_in_megabytes = min_memory;
  record.Use_bloom = bloom;
  return record;
}

// Low/Ice need 1024 MB, Medium/Rink 2048, High/Stadium 4096; both memory checks on.
inline SettingsConfiguration ThreeLevels() {
  SettingsConfiguration configuration;
  // The order matters: creation picks the second record, so moving these entries changes the
  // starting level that many tests expect.
  configuration.graphics_levels = {QualityRecord(GraphicsQualityLevel::Low, 1024),
                                   QualityRecord(GraphicsQualityLevel::Medium, 2048),
                                   QualityRecord(GraphicsQualityLevel::High, 4096)};
  configuration.environment_details = {EnvironmentRecord(EnvironmentLevel::Ice, 1024),
                                       EnvironmentRecord(EnvironmentLevel::Rink, 2048),
                                       EnvironmentRecord(EnvironmentLevel::Stadium, 4096, true)};
  configuration.quality_levels = {
      {"Low", false, 512}, {"Medium", true, 1024}, {"High", true, 2048}};
  // The graphics check is off by default and must be enabled here for the limits above to have a
  // purpose.
  configuration.check_graphics_by_available_memory = true;
  configuration.check_environment_by_available_memory = true;
  return configuration;
}

}  // namespace orvant::velmora::testing
