/*
 * Runs a text flash as a coroutine task that Show starts and Hide or the next Show stops through
 * one shared handle. While it runs, the flash writes opacity and scale each frame through
 * SetTextLook, then deactivates the text object itself. Scene references are weak and looked up at
 * each use, so a missing one skips its own step.
 */
#include "viewer/canvas_info.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace orvant::velmora {

using modules::generic::SetActiveIfChanged;

bool CanvasInfo::Is_active() const {
  engine::ui::RectTransform* panel = info_panel_rect_transform.Get();
  return panel != nullptr && panel->Object().Active_in_hierarchy();
}

void CanvasInfo::OnCreated() {
  engine::Instance<CanvasInfo>::Get(World());
  CanvasBase::OnCreated();
  if (engine::ui::Image* image = work_area_image.Get()) image->SetEnabled(false);
}

void CanvasInfo::OnStart() {
  if (engine::ui::RectTransform* panel = info_panel_rect_transform.Get())
    SetActiveIfChanged(&panel->Object(), true);
  if (engine::ui::Text* text = info_panel_text_field.Get())
    SetActiveIfChanged(&text->Object(), false);
}

void CanvasInfo::Show(const std::string& info, float showing_time) {
  if (!Object().Active_self()) Object().SetActive(true);
  if (engine::ui::RectTransform* panel = info_panel_rect_transform.Get())
    SetActiveIfChanged(&panel->Object(), true);
  // Stopped before the text changes, because an older flash left running would keep writing its
  // own opacity and scale and switch the new text off when it ended.
  info_text_task.Stop();
  last_info = info;
  if (engine::ui::Text* text = info_panel_text_field.Get()) {
    SetActiveIfChanged(&text->Object(), true);
    text->Content(info);
  }
  // Negative times take the default as well as 0; Flash divides by the time, so the default must
  // stay above 0.
  info_text_task = StartTask(Flash(showing_time > 0.0f ? showing_time : info_text_showing_time));
}

void CanvasInfo::Hide() {
  info_text_task.Stop();
  if (engine::ui::Text* text = info_panel_text_field.Get())
    SetActiveIfChanged(&text->Object(), false);
}

void CanvasInfo::SetTextLook(float alpha, float scale) {
  if (engine::ui::CanvasGroup* group = info_panel_text_canvas_group.Get()) group->Alpha(alpha);
  if (engine::ui::RectTransform* rect = text_field_rect_transform.Get())
    rect->Transform().Local_scale(engine::Vec3(scale));
}

// With 1 second and a maximum scale of 3, alpha_rate is 2 and scale_rate 3: at 0.25 s opacity is
// 0.5 and scale 0.75, and the end nears opacity 0 at scale 3.
engine::Task CanvasInfo::Flash(float showing_time) {
  const float half = showing_time * 0.5f;
  const float alpha_rate = 1.0f / half;
  const float scale_rate = info_text_max_scale / showing_time;
  // Never drawn smaller than the minimum scale: a zero scale has no size to lay out.
  auto scale_at = [this](float scale) {
    return scale < info_text_min_scale ? info_text_min_scale : scale;
  };
  SetTextLook(0.0f, info_text_min_scale);
  float timer = 0.0f;
  while (timer < half) {
    SetTextLook(timer * alpha_rate, scale_at(timer * scale_rate));
    co_await engine::NextFrame();
    timer += World().Time().Unscaled_delta_time();
  }
  // The second half grows on from the scale reached here, so the size does not jump when the timer
  // restarts.
  const float kept_scale = scale_at(timer * scale_rate);
  timer = 0.0f;
  while (timer < half) {
    SetTextLook(1.0f - timer * alpha_rate, kept_scale + timer * scale_rate);
    co_await engine::NextFrame();
    timer += World().Time().Unscaled_delta_time();
  }
  if (engine::ui::Text* text = info_panel_text_field.Get())
    SetActiveIfChanged(&text->Object(), false);
}

void CanvasInfo::AdaptInfoWindow(float width_left, float width_right) {
  engine::ui::RectTransform* panel = info_panel_rect_transform.Get();
  engine::ui::RectTransform* canvas = Canvas_rect_transform();
  if (panel == nullptr || canvas == nullptr) return;
  const float canvas_width = canvas->Rect().width;
  panel->Anchored_position(engine::Vec2(width_left, panel->Anchored_position().y));
  engine::Vec2 size = panel->Size_delta();
  // A canvas 1920 wide with sides of 200 and 300 leaves 1420.
  size.x = canvas_width - width_left - width_right;
  panel->Size_delta(size);
}

}  // namespace orvant::velmora
