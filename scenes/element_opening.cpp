/*
 * Opens one skater element when a component starts, by one of two routes that both lead to
 * StartAnimationScene. BundleOpening builds the model itself from a bundle file it was given;
 * ElementChoiceOpening looks an element up by key and hands it to AssetsInstantiateControl, which
 * reports back through callbacks. Failures are logged on both routes, and the bundle route also
 * tries to show a dialog. The managers are looked up through the world, and an absent one either
 * ends the opening or skips an optional step.
 */
#include "scenes/element_opening.h"

#include <cmath>
#include <utility>

#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/element_key_choice.h"
#include "content/folders_manager.h"
#include "core/settings_control.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "menu/canvas_main_menu.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "viewer/textures_manager.h"

namespace orvant::velmora::scenes {
namespace {

using modules::generic::CanvasDialog;
using modules::generic::CanvasFade;
using modules::generic::DialogState;
using modules::generic::LocalizationManager;

// The chosen spin (the stored preference) against the spin the skater was made
// with: the clockwise skater is the mirror image, its base's x scale negative.
void MirrorForChosenSpin(ModelFigureSkater& skater, FigureSkatingSpin chosen) {
  engine::Transform* base = skater.Model_base_transform();
  if (base == nullptr) return;
  // Taking the absolute scale first makes the result independent of the present sign, so a
  // repeated call does not flip the skater back: (-2, 2, 2) becomes (2, 2, 2) when the spins match
  // and stays (-2, 2, 2) when they differ.
  const engine::Vec3 scale = glm::abs(base->Local_scale());
  const float sign = skater.Spin() == chosen ? 1.0f : -1.0f;
  base->Local_scale(engine::Vec3(sign * scale.x, scale.y, scale.z));
  skater.UpdateTrialsLocations();
}

// The current element becomes the skater's: the menu and a restart see it chosen.
void ChooseElementOf(ModelsControl& models, const ModelFigureSkater& skater) {
  // The spin is deliberately not copied: it stays the stored preference, which MirrorForChosenSpin
  // is later given to compare with the skater's own.
  ModelFigureSkaterDetails* details = models.Current_model_details();
  if (details == nullptr) return;
  details->Avatar(skater.Avatar_type());
  details->Action(skater.Action());
  details->Feature(skater.Feature());
  details->Option(skater.Option());
}

}  // namespace

// Logs before looking for the dialog, so the message is recorded even in a world without a dialog
// or localization.
void ShowOpeningFailure(engine::World& world, const std::string& message) {
  engine::Log(engine::Severity::Error, message);
  CanvasDialog* dialog = CanvasDialog::Instance(world);
  LocalizationManager* localization = LocalizationManager::Instance(world);
  if (dialog == nullptr || localization == nullptr) return;
  int order = -1;
  // One above the fade's order, so a fade at 10 gives the dialog 11; without a fade the order
  // stays -1.
  if (const CanvasFade* fade = CanvasFade::Instance(world)) order = fade->Basic_sorting_order() + 1;
  dialog->Dialog_state(DialogState::Waiting);
  dialog->Show(
      localization->Dialog_bundle_not_opened(),
      [dialog] {
        dialog->Hide();
        dialog->Dialog_state(DialogState::Accepted);
      },
      "\n" + message, order);
}

void BundleOpening::OnStart() {
  engine::World& world = World();
  if (!failure_.empty()) {
    ShowOpeningFailure(world, failure_);
    return;
  }
  // Moving the member out leaves this component without a share of the file, so the local one is
  // released on every return below.
  std::shared_ptr<engine::bundle::BundleFile> file = std::move(file_);
  ModelsControl* models = ModelsControl::Instance(world);
  const engine::bundle::Template* source =
      file != nullptr && file->Is_loaded() ? file->Default_template() : nullptr;
  if (models == nullptr || source == nullptr) {
    ShowOpeningFailure(world, name_ + ": the bundle has no scene");
    return;
  }
  // Installed just for the InstantiateModel call below; it refers to the template inside the file,
  // so the file must stay loaded until that call returns.
  models->model_extras_handler = SkaterExtrasHandler(*source);
  engine::SceneObject* object = models->InstantiateModel(source);
  // The handler reads the template, which goes with the file.
  models->model_extras_handler = nullptr;
  auto* skater = object != nullptr ? object->GetComponent<ModelFigureSkater>() : nullptr;
  // A skater whose clip has no length is refused like a missing one. The object may exist even so,
  // and is destroyed before the file is unloaded.
  if (skater == nullptr || skater->Total_animation_time() <= 0.0f) {
    if (object != nullptr) world.Destroy(object);
    file->Unload();
    ShowOpeningFailure(world, name_ + ": the bundle's skater model cannot be made from it");
    return;
  }
  ChooseElementOf(*models, *skater);
  const ModelFigureSkaterDetails* details = models->Current_model_details();
  // Without details the skater is compared with its own spin, which gives a positive sign and no
  // mirroring.
  MirrorForChosenSpin(*skater, details != nullptr ? details->Spin() : skater->Spin());
  if (const SettingsControl* settings = SettingsControl::Instance(world)) {
    skater->SetQuality(settings->Graphics_quality(),
                       models->Show_anatomy() ? VisibilityType::Complex : VisibilityType::Model,
                       false);
  }
  const engine::Transform* base = skater->Model_base_transform();
  // A mirrored base has a negative x scale, so the collider is given absolute values: (-1, 1, 1)
  // becomes (1, 1, 1). Without a base it gets a unit scale.
  skater->CreateModelCollider(base != nullptr ? glm::abs(base->Local_scale()) : engine::Vec3(1.0f));
  models->Object().SetActive(true);
  // The instance holds what it draws; the file's share goes back before the renderer does.
  file->Unload();
  engine::Log(engine::Severity::Message, "Opened " + name_);
  StartAnimationScene(world);
  // The picture strip beside the view, recorded the first time, when there is a
  // device folder to keep it in.
  if (FoldersManager::Instance(world) != nullptr) {
    if (TexturesManager* textures = TexturesManager::Instance(world)) {
      textures->OpenFramesSliderTexture(*skater, TexturesManager::MemoryFailureDialog(world),
                                        TexturesManager::StorageFailureDialog(world, true));
    }
  }
  // Reached only when the model was built and the scene started; each failure above returns with
  // the flag untouched.
  opened_ = true;
}

void ElementChoiceOpening::OnStart() {
  engine::World& world = World();
  AssetsManager* assets = AssetsManager::Instance(world);
  ModelsControl* models = ModelsControl::Instance(world);
  AssetsInstantiateControl* instantiation = AssetsInstantiateControl::Instance(world);
  // The details are checked here because they are dereferenced below, when the found element is
  // written into them.
  if (assets == nullptr || models == nullptr || models->Current_model_details() == nullptr ||
      instantiation == nullptr) {
    engine::Log(engine::Severity::Error,
                "The element " + key_ + " cannot be opened: no content is configured (--config)");
    return;
  }
  const ElementKeyChoice choice = FindElementByKey(*assets, key_);
  if (!choice.Found()) {
    engine::Log(engine::Severity::Error, choice.error);
    return;
  }
  ChooseElement(*models->Current_model_details(), *choice.element);
  // The callbacks hold the world pointer and a copy of the key instead of this component, so they
  // do not depend on its lifetime, only on the world's.
  engine::World* w = &world;
  const std::string key = key_;
  // The scene starts from the success callback, not after this call, so code that needs the opened
  // model belongs in that callback.
  instantiation->CheckAssetBundleAndInstantiate(
      choice.element, nullptr, nullptr, true, true, nullptr, nullptr,
      [w, key] {
        engine::Log(engine::Severity::Message, "Opened " + key);
        StartAnimationScene(*w);
      },
      nullptr,
      [key] {
        engine::Log(engine::Severity::Error, "The element " + key + " could not be opened");
      });
}

}  // namespace orvant::velmora::scenes
