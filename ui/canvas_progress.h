#pragma once

// CanvasProgress: the progress overlay. A backdrop with animated waiting
// circles, a percentage, a message line and one action button, in three
// modes: the full overlay (Show), circles only (ShowCircles) and an
// information text on the backdrop (ShowInfo). An automatic update can follow
// an operation's progress once a frame.
//
// The circles' normalized animation time is one value for every progress
// overlay, so circles shown again with ResumeCircles go on where they were.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/instance_component.h"
#include "ui/canvas_base.h"
#include "ui/dialog_localized_kit.h"

namespace velmora::engine {
class StateAnimator;
}

namespace orvant::velmora {

class CanvasProgress : public modules::generic::CanvasBase {
 public:
  using InstanceType = CanvasProgress;
  using Action = std::function<void()>;
  // An operation's progress, 0 to 1.
  using ProgressSource = std::function<float()>;

  static CanvasProgress* Instance(engine::World& world) {
    return engine::Instance<CanvasProgress>::Get(world);
  }
  static CanvasProgress* Instance() { return engine::Instance<CanvasProgress>::Get(); }

  // --- scene references ---
  engine::WeakRef<engine::SceneObject>
      panel_progress;  // the backdrop, with an Image; active while shown
  engine::WeakRef<engine::SceneObject> panel_circles;
  engine::WeakRef<engine::SceneObject> panel_percent;
  engine::WeakRef<engine::SceneObject> panel_message;
  engine::WeakRef<engine::SceneObject> panel_buttons;
  engine::WeakRef<engine::StateAnimator> circles_animator;
  std::string circles_clip_name;  // the state the circles play
  engine::WeakRef<engine::ui::Text> progress_text_field;
  engine::WeakRef<engine::ui::Text> message_text_field;
  // Frame 1 holds the one action button Show offers.
  std::vector<engine::WeakRef<engine::SceneObject>> action_images;

  float progress_complete_delay = 2.0f;  // seconds loaders keep a finished progress shown
  // Only the alphas of the two backdrop colours are applied.
  engine::Vec4 background_progress_color{1.0f};
  engine::Vec2 message_progress_position{0.0f, -250.0f};
  engine::Vec4 background_info_color{1.0f};
  engine::Vec2 message_info_position{0.0f, 0.0f};
  int animation_layer = 0;

  // The backdrop is active in the hierarchy.
  bool Is_active() const override;
  float Progress_complete_delay() const { return progress_complete_delay; }
  float Progress_current_percent() const { return progress_current_percent; }
  void Progress_current_percent(float percent) { progress_current_percent = percent; }
  float Progress_ratio() const { return progress_ratio; }
  void Progress_ratio(float ratio) { progress_ratio = ratio; }
  float Progress_starting_percent() const { return progress_starting_percent; }
  void Progress_starting_percent(float percent) { progress_starting_percent = percent; }
  float Progress_finishing_percent() const { return progress_finishing_percent; }
  void Progress_finishing_percent(float percent) { progress_finishing_percent = percent; }
  bool Auto_update_progress() const { return auto_update_progress; }
  static float Animation_progress_time() { return animation_progress_time; }

  // The full overlay; the action button only when both a caption and an action are given.
  void Show(
      std::optional<modules::generic::LocalizedTextReference> button_localized_text = std::nullopt,
      Action action = nullptr, int specified_sorting_order = -1);
  // Circles only when true, else the full overlay without a button.
  void Show(bool circles_only);
  void ShowCircles(int specified_sorting_order = -1, bool resume_amination = false);
  void ResumeCircles(int specified_sorting_order = -1) {
    ShowCircles(specified_sorting_order, true);
  }
  void HideCircles();
  void ShowInfo(const std::string& localized_text, int specified_sorting_order = -1);
  void ShowInfo(const modules::generic::LocalizedTextReference& localized_text,
                int specified_sorting_order = -1);
  void HideInfo();

  // With round_to_ten the value goes to the nearest ten (halves to the even
  // ten) and is stored back; the text cuts off any fraction, then "%".
  void UpdateProgress(float percent, bool round_to_ten);
  void UpdateMessage(const std::string& message);
  // Only when no automatic update runs and the overlay's object is active.
  // Without a source it keeps showing Progress_current_percent.
  void StartAutoUpdateProgress(ProgressSource async_operation = nullptr);
  void StopAutoUpdateProgress(float finishing_percent = 100.0f);

  void EnableCircles();
  void DisableCircles();
  void EnableProgress();
  void DisableProgress();
  void EnableMessage();
  void DisableMessage();

  // Binds `action` to the first button of frame `active_button_index`
  // (replacing its listeners); indices past the frames are ignored.
  void ShowDialogButton(Action action, int active_button_index);
  void Hide();

  // The text UpdateProgress shows for `percent`: the whole part, then "%".
  static std::string PercentText(float percent);
  // 10 × (percent ÷ 10 rounded to the nearest whole number, halves to even).
  static float RoundToTen(float percent);

  void OnCreated() override;
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void ApplyBackdrop(bool info);
  void ApplySortingOrder(int order);
  void ShowPercentText(float value);
  engine::Task AutoUpdate(ProgressSource source);

  static inline float animation_progress_time = 0.0f;

  float progress_current_percent = 0.0f;
  float progress_ratio = 1.0f;
  float progress_starting_percent = 0.0f;
  float progress_finishing_percent = 0.0f;
  bool auto_update_progress = false;
  int circles_state_ = -1;
};

}  // namespace orvant::velmora
