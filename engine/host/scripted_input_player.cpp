/*
 * Replays a list of script events against the frame clock and spreads actions that need more than
 * one frame over the following ones. Each Play call first finishes what earlier frames left behind
 * (button and key releases, steps of running drags), then walks the list and passes each due event
 * to Fire once. Fire feeds the InputAccumulator, queues follow-up work for the next Play, or
 * records a screenshot or quit for the caller.
 */
#include "engine/host/scripted_input_player.h"

#include <algorithm>

namespace velmora::engine::host {
namespace {

// Seconds by which a frame may start early and still count as "at" an event's
// time: frame times summed in float drift by far less than this.
constexpr double kTimeSlack = 1e-4;

}  // namespace

// Members are initialised in the order of their declaration, so events_ already holds the list
// when the other two take its size.
ScriptedInputPlayer::ScriptedInputPlayer(std::vector<ScriptEvent> events)
    : events_(std::move(events)), fired_(events_.size(), false), remaining_(events_.size()) {}

bool ScriptedInputPlayer::Finished() const {
  // The count alone is not enough: a click fired in the last played frame still has its release
  // waiting.
  return remaining_ == 0 && !release_left_next_ && keys_up_next_.empty() && drags_.empty();
}

ScriptedInputPlayer::FrameActions ScriptedInputPlayer::Play(long long frame, double time,
                                                            InputAccumulator& input) {
  FrameActions actions;

  // Work left over from earlier frames comes first, so that a new event in this
  // frame sees the released state.
  if (release_left_next_) {
    input.MouseButtonEvent(MouseButton::Left, false);
    release_left_next_ = false;
  }
  for (const Key key : keys_up_next_) input.KeyEvent(key, false);
  keys_up_next_.clear();
  for (auto it = drags_.begin(); it != drags_.end();) {
    // The end point has had a frame of its own with the button still down, so the release comes
    // now. erase returns the next drag, hence no increment on this path.
    if (it->arrived) {
      input.MouseButtonEvent(MouseButton::Left, false);
      it = drags_.erase(it);
      continue;
    }
    // The fraction of the way covered: a drag of 0.5 seconds started at 2.0 is at 0.5 when `time`
    // is 2.25. A zero duration skips the division and arrives at once.
    const double t = it->duration > 0.0f ? (time - it->start) / it->duration : 1.0;
    if (t + kTimeSlack >= 1.0) {
      input.MouseMove(it->to);
      it->arrived = true;
    } else {
      input.MouseMove(glm::mix(it->from, it->to, static_cast<float>(std::max(t, 0.0))));
    }
    ++it;
  }

  // Scans the whole list, so the script need not be sorted by time. Events due in the same frame
  // fire in list order.
  for (size_t i = 0; i < events_.size(); ++i) {
    if (fired_[i]) continue;
    const ScriptEvent& event = events_[i];
    // Comparing with >= lets an event whose exact moment fell between two frames fire in the next
    // one. With the slack, an event at 1.25 also fires in a frame that starts at 1.24995.
    const bool due = event.at_frame ? frame >= event.frame : time + kTimeSlack >= event.seconds;
    if (!due) continue;
    fired_[i] = true;
    --remaining_;
    Fire(event, time, input, actions);
  }
  return actions;
}

void ScriptedInputPlayer::Fire(const ScriptEvent& event, double time, InputAccumulator& input,
                               FrameActions& actions) {
  switch (event.type) {
    case ScriptEventType::Mouse_move:
      input.MouseMove(event.position);
      break;
    case ScriptEventType::Mouse_down:
    case ScriptEventType::Mouse_up:
      // The pointer moves first, so that the button change happens at the event's position.
      input.MouseMove(event.position);
      input.MouseButtonEvent(event.button, event.type == ScriptEventType::Mouse_down);
      break;
    case ScriptEventType::Click:
      input.MouseMove(event.position);
      input.MouseButtonEvent(MouseButton::Left, true);
      release_left_next_ = true;
      break;
    case ScriptEventType::Drag: {
      input.MouseMove(event.position);
      input.MouseButtonEvent(MouseButton::Left, true);
      ActiveDrag drag;
      drag.from = event.position;
      drag.to = event.end_position;
      // Counts from the frame that pressed the button, not from the scripted time. Play has
      // already stepped the running drags, so the first move comes in the next frame; even a zero
      // duration takes three frames: press, move, release.
      drag.start = time;
      drag.duration = event.duration;
      drags_.push_back(drag);
      break;
    }
    case ScriptEventType::Wheel:
      input.Wheel(event.wheel);
      break;
    case ScriptEventType::Key_down:
    case ScriptEventType::Key_up:
    case ScriptEventType::Key: {
      if (event.type == ScriptEventType::Key_up) {
        input.KeyEvent(event.key, false);
      } else {
        input.KeyEvent(event.key, true);
        if (event.type == ScriptEventType::Key) keys_up_next_.push_back(event.key);
      }
      break;
    }
    case ScriptEventType::Text:
      input.Text(event.text);
      break;
    case ScriptEventType::Touch_down:
      input.TouchDown(event.touch_id, event.position);
      break;
    case ScriptEventType::Touch_move:
      input.TouchMove(event.touch_id, event.position);
      break;
    case ScriptEventType::Touch_up:
      input.TouchUp(event.touch_id, event.position);
      break;
    case ScriptEventType::Screenshot:
      actions.screenshots.push_back(event.text);
      break;
    case ScriptEventType::Quit:
      actions.quit = true;
      break;
  }
}

}  // namespace velmora::engine::host
