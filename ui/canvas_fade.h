#pragma once

// CanvasFade: the whole-screen fade. A full-screen image whose opacity follows
// a curve: fading in takes the cover from opaque to clear, fading out from
// clear to opaque. At most one whole-screen fade runs; starting one stops the
// running one without its after-callback. Fades run on unscaled time, so they
// go on while dialogs hold the clock at 0. Its sorting order is the one
// dialogs and progress raise themselves above (order + 1).

#include <functional>

#include "engine/core/curve.h"
#include "engine/core/instance_component.h"
#include "ui/canvas_base.h"

namespace velmora::engine::ui {
class CanvasGroup;
class Image;
}  // namespace velmora::engine::ui

namespace orvant::velmora::modules::generic {

enum class FadeStage { In = 0, Out = 1 };

class CanvasFade : public CanvasBase {
 public:
  using InstanceType = CanvasFade;
  using Callback = std::function<void()>;

  // The registered fade; else the live one of the loaded level, registered then.
  static CanvasFade* Instance(engine::World& world) {
    return engine::Instance<CanvasFade>::Get(world);
  }
  static CanvasFade* Instance() { return engine::Instance<CanvasFade>::Get(); }

  // Seconds.
  float screen_default_fade_duration = 1.5f;
  float screen_fast_fade_duration = 0.1f;
  float panel_default_fade_duration = 1.5f;
  float panel_fast_fade_duration = 0.1f;
  bool starting_fade_in = true;
  // Opacity over time; the curve's span is stretched to the fade's duration.
  engine::Curve fade_in_curve = engine::Curve::EaseInOut(0.0f, 1.0f, 1.0f, 0.0f);
  engine::Curve fade_out_curve = engine::Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  engine::WeakRef<engine::ui::Image> fade_image;  // its colour, not its opacity, may be restyled
  // Run around the fade-in before the first frame; the level sets the
  // application state from them (paused, then working).
  engine::ActionList<> on_starting_fade_begin;
  engine::ActionList<> on_starting_fade_end;

  float Screen_default_fade_duration() const { return screen_default_fade_duration; }
  float Screen_fast_fade_duration() const { return screen_fast_fade_duration; }
  float Panel_default_fade_duration() const { return panel_default_fade_duration; }
  float Panel_fast_fade_duration() const { return panel_fast_fade_duration; }
  const engine::Curve& Fade_in_curve() const { return fade_in_curve; }
  const engine::Curve& Fade_out_curve() const { return fade_out_curve; }
  engine::ui::Image* Fade_image() const { return fade_image.Get(); }
  float Time_rate() const { return time_rate; }
  bool Is_fading() const { return fade_task.Is_running(); }
  // Is_active: a whole-screen fade runs (set by its first step, cleared by its last).

  // fade_time −1 means screen_default_fade_duration; 0 ends at once, calling
  // both callbacks before returning.
  void FadeIn(Callback call_before_fading = nullptr, Callback call_after_fading = nullptr,
              bool deactivate_after_fade = true, float fade_time = -1.0f);
  void FadeOut(Callback call_before_fading = nullptr, Callback call_after_fading = nullptr,
               bool deactivate_after_fade = false, float fade_time = -1.0f);
  // With an explicit duration in seconds.
  void FadeIn(float duration, Callback call_before_fading, Callback call_after_fading,
              bool deactivate_after_fade);
  void FadeOut(float duration, Callback call_before_fading, Callback call_after_fading,
               bool deactivate_after_fade);

  // Fade one panel's group opacity over panel_default_fade_duration: in ends
  // at 0, out at 1. Tasks the caller starts (on its own component).
  engine::Task FadePanelIn(engine::WeakRef<engine::ui::CanvasGroup> panel_canvas_group,
                           Callback call_before_fading = nullptr,
                           Callback call_after_fading = nullptr, bool deactivate_after_fade = true);
  engine::Task FadePanelOut(engine::WeakRef<engine::ui::CanvasGroup> panel_canvas_group,
                            Callback call_before_fading = nullptr,
                            Callback call_after_fading = nullptr,
                            bool deactivate_after_fade = true);

  // Show or hide the fade image at once, keeping its opacity.
  void ShowImmediately();
  void HideImmediately();

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;

 private:
  void StartFade(FadeStage stage, float duration, Callback before, Callback after,
                 bool deactivate_after_fade);
  engine::Task Fade(FadeStage stage, float duration, Callback before, Callback after,
                    bool deactivate_after_fade);
  void SetAlpha(float alpha);

  float time_rate = 1.0f;
  engine::TaskHandle fade_task;
};

}  // namespace orvant::velmora::modules::generic
