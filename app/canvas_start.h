#pragma once

// CanvasStart: the start screen and its introduction — the company logo (on the
// first launch, see IntroMode) and the application logo, each faded in and out
// by the fade canvas — after which the main level is loaded.

#include "core/enumerations.h"
#include "engine/core/action_list.h"
#include "engine/core/instance_component.h"
#include "ui/canvas_base.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasStart : public modules::generic::CanvasBase {
 public:
  using InstanceType = CanvasStart;
  static CanvasStart* Instance(engine::World& world) {
    return engine::Instance<CanvasStart>::Get(world);
  }
  static CanvasStart* Instance() { return engine::Instance<CanvasStart>::Get(); }

  IntroMode intro_mode = IntroMode::Auto;
  engine::WeakRef<engine::SceneObject> panel_images;  // holds both logos
  engine::WeakRef<engine::SceneObject> image_logo_company;
  engine::WeakRef<engine::SceneObject> image_logo_application;
  // Seconds of each logo on screen: half fading in, half fading out.
  float logo_company_showing_time = 5.0f;
  float logo_application_showing_time = 5.0f;
  // The logos are drawn for a screen whose short side is this many UI units; on a
  // shorter one (a portrait screen, whose short side is its width) they shrink to fit.
  float design_short_side = 1080.0f;

  // Called as each logo starts to show.
  engine::ActionList<> on_company_logo_shown;
  engine::ActionList<> on_application_logo_shown;

  // Activates the canvas and starts the introduction.
  void Show();
  // Whether the company logo is shown, applying intro_mode to the stored
  // VELMORA_Intro (Auto becomes Skip when it is stored; Clear deletes it and
  // becomes Auto).
  bool DecideCompanyLogo();

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateUpdate() override;

  // Scales both logos by the panel's short side (see design_short_side).
  void FitToShortSide();

 private:
  engine::Task Introduction();
  engine::Task ShowLogo(float showing_time, bool last);
  void ShowPanel(bool company, bool application);
};

}  // namespace orvant::velmora
