#pragma once

// Small parts of the main level that its manager drives:
//   CameraPostProcessing — the post-processing switch of the main camera: which
//     profile the current quality names and whether bloom is on. The level
//     manager sets it from the quality; the renderer reads it.
//   LevelAudioSource — plays one-shot clips; the audio device is opened at the
//     first play (silent without one).
//   CameraViewportFollower — gives the main camera and the anatomy camera the 3D
//     viewport of the screen layout, so both always draw the same rectangle.

#include <memory>
#include <string>

#include "app/screen_layout.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::platform {
class AudioClip;
class AudioPlayer;
}  // namespace velmora::engine::platform
namespace velmora::engine::render {
class Camera;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CameraPostProcessing : public engine::Component {
 public:
  // The camera it sits on; the object's own camera when unset.
  engine::WeakRef<engine::render::Camera> camera;
  // The profile the current quality names; empty for none.
  std::string profile;
  bool bloom_enabled = false;

  engine::render::Camera* Camera() const;
  void OnCreated() override;
};

class LevelAudioSource : public engine::Component {
 public:
  // An empty driver name: the default output device.
  std::string driver;
  ~LevelAudioSource() override;
  // False, and silent, for an empty clip or without an audio device.
  bool PlayOneShot(const engine::platform::AudioClip& clip);
  int Clips_played() const { return clips_played_; }

 private:
  std::unique_ptr<engine::platform::AudioPlayer> player_;
  int clips_played_ = 0;  // clips handed to the device (played or not)
};

class CameraViewportFollower : public engine::Component, public ScreenLayoutLink {
 public:
  engine::WeakRef<engine::render::Camera> main_camera;
  engine::WeakRef<engine::render::Camera> anatomy_camera;
  void ApplyScreenLayout(const ScreenLayout& layout) override;
};

}  // namespace orvant::velmora
