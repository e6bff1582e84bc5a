/*
 * Switches a full-screen image on and off to block touches, and sets pointer_is_over_menu and
 * is_active to match, even when there is no image.
 */
#include "ui/canvas_lock_screen.h"

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"

namespace orvant::velmora::modules::generic {

void CanvasLockScreen::OnCreated() {
  CanvasBase::OnCreated();
  // An image assigned beforehand is kept; the children are searched only when none is set.
  if (!image_lock_screen)
    image_lock_screen = Object().GetComponentInChildren<engine::ui::Image>(true);
}

void CanvasLockScreen::Show() {
  if (engine::ui::Image* image = image_lock_screen.Get())
    SetActiveIfChanged(&image->Object(), true);
  pointer_is_over_menu = true;
  is_active = true;
}

void CanvasLockScreen::Hide() {
  if (engine::ui::Image* image = image_lock_screen.Get())
    SetActiveIfChanged(&image->Object(), false);
  pointer_is_over_menu = false;
  is_active = false;
}

}  // namespace orvant::velmora::modules::generic
