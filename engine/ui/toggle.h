#pragma once

// Toggle: an on/off control. Clicking flips it; `graphic` (a check mark) is
// shown while on. In a ToggleGroup at most one toggle is on, and unless the
// group allows switching off, clicking the one that is on keeps it on.

#include <vector>

#include "engine/core/weak_ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_action.h"

namespace velmora::engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
 public:
  WeakRef<Graphic> graphic;  // shown while on

  bool Is_on() const { return is_on_; }
  void Is_on(bool on);  // notifies On_value_changed when it changes
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* Group() const { return group_.Get(); }
  void Group(ToggleGroup* group);
  UiAction<bool>& On_value_changed() { return on_value_changed_; }

  void OnPointerClick(PointerEventData& event) override;
  void OnStart() override;
  void OnDestroyed() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool is_on_ = false;
  WeakRef<ToggleGroup> group_;
  UiAction<bool> on_value_changed_;
};

class ToggleGroup : public Component {
 public:
  bool allow_switch_off = false;
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff();

 private:
  friend class Toggle;
  void Add(Toggle& toggle);
  void Remove(Toggle& toggle);
  void TurnedOn(Toggle& toggle);
  std::vector<WeakRef<Toggle>> toggles_;
};

}  // namespace velmora::engine::ui
