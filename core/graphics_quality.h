#pragma once

// GraphicsQuality and EnvironmentDetail: the records of one graphics quality level and
// of one environment level. The level configures the lists (read from
// assets/quality/ by QualityRecordsFile); the settings hold them and mark which ones
// the device's memory allows.

#include <cstdint>
#include <memory>
#include <string>

#include "core/enumerations.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// How the spotlight casts shadows.
enum class LightShadowType { None = 0, Hard = 1, Soft = 2 };
// Size of the spotlight's shadow map: 512, 1024, 2048, 4096 texels a side.
enum class ShadowResolution { Low = 0, Medium = 1, High = 2, Very_high = 3 };

// Texels a side of the shadow map of `resolution`.
constexpr int ShadowMapSize(ShadowResolution resolution) {
  return 512 << static_cast<int>(resolution);
}

struct GraphicsQuality {
  GraphicsQualityLevel Quality = GraphicsQualityLevel::High;
  // Decimal megabytes of device memory this level needs.
  int32_t Min_memory_in_megabytes = 2048;
  bool Available_on_device = true;
  LightShadowType Shadow_type = LightShadowType::Soft;
  ShadowResolution Shadow_resolution = ShadowResolution::High;
  // Layers the spotlight lights (bit i = layer i); 0 lights none.
  uint32_t Spotlight_mask = 0;
  bool Use_spotlight = true;
  // Name of the post-processing profile; empty for none.
  std::string Post_processing_profile;
  bool Use_planar_reflections = false;
  bool Use_post_processing = false;
  bool Use_bloom_post_effect = false;
  std::shared_ptr<engine::render::Material> Study_body_material;
  std::shared_ptr<engine::render::Material> Study_trails_material;
  // Trail widths in metres.
  float Study_hands_width = 0.01f;
  float Study_skates_width = 0.01f;
  std::shared_ptr<engine::render::Material> Trail_hands_material;
  std::shared_ptr<engine::render::Material> Trail_skates_material;
  float Trail_hands_width = 0.02f;
  float Trail_skates_width = 0.03f;
  bool Trail_receive_shadows = false;
  std::shared_ptr<engine::render::Material> Anatomy_axle_material;
  std::shared_ptr<engine::render::Material> Anatomy_side_left_material;
  std::shared_ptr<engine::render::Material> Anatomy_side_right_material;
};

struct EnvironmentDetail {
  EnvironmentLevel Environment_level = EnvironmentLevel::Ice;
  int32_t Min_memory_in_megabytes = 2048;
  bool Available_on_device = true;
  // How the animation camera clears the background at this level.
  engine::render::ClearMode Camera_clear_flags = engine::render::ClearMode::Sky;
  bool Use_bloom = false;
};

}  // namespace orvant::velmora
