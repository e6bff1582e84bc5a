#pragma once

// What the settings ask of other managers. Each manager that takes part implements
// the interface beside its component base; the settings find the first live
// component that does (inactive objects included) at the moment they need it, so
// no reference is kept that could outlive its target. A missing participant is
// skipped, as the settings do when a manager does not exist.

#include <cstdint>
#include <string>

#include "core/enumerations.h"
#include "core/screen_orientation.h"

namespace orvant::velmora {

// The application manager.
class SettingsApplicationLink {
 public:
  virtual ~SettingsApplicationLink() = default;
  // Device memory in decimal megabytes (an imitated size while debugging asks for it).
  virtual int32_t System_memory_in_megabytes() const = 0;
  // Measured frame rates that let the automatic tuning raise, or make it lower, quality.
  virtual int32_t Good_frame_rate() const = 0;
  virtual int32_t Lowest_frame_rate() const = 0;
  // The running application's version text, stored at quit.
  virtual std::string Application_version() const = 0;
  // Frees resources nothing uses any more.
  virtual void UnloadUnusedAssets() = 0;
};

// Models control: the stored choices of element, avatar, trails and anatomy.
class SettingsModelsLink {
 public:
  virtual ~SettingsModelsLink() = default;
  virtual void LoadJumpsSettings() = 0;
  virtual void LoadAvatarSettings() = 0;
  virtual void LoadTrailSettings() = 0;
  virtual void LoadAnatomySettings() = 0;
  virtual void SaveJumpsSettings() = 0;
  // The avatar type and every avatar group's colour index.
  virtual void SaveAvatarSettings() = 0;
  virtual void SaveTrailSettings() = 0;
  virtual void SaveAnatomySettings() = 0;
};

// The questionnaire manager.
class SettingsQuestionnaireLink {
 public:
  virtual ~SettingsQuestionnaireLink() = default;
  virtual void LoadLicenseAgreementSettings() = 0;
  virtual void LoadPrivacyPolicySettings() = 0;
  virtual void LoadMailingSettings() = 0;
  virtual void LoadQuestionnaireSettings() = 0;
  virtual void SaveLicenseAgreementSettings() = 0;
  virtual void SavePrivacyPolicySettings() = 0;
  virtual void SaveMailingSettings() = 0;
  // The six VELMORA_Questionnaire_… keys.
  virtual void SaveQuestionnaireSettings() = 0;
  virtual bool Privacy_policy_accepted() const = 0;
  virtual bool Questionnaire_has_changes() const = 0;
  virtual bool Questionnaire_button_pressed() const = 0;
  // Sends the stored questionnaire to the database again, not from the open panel.
  virtual void SendUserQuestionnaireToDatabase() = 0;
};

// The main level's post-processing.
class SettingsPostProcessingLink {
 public:
  virtual ~SettingsPostProcessingLink() = default;
  virtual void ApplyPostProcessing() = 0;
};

// The environment manager. The settings also activate its object while the quality
// detection loads the device (see SettingsControl::SetBurden).
class SettingsEnvironmentLink {
 public:
  virtual ~SettingsEnvironmentLink() = default;
  virtual void ApplyEnvironmentLevel(EnvironmentLevel level) = 0;
  // Something is shown in the surroundings (a skater model): they stay when the
  // detection's load ends.
  virtual bool Environment_in_use() const { return false; }
};

// The lighting manager.
class SettingsLightingLink {
 public:
  virtual ~SettingsLightingLink() = default;
  virtual void SetQuality(GraphicsQualityLevel quality) = 0;
};

// The visualization screen's quality and environment buttons.
class SettingsAvailabilityLink {
 public:
  virtual ~SettingsAvailabilityLink() = default;
  virtual void ShowGraphicsQualityAvailable(GraphicsQualityLevel quality, bool available) = 0;
  virtual void ShowEnvironmentAvailable(EnvironmentLevel level, bool available) = 0;
};

// The camera that renders the scene while the quality detection measures.
class SettingsCheckingCameraLink {
 public:
  virtual ~SettingsCheckingCameraLink() = default;
  virtual void EnableCheckingCamera(bool enabled) = 0;
};

// The display screen (ui/display_screen.h): a phone turns to the orientation the
// settings ask for.
class SettingsScreenLink {
 public:
  virtual ~SettingsScreenLink() = default;
  virtual void Orientation(ScreenOrientation orientation) = 0;
};

}  // namespace orvant::velmora
