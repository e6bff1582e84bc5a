/*
 * Plays the start sequence as a task. Show hides the progress canvas and starts Introduction,
 * which asks DecideCompanyLogo whether the company logo comes first, then shows the application
 * logo and asks the start level's manager to load the main scene. ShowPanel picks the visible logo
 * and ShowLogo times it through the fade canvas, so each logo is switched before its fade begins.
 * The logos are rescaled in every late update to follow the panel's size.
 */
#include "app/canvas_start.h"

#include <algorithm>

#include "app/level_manager_start.h"
#include "core/settings_store.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"

namespace orvant::velmora {

namespace {

using modules::generic::CanvasFade;

void SetActive(const engine::WeakRef<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.Get(); o != nullptr && o->Active_self() != active)
    o->SetActive(active);
}

}  // namespace

void CanvasStart::OnCreated() {
  CanvasBase::OnCreated();
  // ShowPanel turns the panel on as well as the logos off, so the panel has to be hidden after it.
  ShowPanel(false, false);
  SetActive(panel_images, false);
}

void CanvasStart::OnEnabled() { CanvasBase::OnEnabled(); }

void CanvasStart::OnDisabled() { CanvasBase::OnDisabled(); }

void CanvasStart::OnLateUpdate() { FitToShortSide(); }

void CanvasStart::FitToShortSide() {
  engine::SceneObject* panel = panel_images.Get();
  if (panel == nullptr || design_short_side <= 0.0f) return;
  engine::ui::RectTransform& rect = engine::ui::RequireRectTransform(*panel);
  const engine::Vec2 size = rect.Rect().Size();
  const float short_side = std::min(size.x, size.y);
  if (short_side <= 0.0f) return;
  // The cap at 1 means the logos only shrink: with a design side of 1080, a short side of 720
  // gives 0.667, while 1440 gives 1, not 1.333.
  const float scale = std::min(1.0f, short_side / design_short_side);
  for (const auto* logo : {&image_logo_company, &image_logo_application}) {
    if (engine::SceneObject* object = logo->Get())
      object->Transform().Local_scale(engine::Vec3(scale, scale, 1.0f));
  }
}

void CanvasStart::Show() {
  if (!Object().Active_self()) Object().SetActive(true);
  SetActive(panel_images, false);
  if (CanvasProgress* progress = CanvasProgress::Instance(World())) progress->Hide();
  StartTask(Introduction());
}

bool CanvasStart::DecideCompanyLogo() {
  SettingsStore* store = SettingsStore::Instance(World());
  // Only the key's presence counts, not its value; without a store it reads as not stored, so Auto
  // shows the logo.
  const bool stored = store != nullptr && store->Has_key("VELMORA_Intro");
  switch (intro_mode) {
    case IntroMode::Auto:
      if (stored) {
        intro_mode = IntroMode::Skip;
        return false;
      }
      return true;
    case IntroMode::Show:
      return true;
    case IntroMode::Skip:
      return false;
    case IntroMode::Clear:
      // A true stored implies a store, so the pointer needs no test here.
      if (stored) store->DeleteKey("VELMORA_Intro");
      intro_mode = IntroMode::Auto;
      return true;
  }
  return true;
}

void CanvasStart::ShowPanel(bool company, bool application) {
  SetActive(panel_images, true);
  SetActive(image_logo_company, company);
  SetActive(image_logo_application, application);
}

engine::Task CanvasStart::ShowLogo(float showing_time, bool last) {
  const float half = showing_time * 0.5f;
  CanvasFade* fade = CanvasFade::Instance(World());
  if (fade == nullptr) {
    co_await engine::UnscaledSeconds(showing_time);
    co_return;
  }
  // The canvas may be destroyed while this task is suspended, so every use after a wait goes
  // through the weak reference; if it is gone, the loops end and the rest is skipped.
  engine::WeakRef<CanvasFade> weak = fade->Weak<CanvasFade>();
  fade->FadeIn(half, nullptr, nullptr, true);
  // Plain loops, not a predicate wait: a capturing lambda in a co_await
  // expression is destroyed twice by the compiler we build with.
  while (weak && weak->Is_active()) co_await engine::NextFrame();
  if (CanvasFade* f = weak.Get()) f->FadeOut(half, nullptr, nullptr, !last);
  while (weak && weak->Is_active()) co_await engine::NextFrame();
}

engine::Task CanvasStart::Introduction() {
  if (DecideCompanyLogo()) {
    ShowPanel(true, false);
    on_company_logo_shown.Invoke();
    co_await ShowLogo(logo_company_showing_time, false);
  }
  ShowPanel(false, true);
  on_application_logo_shown.Invoke();
  // The last fade leaves the screen covered for the level switch.
  co_await ShowLogo(logo_application_showing_time, true);
  SetActive(panel_images, false);
  if (LevelManagerStart* level = LevelManagerStart::Instance(World())) level->LoadMainScene();
}

}  // namespace orvant::velmora
