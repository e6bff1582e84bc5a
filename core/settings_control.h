#pragma once

// SettingsControl: the one live holder of the application-wide settings of the main
// level. It loads the stored choices when the level is made, writes them back when
// screens change them (through the pending-change flags) and at quit, applies a
// graphics quality with its environment level, marks the levels the device's memory
// allows and measures the frame rate to pick a level that suits the device.
//
// Other managers take part through the interfaces of settings_links.h; the language
// comes from the localization manager. The stored values go to the World's
// SettingsStore; without one nothing is read or written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enumerations.h"
#include "core/graphics_quality.h"
#include "core/quality_levels.h"
#include "core/screen_orientation.h"
#include "core/settings_changes.h"
#include "core/settings_configuration.h"
#include "core/system_language.h"
#include "core/target_platform_feature.h"
#include "engine/core/instance_component.h"
#include "engine/core/task.h"
#include "engine/platform/audio.h"
#include "engine/render/render_types.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class SettingsStore;

// File encoding of stored picture strips.
enum class FileEncodingType { PNG = 0, JPG = 1, EXR = 2 };

class SettingsControl : public engine::InstanceComponent<SettingsControl> {
 public:
  // Used while no application manager reports its own.
  static constexpr int32_t kDefaultGoodFrameRate = 35;
  static constexpr int32_t kDefaultLowestFrameRate = 40;

  explicit SettingsControl(SettingsConfiguration configuration = {});

  // --- stored and configured values ---
  IntroMode Intro_mode() const { return intro_mode_; }
  void Intro_mode(IntroMode mode) { intro_mode_ = mode; }
  GraphicsQualityLevel Graphics_quality() const { return graphics_quality_; }
  // Takes the level, its record as the current kit, and applies it with the current
  // environment level (SetVisualization).
  void Graphics_quality(GraphicsQualityLevel quality);
  EnvironmentLevel Environment_level() const { return environment_level_; }
  // Takes the level and its record and has the environment manager show it. Saves nothing.
  void Environment_level(EnvironmentLevel level);
  ScreenOrientation Screen_target_orientation() const { return screen_target_orientation_; }
  void Screen_target_orientation(ScreenOrientation orientation) {
    screen_target_orientation_ = orientation;
  }
  // The target orientation of `world`'s settings; landscape left when it has none.
  static ScreenOrientation Screen_orientation(engine::World& world);
  modules::generic::SystemLanguage Starting_language() const { return starting_language_; }

  // Frames waited before, and frames of, the frame-rate measurement.
  int32_t Skip_frames_to_detect_quality() const { return skip_frames_to_detect_quality_; }
  int32_t Skip_frames_to_change_quality() const { return skip_frames_to_change_quality_; }
  // Downloads above this size ask before using mobile internet.
  int32_t Mobile_limit_in_megabytes() const { return mobile_limit_in_megabytes_; }
  bool Check_for_mobile_internet() const { return check_for_mobile_internet_; }
  void Check_for_mobile_internet(bool value) { check_for_mobile_internet_ = value; }
  bool Check_for_latest_app_version() const { return check_for_latest_app_version_; }
  void Check_for_latest_app_version(bool value) { check_for_latest_app_version_ = value; }
  bool Check_for_latest_bundles_version() const { return check_for_latest_bundles_version_; }
  void Check_for_latest_bundles_version(bool value) { check_for_latest_bundles_version_ = value; }
  bool Check_graphics_by_available_memory() const { return check_graphics_by_available_memory_; }
  bool Check_environment_by_available_memory() const {
    return check_environment_by_available_memory_;
  }
  // Seconds.
  float Buttons_holding_timeout() const { return buttons_holding_timeout_; }
  float Buttons_pressing_timeout() const { return buttons_pressing_timeout_; }
  // Pixels.
  float Pointer_drag_threshold() const { return pointer_drag_threshold_; }
  bool Use_sound() const { return use_sound_; }
  bool Use_voice() const { return use_voice_; }
  bool Use_music() const { return use_music_; }
  const engine::platform::AudioClip& Audio_clip_press_button_generic() const {
    return audio_clip_press_button_generic_;
  }
  const engine::platform::AudioClip& Audio_clip_press_button_modal() const {
    return audio_clip_press_button_modal_;
  }
  const engine::platform::AudioClip& Audio_clip_press_button_back() const {
    return audio_clip_press_button_back_;
  }
  const engine::platform::AudioClip& Audio_clip_press_button_control() const {
    return audio_clip_press_button_control_;
  }
  const engine::platform::AudioClip& Audio_clip_swipe_screen() const {
    return audio_clip_swipe_screen_;
  }

  // Picture strips of the frames slider.
  FileEncodingType Slider_texture_encoding_file_type() const {
    return slider_texture_encoding_file_type_;
  }
  engine::render::TextureFormat Slider_texture_memory_format() const {
    return slider_texture_memory_format_;
  }
  engine::render::TextureFormat Slider_texture_storage_format() const {
    return slider_texture_storage_format_;
  }
  TextureCompressionType Slider_texture_compression_type() const {
    return slider_texture_compression_type_;
  }
  // Depth-buffer bits of the target a frame picture is recorded into.
  int32_t Slider_texture_depth() const { return slider_texture_depth_; }
  // Pixels of one frame picture.
  int32_t Slider_cell_width() const { return slider_cell_width_; }
  int32_t Slider_cell_height() const { return slider_cell_height_; }
  // Frame pictures per row and per column of a strip texture.
  int32_t Slider_matrix_width() const { return slider_matrix_width_; }
  int32_t Slider_matrix_height() const { return slider_matrix_height_; }

  // --- quality and environment records ---
  const std::vector<GraphicsQuality>& Graphics_levels() const { return graphics_levels_; }
  // The current quality's record; the first record while none is set; nullptr when
  // there are no records.
  const GraphicsQuality* Current_graphics_kit() const;
  // `kit` is a record of Graphics_levels() or nullptr (none set).
  void Current_graphics_kit(const GraphicsQuality* kit);
  const std::vector<EnvironmentDetail>& Environment_details() const { return environment_details_; }
  // nullptr while none is set.
  const EnvironmentDetail* Current_environment_kit() const;
  void Current_environment_kit(const EnvironmentDetail* kit);
  const QualityLevels& Quality_levels() const { return quality_levels_; }

  // First record of that level, or nullptr.
  const GraphicsQuality* GetGraphicsLevel(GraphicsQualityLevel quality) const;
  const EnvironmentDetail* GetEnvironmentLevel(EnvironmentLevel level) const;
  const EnvironmentDetail* GetCurrentEnvironmentLevel() const {
    return GetEnvironmentLevel(environment_level_);
  }
  // The bloom switch of the first record of that level; false when none.
  bool UseBloomPostEffect(EnvironmentLevel environment_quality) const;

  // --- platforms, files, tags and layers ---
  const std::vector<TargetPlatformFeature>& Target_platform_features() const {
    return target_platform_features_;
  }
  std::string GetRuntimeFolder(RuntimePlatform platform) const {
    return RuntimeFolderFor(target_platform_features_, platform);
  }
  std::string GetVersionFilename(RuntimePlatform platform) const {
    return VersionFilenameFor(target_platform_features_, platform);
  }
  std::string GetAssetBundlesJsonFilename(RuntimePlatform platform) const {
    return AssetBundlesJsonFilenameFor(target_platform_features_, platform);
  }
  std::string GetStoreName(RuntimePlatform platform) const {
    return StoreNameFor(target_platform_features_, platform);
  }
  std::string GetStoreReference(RuntimePlatform platform) const {
    return StoreReferenceFor(target_platform_features_, platform);
  }
  const std::string& Version_dot_plus_extension() const { return version_dot_plus_extension_; }
  const std::string& Json_dot_plus_extension() const { return json_dot_plus_extension_; }
  const std::string& Zip_dot_plus_extension() const { return zip_dot_plus_extension_; }
  const std::string& Model_tag() const { return model_tag_; }
  const std::string& Edge_tag() const { return edge_tag_; }
  const std::string& Model_layer() const { return model_layer_; }
  const std::string& Trail_layer() const { return trail_layer_; }
  const std::string& Axle_layer() const { return axle_layer_; }
  const std::string& Edge_layer() const { return edge_layer_; }
  const std::string& Camera_layer() const { return camera_layer_; }
  const std::string& Anatomy_layer() const { return anatomy_layer_; }
  // The engine's layer number of each layer name (-1 for an unknown name).
  int Model_layer_ID() const;
  int Trail_layer_ID() const;
  int Axle_layer_ID() const;
  int Edge_layer_ID() const;
  int Camera_layer_ID() const;
  int Anatomy_layer_ID() const;

  // --- pending changes ---
  SettingsChanges Settings_changes() const { return settings_changes_; }
  bool Have_changes() const { return settings_changes_ != SettingsChanges::Nothing; }
  // True when any bit of `change` is pending.
  bool HasChange(SettingsChanges change) const {
    return (settings_changes_ & change) != SettingsChanges::Nothing;
  }
  void AddChange(SettingsChanges change) { settings_changes_ |= change; }
  void RemoveChange(SettingsChanges change) { settings_changes_ &= ~change; }
  void RemoveAllChanges() { settings_changes_ = SettingsChanges::Nothing; }

  // --- loading and saving ---
  // General switches, language, graphics, environment, then models control's and the
  // questionnaire's stored choices (which may send an unsent questionnaire again).
  void LoadAllSettings();
  void LoadGeneralSettings();
  void LoadLanguageSettings();
  void LoadGraphicSettings();
  void LoadEnvironmentSettings();
  // Saves what is pending, in the fixed order; a flag whose owner does not exist stays
  // pending. Nothing pending writes nothing.
  void SaveAllSettings();
  void SaveGeneralSettings();
  void SaveLanguageSettings();
  void SaveGraphicsSettings();
  void SaveEnvironmentSettings();
  // The quit steps: missing switches saved with their values, VELMORA_Intro and
  // VELMORA_App_version written, everything pending saved and the file flushed.
  void SaveAtQuit();
  // The same keys for a quit while no settings component exists (the start level):
  // missing switches stored as their default true, VELMORA_Intro as 2 when absent,
  // the version; then a flush.
  static void SaveAtQuitWithoutSettings(SettingsStore& store, std::string_view application_version);

  // --- quality ---
  // Makes the renderer's level named after `quality` current, then has the main
  // level's post-processing, the environment manager and the lighting manager apply
  // it, and stores the current quality and environment at once.
  void SetVisualization(GraphicsQualityLevel specific_graphics_quality,
                        EnvironmentLevel specific_environment_level);
  // Marks each quality and environment record available or not for the device's
  // memory, lowers the current levels that the device cannot hold and shows the
  // result on the visualization screen's buttons.
  void CheckForAvailableSettingsDependingOnDeviceSystemMemory();
  // Starts the quality detection task: with `change_quality`, start from the best
  // levels the memory allows and step them by the measured frame rate; with
  // `use_burden`, show the full scene while measuring.
  engine::TaskHandle CheckForSuitableVisualization(bool change_quality, bool use_burden);
  // What the main level does before its first frame: marks the levels the memory
  // allows, applies the stored environment and quality (each when stored) and, unless
  // both are stored, starts the detection allowed to change both. Returns the
  // detection task (not running when none was needed).
  engine::TaskHandle ApplyStartingVisualization();
  // Shows (true) or hides the environment manager's object and the checking camera;
  // the environment stays shown while it is in use.
  void SetBurden(bool is_active);
  // Frames per second of the last measurement; nullopt before one or when its frames
  // took no time.
  std::optional<int32_t> Last_measured_frame_rate() const { return last_measured_frame_rate_; }

  // Device memory in decimal megabytes, from the application manager when there is one.
  int32_t System_memory_in_megabytes() const;

  void OnCreated() override;
  void OnQuit() override;

 private:
  SettingsStore* Store() const;
  engine::Task DetectQuality(bool change_quality, bool use_burden);
  void StoreSwitch(SettingsChanges change, bool value);

  IntroMode intro_mode_;
  GraphicsQualityLevel graphics_quality_ = GraphicsQualityLevel::Auto;
  EnvironmentLevel environment_level_ = EnvironmentLevel::Auto;
  ScreenOrientation screen_target_orientation_;
  modules::generic::SystemLanguage starting_language_;
  int32_t skip_frames_to_detect_quality_ = 3;
  int32_t skip_frames_to_change_quality_ = 5;
  int32_t mobile_limit_in_megabytes_ = 10;
  bool check_for_mobile_internet_ = true;
  bool check_for_latest_app_version_ = true;
  bool check_for_latest_bundles_version_ = true;
  bool check_graphics_by_available_memory_;
  bool check_environment_by_available_memory_;
  float buttons_holding_timeout_ = 2.0f;
  float buttons_pressing_timeout_ = 0.15f;
  float pointer_drag_threshold_ = 10.0f;
  bool use_sound_ = true;
  bool use_voice_ = true;
  bool use_music_ = true;
  engine::platform::AudioClip audio_clip_press_button_generic_;
  engine::platform::AudioClip audio_clip_press_button_modal_;
  engine::platform::AudioClip audio_clip_press_button_back_;
  engine::platform::AudioClip audio_clip_press_button_control_;
  engine::platform::AudioClip audio_clip_swipe_screen_;
  FileEncodingType slider_texture_encoding_file_type_ = FileEncodingType::JPG;
  engine::render::TextureFormat slider_texture_memory_format_;
  engine::render::TextureFormat slider_texture_storage_format_ =
      engine::render::TextureFormat::Rgba8;
  TextureCompressionType slider_texture_compression_type_;
  int32_t slider_texture_depth_ = 24;
  int32_t slider_cell_width_ = 128;
  int32_t slider_cell_height_ = 128;
  int32_t slider_matrix_width_ = 8;
  int32_t slider_matrix_height_ = 8;
  std::vector<GraphicsQuality> graphics_levels_;
  std::optional<std::size_t> current_graphics_kit_;  // index into graphics_levels_
  std::vector<EnvironmentDetail> environment_details_;
  std::optional<std::size_t> current_environment_kit_;  // index into environment_details_
  QualityLevels quality_levels_;
  std::vector<TargetPlatformFeature> target_platform_features_;
  std::string version_dot_plus_extension_ = ".txt";
  std::string json_dot_plus_extension_ = ".json";
  std::string zip_dot_plus_extension_ = ".zip";
  std::string model_tag_ = "Model";
  std::string edge_tag_ = "Edge";
  std::string model_layer_ = "Model";
  std::string trail_layer_ = "Trail";
  std::string axle_layer_ = "Axle";
  std::string edge_layer_ = "Edge";
  std::string camera_layer_ = "Camera";
  std::string anatomy_layer_ = "Anatomy";
  SettingsChanges settings_changes_ = SettingsChanges::Nothing;

  std::optional<int32_t> last_measured_frame_rate_;
};

}  // namespace orvant::velmora
