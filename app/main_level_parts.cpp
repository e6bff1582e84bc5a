/*
 * Binds cameras and an audio player to three parts that share no state. Camera references are
 * weak, so a destroyed or unset one yields null and gets no viewport. The audio player is created
 * once and kept.
 */
#include "app/main_level_parts.h"

#include "engine/core/scene_object.h"
#include "engine/platform/audio.h"
#include "engine/render/camera.h"

namespace orvant::velmora {

engine::render::Camera* CameraPostProcessing::Camera() const { return camera.Get(); }

void CameraPostProcessing::OnCreated() {
  if (camera.Get() == nullptr) {
    if (auto* own = Object().GetComponent<engine::render::Camera>())
      camera = own->Weak<engine::render::Camera>();
  }
}

// Defined here, where AudioPlayer is complete, because the header only forward-declares it.
LevelAudioSource::~LevelAudioSource() = default;

bool LevelAudioSource::PlayOneShot(const engine::platform::AudioClip& clip) {
  if (clip.Empty()) return false;
  if (player_ == nullptr) player_ = std::make_unique<engine::platform::AudioPlayer>(driver);
  ++clips_played_;
  return player_->Play(clip);
}

void CameraViewportFollower::ApplyScreenLayout(const ScreenLayout& layout) {
  if (engine::render::Camera* camera = main_camera.Get()) camera->Viewport_rect(layout.viewport);
  if (engine::render::Camera* camera = anatomy_camera.Get()) camera->Viewport_rect(layout.viewport);
}

}  // namespace orvant::velmora
