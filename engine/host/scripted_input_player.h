#pragma once

// Replays parsed script events (script_parser.h) into an InputAccumulator, frame
// by frame. Host-agnostic: the window host and the headless host call Play once
// a frame before the world runs it.

#include <string>
#include <vector>

#include "engine/host/input_accumulator.h"
#include "engine/host/script_parser.h"

namespace velmora::engine::host {

class ScriptedInputPlayer {
 public:
  ScriptedInputPlayer() = default;
  explicit ScriptedInputPlayer(std::vector<ScriptEvent> events);

  // What the host must do besides input in this frame.
  struct FrameActions {
    std::vector<std::string> screenshots;  // write this frame's picture to each path
    bool quit = false;                     // this frame is the last one
  };

  // Applies everything due in frame `frame` (0 = first) starting at `time`
  // seconds on the host clock. Frames must be played in increasing order.
  FrameActions Play(long long frame, double time, InputAccumulator& input);

  // True once every event has fired and every click, key tap and drag is over.
  bool Finished() const;

 private:
  struct ActiveDrag {
    Vec2 from{};
    Vec2 to{};
    double start = 0.0;
    float duration = 0.0f;
    bool arrived = false;  // reached `to`; the button goes up next frame
  };

  void Fire(const ScriptEvent& event, double time, InputAccumulator& input, FrameActions& actions);

  std::vector<ScriptEvent> events_;
  std::vector<bool> fired_;
  size_t remaining_ = 0;
  // Releases scheduled for the next frame by click and key taps.
  bool release_left_next_ = false;
  std::vector<Key> keys_up_next_;
  std::vector<ActiveDrag> drags_;
};

}  // namespace velmora::engine::host
