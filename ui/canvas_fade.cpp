/*
 * Drives a cover image's opacity along a curve, and does the same for the group opacity of a
 * single panel. The whole-screen calls go through StartFade, which replaces the running task with
 * a new Fade coroutine; the panel coroutines are returned to their caller and not tracked here.
 * Both kinds write pointer_is_over_menu, so the last write decides its value. Images and panels
 * are reached through weak references that are resolved again after a wait, because they may be
 * gone by the next frame.
 */
#include "ui/canvas_fade.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace orvant::velmora::modules::generic {

namespace {
// Curve time per second of fade. With the default curves, whose last key is at 1, a 1.5 second
// fade gives about 0.667, so 0.75 seconds in reads the curve at 0.5. A zero or negative duration
// yields 0 instead of a division by zero.
float Rate(const engine::Curve& curve, float duration) {
  return duration > 0.0f ? curve.Last_key_time() / duration : 0.0f;
}
}  // namespace

void CanvasFade::OnCreated() {
  CanvasBase::OnCreated();
  if (!fade_image) fade_image = Object().GetComponentInChildren<engine::ui::Image>(true);
}

void CanvasFade::OnEnabled() {
  CanvasBase::OnEnabled();
  // The fade canvas counts as active while a fade runs: callers wait for it to end.
  is_active = fade_task.Is_running();
}

void CanvasFade::OnDisabled() { CanvasBase::OnDisabled(); }

void CanvasFade::OnStart() {
  if (!starting_fade_in) return;
  FadeIn(
      screen_default_fade_duration, [this] { on_starting_fade_begin.Invoke(); },
      [this] { on_starting_fade_end.Invoke(); }, true);
}

void CanvasFade::FadeIn(Callback before, Callback after, bool deactivate_after_fade,
                        float fade_time) {
  // The value -1 is matched exactly. Another negative value is passed on as the duration, and the
  // loop in Fade then runs no step, as with 0.
  FadeIn(fade_time == -1.0f ? screen_default_fade_duration : fade_time, std::move(before),
         std::move(after), deactivate_after_fade);
}

void CanvasFade::FadeOut(Callback before, Callback after, bool deactivate_after_fade,
                         float fade_time) {
  FadeOut(fade_time == -1.0f ? screen_default_fade_duration : fade_time, std::move(before),
          std::move(after), deactivate_after_fade);
}

void CanvasFade::FadeIn(float duration, Callback before, Callback after,
                        bool deactivate_after_fade) {
  StartFade(FadeStage::In, duration, std::move(before), std::move(after), deactivate_after_fade);
}

void CanvasFade::FadeOut(float duration, Callback before, Callback after,
                         bool deactivate_after_fade) {
  StartFade(FadeStage::Out, duration, std::move(before), std::move(after), deactivate_after_fade);
}

void CanvasFade::StartFade(FadeStage stage, float duration, Callback before, Callback after,
                           bool deactivate_after_fade) {
  // Stopping comes first: activating the object may run OnEnabled, which copies the task's running
  // state into is_active, and the replaced fade must not count there.
  fade_task.Stop();
  if (!Object().Active_self()) Object().SetActive(true);
  fade_task =
      StartTask(Fade(stage, duration, std::move(before), std::move(after), deactivate_after_fade));
}

void CanvasFade::SetAlpha(float alpha) {
  if (engine::ui::Image* image = fade_image.Get()) {
    engine::Vec4 color = image->Color();
    color.a = alpha;
    image->Color(color);
  }
}

engine::Task CanvasFade::Fade(FadeStage stage, float duration, Callback before, Callback after,
                              bool deactivate_after_fade) {
  is_active = true;
  if (before) before();
  const bool fading_in = stage == FadeStage::In;
  // The opacity is set before the image is activated, so the cover does not appear with a value
  // left by an earlier fade.
  SetAlpha(fading_in ? 1.0f : 0.0f);
  if (engine::ui::Image* image = fade_image.Get()) SetActiveIfChanged(&image->Object(), true);
  const engine::Curve& curve = fading_in ? fade_in_curve : fade_out_curve;
  time_rate = Rate(curve, duration);
  float timer = 0.0f;
  while (timer < duration) {
    SetAlpha(curve.Evaluate(timer * time_rate));
    co_await engine::NextFrame();
    timer += World().Time().Unscaled_delta_time();
  }
  if (engine::ui::Image* image = fade_image.Get()) {
    // A finished fade-in hides the image whatever deactivate_after_fade says, since the cover is
    // clear by then.
    if (fading_in) {
      SetActiveIfChanged(&image->Object(), false);
    } else if (!deactivate_after_fade) {
      SetActiveIfChanged(&image->Object(), true);
    }
  }
  // The loop ends once timer reaches duration without reading the curve there, so the exact end
  // value is written here. A fade of 0 seconds gets its end value from this line too.
  SetAlpha(fading_in ? 0.0f : 1.0f);
  // A screen left covered keeps blocking the 3D view's input.
  pointer_is_over_menu = !deactivate_after_fade;
  if (after) after();
  // Cleared after the callback, so code in `after` still sees the fade as active.
  is_active = false;
}

engine::Task CanvasFade::FadePanelIn(engine::WeakRef<engine::ui::CanvasGroup> group,
                                     Callback before, Callback after, bool deactivate_after_fade) {
  if (engine::ui::CanvasGroup* g = group.Get()) SetActiveIfChanged(&g->Object(), true);
  if (before) before();
  if (engine::ui::CanvasGroup* g = group.Get()) g->Alpha(1.0f);
  const float duration = panel_default_fade_duration;
  // The rate is a local and not time_rate, so a panel fade can overlap a whole-screen fade without
  // changing its speed.
  const float rate = Rate(fade_in_curve, duration);
  float timer = 0.0f;
  while (timer < duration) {
    if (engine::ui::CanvasGroup* g = group.Get()) g->Alpha(fade_in_curve.Evaluate(timer * rate));
    co_await engine::NextFrame();
    timer += World().Time().Unscaled_delta_time();
  }
  if (engine::ui::CanvasGroup* g = group.Get()) g->Alpha(0.0f);
  if (after) after();
  if (engine::ui::CanvasGroup* g = group.Get(); g != nullptr && deactivate_after_fade) {
    SetActiveIfChanged(&g->Object(), false);
  }
  pointer_is_over_menu = false;
}

engine::Task CanvasFade::FadePanelOut(engine::WeakRef<engine::ui::CanvasGroup> group,
                                      Callback before, Callback after, bool deactivate_after_fade) {
  // Set before the panel starts to appear and left set when this task ends; FadePanelIn clears it
  // when it finishes.
  pointer_is_over_menu = true;
  if (engine::ui::CanvasGroup* g = group.Get()) SetActiveIfChanged(&g->Object(), true);
  if (before) before();
  if (engine::ui::CanvasGroup* g = group.Get()) g->Alpha(0.0f);
  const float duration = panel_default_fade_duration;
  const float rate = Rate(fade_out_curve, duration);
  float timer = 0.0f;
  while (timer < duration) {
    if (engine::ui::CanvasGroup* g = group.Get()) g->Alpha(fade_out_curve.Evaluate(timer * rate));
    co_await engine::NextFrame();
    timer += World().Time().Unscaled_delta_time();
  }
  if (engine::ui::CanvasGroup* g = group.Get()) g->Alpha(1.0f);
  if (after) after();
  if (engine::ui::CanvasGroup* g = group.Get(); g != nullptr && deactivate_after_fade) {
    SetActiveIfChanged(&g->Object(), false);
  }
}

void CanvasFade::ShowImmediately() {
  if (engine::ui::Image* image = fade_image.Get()) SetActiveIfChanged(&image->Object(), true);
}

void CanvasFade::HideImmediately() {
  if (engine::ui::Image* image = fade_image.Get()) SetActiveIfChanged(&image->Object(), false);
}

}  // namespace orvant::velmora::modules::generic
