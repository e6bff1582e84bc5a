#pragma once

// Selectable: the base of controls. It follows the pointer (hovered, pressed)
// and the selection, resolves the visual state and cross-fades the target
// graphic's tint to that state's colour over unscaled time (fade_duration of the
// ColorBlock), so controls keep responding while the time scale is 0.
// A control is interactable when its own flag is set and no CanvasGroup above
// it says otherwise.

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/color_transition.h"
#include "engine/ui/event_handlers.h"

namespace velmora::engine::ui {

class Graphic;

enum class Transition { None, Color_tint };

class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler {
 public:
  ColorBlock colors;

  bool Interactable() const { return interactable_; }
  void Interactable(bool interactable) { interactable_ = interactable; }
  // Own flag and every CanvasGroup above.
  bool Is_interactable() const;
  ui::Transition Transition() const { return transition_; }
  void Transition(ui::Transition transition) { transition_ = transition; }
  // Defaults to a Graphic on the same object.
  Graphic* Target_graphic() const { return target_graphic_.Get(); }
  void Target_graphic(Graphic* graphic);

  SelectionState Current_state() const;
  bool Is_pressed() const { return pressed_ && hovered_; }
  bool Is_hovered() const { return hovered_; }
  bool Is_selected() const { return selected_; }

  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnSelect() override;
  void OnDeselect() override;

  void OnCreated() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisabled() override;

 private:
  void ApplyTransition(bool instant);

  bool interactable_ = true;
  ui::Transition transition_ = ui::Transition::Color_tint;
  WeakRef<Graphic> target_graphic_;
  bool hovered_ = false;
  bool pressed_ = false;
  bool selected_ = false;
  ColorTransition fade_;
};

}  // namespace velmora::engine::ui
