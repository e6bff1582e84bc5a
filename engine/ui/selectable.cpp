/*
 * Keeps hover, press and selection flags from events and turns them into a tint for the target
 * graphic. The handlers only set flags; each update resolves the state afresh, so a loss of
 * interactability shows without an event of its own. OnStart snaps to the first colour, and later
 * updates fade.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace velmora::engine::ui {

bool Selectable::Is_interactable() const {
  return interactable_ && GroupsAllowInteraction(Object());
}

SelectionState Selectable::Current_state() const {
  // A held press that slides off the control stops counting until the pointer returns, because
  // Is_pressed needs hovered_ too.
  return ResolveSelectionState(Is_interactable(), Is_pressed(), hovered_, selected_);
}

void Selectable::Target_graphic(Graphic* graphic) { target_graphic_ = graphic; }

void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }
void Selectable::OnPointerDown(PointerEventData& event) {
  if (event.button == PointerButton::Left) pressed_ = true;
}
void Selectable::OnPointerUp(PointerEventData& event) {
  if (event.button == PointerButton::Left) pressed_ = false;
}
void Selectable::OnSelect() { selected_ = true; }
void Selectable::OnDeselect() { selected_ = false; }

void Selectable::OnCreated() {
  // A graphic assigned earlier is kept.
  if (!target_graphic_) target_graphic_ = Object().GetComponent<Graphic>();
}

void Selectable::OnStart() { ApplyTransition(true); }

void Selectable::OnUpdate() { ApplyTransition(false); }

void Selectable::OnDisabled() {
  // selected_ is left as it is, since OnDeselect is what clears it.
  hovered_ = pressed_ = false;
  if (Graphic* graphic = target_graphic_.Get();
      graphic && transition_ == ui::Transition::Color_tint) {
    // White keeps the last state's tint from lingering on the graphic while the control is
    // disabled.
    graphic->Tint(Vec4(1.0f));
  }
}

void Selectable::ApplyTransition(bool instant) {
  Graphic* graphic = target_graphic_.Get();
  if (graphic == nullptr || transition_ != ui::Transition::Color_tint) return;
  const Vec4 target = colors.ColorFor(Current_state());
  if (instant) {
    fade_.Snap(target);
  } else {
    fade_.FadeTo(target, colors.fade_duration);
    fade_.Advance(World().Time().Unscaled_delta_time());
  }
  graphic->Tint(fade_.Current());
}

}  // namespace velmora::engine::ui
