#pragma once

// CanvasInfo: the information window over the 3D view. Show flashes a short
// text (the new speed after a speed change, the state a toggle took): the text
// fades in and out over the showing time while it grows steadily towards
// info_text_max_scale. A new Show stops the running flash. AdaptInfoWindow keeps
// the window between the player's side bars.

#include <string>

#include "engine/core/instance_component.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "ui/canvas_base.h"

namespace velmora::engine::ui {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasInfo : public modules::generic::CanvasBase {
 public:
  using InstanceType = CanvasInfo;
  static CanvasInfo* Instance(engine::World& world) {
    return engine::Instance<CanvasInfo>::Get(world);
  }
  static CanvasInfo* Instance() { return engine::Instance<CanvasInfo>::Get(); }

  // --- scene references ---
  engine::WeakRef<engine::ui::RectTransform> info_panel_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> text_field_rect_transform;
  engine::WeakRef<engine::ui::CanvasGroup> info_panel_text_canvas_group;
  engine::WeakRef<engine::ui::Text> info_panel_text_field;
  engine::WeakRef<engine::ui::Image> work_area_image;  // disabled when the canvas is created

  float info_text_min_scale = 0.1f;
  float info_text_max_scale = 3.0f;
  float info_text_showing_time = 1.0f;  // unscaled seconds of a flash given 0

  // The window is active in the hierarchy.
  bool Is_active() const override;
  // The text shown, or being shown, last.
  const std::string& Last_info() const { return last_info; }
  bool Is_flashing() const { return info_text_task.Is_running(); }

  // `showing_time` in unscaled seconds; 0 takes info_text_showing_time.
  void Show(const std::string& info, float showing_time = 0.0f);
  void Hide();
  // Puts the window's left edge at `width_left` and its width to the canvas
  // width less both widths (UI units).
  void AdaptInfoWindow(float width_left, float width_right);

  void OnCreated() override;
  void OnStart() override;

 private:
  engine::Task Flash(float showing_time);
  void SetTextLook(float alpha, float scale);

  engine::TaskHandle info_text_task;
  std::string last_info;
};

}  // namespace orvant::velmora
