#pragma once

// LevelManagerMain: the manager of the main level. It loads the stored settings
// when the level is made, applies the starting quality before its first frame,
// decides whether the tutorial opens, and owns the layout of the level: the main
// menu with only the header (Header) or the player in one of four window sizes.
// Every change of layout is an animated transition (a clip of the level's
// animator, one per allowed pair of modes, about 0.3 s, eased) that moves the
// header, the player's bars, the curtain and the 3D view's viewport; a change
// asked for while one runs is queued and starts when it ends.

#include <functional>
#include <optional>

#include "app/level_manager.h"
#include "app/screen_layout.h"
#include "core/enumerations.h"
#include "engine/core/instance_component.h"

namespace velmora::engine {
class StateAnimator;
}

namespace orvant::velmora {

class LevelManagerMain : public LevelManager {
 public:
  using InstanceType = LevelManagerMain;
  static LevelManagerMain* Instance(engine::World& world) {
    return engine::Instance<LevelManagerMain>::Get(world);
  }
  static LevelManagerMain* Instance() { return engine::Instance<LevelManagerMain>::Get(); }

  // Starts the transition from `from` to `to` (see the .cpp for the rules).
  // `pre_process` runs when the transition starts, `post_process` when it is
  // finalised.
  void SetScreenMode(ScreenMode from, ScreenMode to, float animation_speed = 1.0f,
                     std::function<void()> pre_process = {},
                     std::function<void()> post_process = {});
  // The name hash of the transition state from `from` to `to`, 0 when the pair has none.
  static int GetScreenAnimationHashCode(ScreenMode from, ScreenMode to);

  ScreenMode Current_screen_mode() const;
  ScreenMode Previous_screen_mode() const;
  bool Animation_in_progress() const;
  const ScreenLayout& Current_screen_layout() const;

  void ApplyPostProcessing();
  void ActivateTutorialOnStart(bool force_activation);

  void OnCreated() override;
  void OnStart() override;

  // The implementation adds its fields here.
};

}  // namespace orvant::velmora
