/*
 * Keeps an on/off state in step with its graphic, its group and its listeners. Each change of
 * state goes through Set, which updates the graphic, then lets the group switch the other toggles
 * off, and calls this toggle's own listeners last. Toggle and group refer to each other weakly; a
 * toggle joins or leaves through Group and leaves for good in OnDestroyed.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/ui/graphic.h"

namespace velmora::engine::ui {

void Toggle::Is_on(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (on == is_on_) return;
  ToggleGroup* group = group_.Get();
  if (!on && group != nullptr && !group->allow_switch_off && notify) {
    // The last toggle on in a group that must keep one on stays on.
    const auto active = group->ActiveToggles();
    if (active.size() == 1 && active[0] == this) return;
  }
  // The state has to change before TurnedOn runs: when A replaces B in a group that must keep one
  // on, B's own Set then counts two active toggles, A and B, and lets B go off.
  is_on_ = on;
  UpdateGraphic();
  if (on && group != nullptr) group->TurnedOn(*this);
  if (notify) on_value_changed_.Invoke(on);
}

void Toggle::Group(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->Remove(*this);
  group_ = group;
  if (group != nullptr) {
    group->Add(*this);
    if (is_on_) group->TurnedOn(*this);
  }
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(is_on_);
}

void Toggle::OnPointerClick(PointerEventData& event) {
  if (event.button == PointerButton::Left && Is_interactable()) Is_on(!is_on_);
}

void Toggle::OnStart() {
  Selectable::OnStart();
  UpdateGraphic();
}

void Toggle::OnDestroyed() {
  if (ToggleGroup* group = group_.Get()) group->Remove(*this);
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& ref : toggles_) {
    if (Toggle* t = ref.Get(); t != nullptr && t->Is_on()) out.push_back(t);
  }
  return out;
}

void ToggleGroup::SetAllTogglesOff() {
  for (const auto& ref : toggles_) {
    Toggle* t = ref.Get();
    if (t == nullptr || !t->Is_on()) continue;
    // With notify false, Set skips the rule that keeps the last toggle on, so the listeners are
    // called by hand afterwards.
    t->Set(false, false);
    t->on_value_changed_.Invoke(false);
  }
}

void ToggleGroup::Add(Toggle& toggle) {
  for (const auto& ref : toggles_) {
    if (ref.Get() == &toggle) return;
  }
  toggles_.emplace_back(&toggle);
}

void ToggleGroup::Remove(Toggle& toggle) {
  std::erase_if(toggles_,
                [&](const WeakRef<Toggle>& r) { return r.Get() == nullptr || r.Get() == &toggle; });
}

void ToggleGroup::TurnedOn(Toggle& toggle) {
  for (const auto& ref : toggles_) {
    Toggle* other = ref.Get();
    if (other != nullptr && other != &toggle && other->Is_on()) other->Set(false, true);
  }
}

}  // namespace velmora::engine::ui
