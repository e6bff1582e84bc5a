/*
 * Opens one chosen element at a time: a request is accepted or refused at once, and an accepted
 * one runs on as a task that fetches a missing archive, loads the prefab, creates the scene object
 * and reports through the caller's callbacks. The task spans many frames in which managers and
 * canvases can go away, so lookups are repeated after waits. The instantiating flag is the shared
 * guard: it is set on acceptance and cleared when the task ends or the component is disabled. The
 * dialogs at the end tell the user about extraction, memory and storage errors.
 */
#include "content/assets_instantiate_control.h"

#include <string>
#include <utility>

#include "content/archive_fetcher.h"
#include "content/asset_bundle_prefab_loader.h"
#include "content/assets_manager.h"
#include "core/find_link.h"
#include "core/model_figure_skater_details.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "model/model.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "ui/canvas_base.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_lock_screen.h"
#include "ui/canvas_progress.h"

namespace orvant::velmora {

using modules::generic::CanvasDialog;
using modules::generic::CanvasFade;
using modules::generic::CanvasLockScreen;
using modules::generic::LocalizedDialogTexts;

namespace {

// Builds the text keys from the kit's name: "dialog_low_memory_error" gives
// "dialog_low_memory_error.message" and "dialog_low_memory_error.first". No second caption is set,
// matching the empty second callback these dialogs are shown with.
LocalizedDialogTexts DialogKit(std::string_view kit) {
  LocalizedDialogTexts texts;
  texts.Message.id = std::string(kit) + ".message";
  texts.Button_caption_first.id = std::string(kit) + ".first";
  return texts;
}

// Callers may leave out a callback; an empty one is skipped here, so the flow needs no checks of
// its own.
void Call(const AssetsInstantiateControl::Callback& callback) {
  if (callback) callback();
}

// One above the fade canvas; the dialog's own order without a fade.
int AboveFade(engine::World& world) {
  const CanvasFade* fade = CanvasFade::Instance(world);
  return fade != nullptr ? modules::generic::SortingOrderOf(*fade) + 1 : -1;
}

}  // namespace

// True means the request was accepted, not that the object exists; the outcome comes later through
// the callbacks. A refused request returns false and runs none of them.
bool AssetsInstantiateControl::CheckAssetBundleAndInstantiate(
    ModelElement* model_element, engine::Component* /*model_details*/,
    engine::Transform* parent_transform, bool show_downloading_progress, bool create_frames_slider,
    Callback before_download_asset, Callback before_instantiate_object,
    Callback after_instantiate_object, Callback on_cancel, Callback on_error) {
  if (model_element == nullptr) {
    engine::Log(engine::Severity::Error, kNullElementText);
    return false;
  }
  const ArchiveFetcher* fetcher = FindLink<ArchiveFetcher>(World());
  const AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World());
  // Besides this control's own flag, a download or prefab load started elsewhere also blocks the
  // request, since the task would wait on the same fetcher and loader states.
  if (instantiating || (fetcher != nullptr && fetcher->Is_downloading()) ||
      (loader != nullptr && loader->Prefab_is_loading())) {
    engine::Log(engine::Severity::Warning, "An element is being opened; the choice of " +
                                               model_element->Asset_name + " is ignored.");
    RestoreChosenElement();
    return false;
  }

  Request request;
  request.element = model_element;
  // The choice is copied now because the user can change the details during the waits. The spin of
  // the current model's details, when there is one, replaces the element's own.
  request.chosen = {model_element->Avatar_type, model_element->Action, model_element->Feature,
                    model_element->Option, model_element->Spin};
  if (const ModelsControl* models = ModelsControl::Instance(World())) {
    if (const ModelFigureSkaterDetails* details = models->Current_model_details()) {
      request.chosen.spin = details->Spin();
    }
  }
  if (parent_transform != nullptr) {
    request.parent = &parent_transform->Object();
    request.has_parent = true;
  }
  request.show_downloading_progress = show_downloading_progress;
  request.create_frames_slider = create_frames_slider;
  request.before_download_asset = std::move(before_download_asset);
  request.before_instantiate_object = std::move(before_instantiate_object);
  request.after_instantiate_object = std::move(after_instantiate_object);
  request.on_cancel = std::move(on_cancel);
  request.on_error = std::move(on_error);
  opening = request.chosen;
  opening_element = model_element;
  // An element of the content manager's catalogue goes with the manager: when the
  // level is torn down the manager may go first, and its elements with it.
  opening_element_owner = {};
  opening_element_owned = false;
  // Ownership is decided by address: the element counts as the manager's only if it is the very
  // object stored in one of its groups, not an equal copy. OnDisabled relies on this before it
  // touches the element.
  if (AssetsManager* assets = AssetsManager::Instance(World())) {
    for (const AvatarGroup& group : assets->avatar_groups) {
      for (const ModelElement& element : group.Model_elements) {
        if (&element == model_element) opening_element_owned = true;
      }
    }
    if (opening_element_owned) opening_element_owner = assets->Weak<AssetsManager>();
  }
  // Set before the task starts: a level's own study sequence can finish without a single wait, and
  // setting the flag afterwards could then overwrite the false written by Finish.
  instantiating = true;
  StartTask(CheckAndInstantiateModel(std::move(request)));
  return true;
}

// Puts the details back to the element being opened after another choice was refused. Without an
// opening of this control there is no saved choice to return to, so a refusal caused only by the
// fetcher or loader changes nothing.
void AssetsInstantiateControl::RestoreChosenElement() const {
  if (!instantiating) return;
  ModelsControl* models = ModelsControl::Instance(World());
  ModelFigureSkaterDetails* details = models ? models->Current_model_details() : nullptr;
  if (details == nullptr) return;
  details->Avatar(opening.avatar);
  details->Action(opening.action);
  details->Feature(opening.feature);
  details->Option(opening.option);
  details->Spin(opening.spin);
}

void AssetsInstantiateControl::LockScreen(bool locked) {
  CanvasLockScreen* lock = CanvasLockScreen::Instance(World());
  if (lock == nullptr) return;
  if (locked) {
    lock->Show();
  } else {
    lock->Hide();
  }
}

// Each ending of the task comes through here, directly or by way of Fail; an exit without it would
// leave later requests refused. The lock screen is not touched, so the paths that lock it must
// unlock it themselves.
void AssetsInstantiateControl::Finish(Request& request) {
  if (request.element != nullptr) request.element->Is_instantiating = false;
  instantiating = false;
  opening_element = nullptr;
}

// Does the work of Finish for an opening cut short, without the request at hand, and runs none of
// its callbacks. The element's flag is written only if the manager that owns the element is still
// there.
void AssetsInstantiateControl::OnDisabled() {
  if (!instantiating) return;
  const bool element_alive = !opening_element_owned || opening_element_owner.Get() != nullptr;
  if (opening_element != nullptr && element_alive) opening_element->Is_instantiating = false;
  opening_element = nullptr;
  instantiating = false;
  LockScreen(false);
}

// The error callback runs while instantiating is still true, so a new request made from inside it
// is refused.
void AssetsInstantiateControl::Fail(Request& request) {
  Call(request.on_error);
  Finish(request);
}

// Reports through two flags: go_on true means the archive is on the device; go_on false with
// failed true makes the caller run on_error; both false end the request quietly. The references
// stay valid because the caller's coroutine holds the request and both flags while it awaits this
// one.
engine::Task AssetsInstantiateControl::DownloadMissingArchive(Request& request, bool& go_on,
                                                              bool& failed) {
  // Failure is the preset result, so the early exits below need only unlock the screen, log and
  // return.
  go_on = false;
  failed = true;
  ModelElement& element = *request.element;
  AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World());
  ArchiveFetcher* fetcher = FindLink<ArchiveFetcher>(World());
  LockScreen(true);
  if (fetcher == nullptr || loader == nullptr) {
    LockScreen(false);
    engine::Log(engine::Severity::Warning,
                "No content downloads to fetch " +
                    (loader ? loader->ArchiveFilename(element) : element.Asset_name));
    co_return;
  }
  if (fetcher->Catalogue_is_empty()) fetcher->StartCatalogueCheck();
  if (!fetcher->Internet_is_reachable()) {
    LockScreen(false);
    engine::Log(engine::Severity::Warning, kNoInternetText);
    co_return;
  }
  // Waits for the check started above or one already running. A fetcher that disappears also ends
  // the wait, hence the fresh lookup and the second test for an empty catalogue.
  auto catalogue_ready = engine::While([this] {
    const ArchiveFetcher* current = FindLink<ArchiveFetcher>(World());
    return current != nullptr && current->Catalogue_is_checking();
  });
  co_await std::move(catalogue_ready);
  fetcher = FindLink<ArchiveFetcher>(World());
  if (fetcher == nullptr || fetcher->Catalogue_is_empty()) {
    LockScreen(false);
    engine::Log(engine::Severity::Warning, kNoCatalogueText);
    co_return;
  }
  const std::optional<ArchiveCatalogueEntry> entry = fetcher->FindCatalogueEntry(
      element.Avatar_type, element.Action, element.Feature, element.Option);
  if (!entry) {
    LockScreen(false);
    engine::Log(engine::Severity::Warning, kNoCatalogueEntryText);
    co_return;
  }
  // The archive's name comes from the element; the catalogue must agree with it.
  const std::string filename = loader->ArchiveFilename(element);
  if (entry->filename != filename) {
    LockScreen(false);
    engine::Log(engine::Severity::Warning, "The catalogue lists \"" + entry->filename +
                                               "\" for the element whose archive is \"" + filename +
                                               "\"; nothing is downloaded.");
    co_return;
  }

  // Identity comes from the element, size and checksum from the catalogue entry.
  ArchiveDownloadRequest download;
  download.avatar_type = element.Avatar_type;
  download.asset_name = element.Asset_name;
  download.action = element.Action;
  download.feature = element.Feature;
  download.option = element.Option;
  download.spin = element.Spin;
  download.filename = filename;
  download.file_size_in_bytes = entry->length;
  // Decimal megabytes: 25,000,000 bytes become 25.0.
  download.file_size_in_megabytes = static_cast<double>(entry->length) * 0.000001;
  download.sha256 = entry->sha256;
  // Unlocked before the download begins, so that the download's own questions and cancel can be
  // reached.
  LockScreen(false);
  engine::World* world = &World();
  ArchiveDownloadCallbacks callbacks;
  // The callbacks hold the world and look the fetcher up when they run, so they depend on neither
  // this control nor the present fetcher pointer. The failure callback does not run on_error; that
  // is decided after the wait below.
  callbacks.on_failure = [world] {
    if (ArchiveFetcher* current = FindLink<ArchiveFetcher>(*world)) current->CancelDownloading();
  };
  // on_cancel is copied, not moved, so the request stays whole for the rest of the task.
  callbacks.on_cancel = [world, on_cancel = request.on_cancel] {
    if (ArchiveFetcher* current = FindLink<ArchiveFetcher>(*world)) current->CancelDownloading();
    Call(on_cancel);
  };
  fetcher->DownloadArchive(download, request.show_downloading_progress, std::move(callbacks));

  // A frame passes before the first look at Is_downloading, because a false reading ends the wait
  // at once.
  co_await engine::NextFrame();
  auto downloaded = engine::While([this] {
    const ArchiveFetcher* current = FindLink<ArchiveFetcher>(World());
    return current != nullptr && current->Is_downloading();
  });
  co_await std::move(downloaded);
  fetcher = FindLink<ArchiveFetcher>(World());
  if (fetcher == nullptr || fetcher->Last_download_canceled()) {
    failed = false;  // the download flow has said what happened
    co_return;
  }
  co_await engine::EndOfFrame();
  // Success is judged by the archive being on the device, not by the download having ended.
  if (!loader->ArchiveExistsOnDevice(element)) {
    LockScreen(false);
    engine::Log(engine::Severity::Warning,
                "The download of " + filename + " ended without the archive on the device.");
    co_return;
  }
  go_on = true;
  failed = false;
}

// The request is taken by value so that it lives in the coroutine for the whole opening, after the
// starting call has returned.
engine::Task AssetsInstantiateControl::CheckAndInstantiateModel(Request request) {
  ModelElement& element = *request.element;
  if (!element.Is_asset_bundle) {
    // A study sequence that is part of the level needs no bundle.
    const StudySequencesLink* study = FindLink<StudySequencesLink>(World());
    // This short path runs only after_instantiate_object, not the two earlier callbacks. If the
    // level has no such sequence, the flow goes on below and needs a prefab from the loader.
    if (engine::SceneObject* sequence = study ? study->FindStudySequence(element) : nullptr) {
      sequence->SetActive(true);
      element.Active_model = sequence;
      Call(request.after_instantiate_object);
      Finish(request);
      co_return;
    }
  }
  element.Is_instantiating = true;
  AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World());
  const bool archive_exists = loader != nullptr && loader->ArchiveExistsOnDevice(element);
  // Runs even when the archive is already on the device and nothing will be downloaded.
  Call(request.before_download_asset);

  if (element.Is_asset_bundle && !archive_exists) {
    bool go_on = false;
    bool failed = false;
    co_await DownloadMissingArchive(request, go_on, failed);
    if (!go_on) {
      if (failed) {
        Fail(request);
      } else {
        Finish(request);
      }
      co_return;
    }
  }

  // Loading starts only once a running fade has ended; without a fade canvas there is no wait.
  auto fade_gone = engine::While([this] {
    const CanvasFade* fade = CanvasFade::Instance(World());
    return fade != nullptr && fade->Is_fading();
  });
  co_await std::move(fade_gone);

  loader = AssetBundlePrefabLoader::Instance(World());
  if (element.Is_asset_bundle && loader != nullptr) {
    loader->LoadPrefabFromAssetBundle(element, element.Option != FigureSkatingOption::Study);
    auto loaded = engine::While([this] {
      const AssetBundlePrefabLoader* current = AssetBundlePrefabLoader::Instance(World());
      return current != nullptr && current->Prefab_is_loading();
    });
    co_await std::move(loaded);
  }
  loader = AssetBundlePrefabLoader::Instance(World());
  // Covers a missing loader, a failed load and an element outside any bundle for which the loader
  // holds no prefab.
  if (loader == nullptr || loader->Prefab(element) == nullptr) {
    // A refused archive has had its extracting error from the loader already.
    if (loader == nullptr || loader->Last_result() != PrefabLoadingResult::Extracting_failed) {
      ShowExtractingDataErrorDialog();
    }
    // The flow stays open until the dialog is answered, so on_error comes after the user has seen
    // it. Without a dialog canvas the wait ends immediately.
    auto answered = engine::While([this] {
      const CanvasDialog* dialog = CanvasDialog::Instance(World());
      return dialog != nullptr && dialog->Is_active();
    });
    co_await std::move(answered);
    if (CanvasDialog* dialog = CanvasDialog::Instance(World())) dialog->Hide();
    if (CanvasProgress* progress = CanvasProgress::Instance(World())) progress->Hide();
    if (CanvasFade* fade = CanvasFade::Instance(World())) fade->HideImmediately();
    LockScreen(false);
    Fail(request);
    co_return;
  }

  Call(request.before_instantiate_object);
  AssetsManager* assets = AssetsManager::Instance(World());
  // The parent is resolved only now, after the waits; if it comes back null, the object is created
  // without a parent.
  engine::SceneObject* parent = request.has_parent ? request.parent.Get() : nullptr;
  engine::SceneObject* object = nullptr;
  if (element.Option == FigureSkatingOption::Study) {
    object = InstantiateStudySequence(element, parent);
  } else if (assets != nullptr) {
    object = assets->InstantiateObject(element, parent ? &parent->Transform() : nullptr,
                                       request.chosen.spin);
  }
  if (object == nullptr) {
    // on_error is handed over here, so the request ends with Finish; Fail would run it a second
    // time. With a dialog canvas it runs when the user dismisses the message, by which time
    // instantiating has been cleared.
    OnAssetBundleLoadingError(request.on_error);
    if (element.Is_asset_bundle) loader->ForgetPrefab(element);
    LockScreen(false);
    Finish(request);
    co_return;
  }

  if (!object->Active_self()) object->SetActive(true);
  auto* model = object->GetComponent<Model>();
  auto* skater = dynamic_cast<ModelFigureSkater*>(model);
  const ModelsControl* models = ModelsControl::Instance(World());
  // The strip is made only when asked for, for a skater, with a strip function set and a current
  // model known to models control. It is awaited, so after_instantiate_object comes later.
  if (request.create_frames_slider && skater != nullptr && frames_slider_strip && models &&
      models->Current_model() != nullptr) {
    co_await frames_slider_strip(*skater);
  }
  if (skater != nullptr && skater->Avatar_type() == AvatarType::Dummy && assets != nullptr) {
    skater->SetColor(assets->GetAvatarColor(AvatarType::Dummy));
  }

  // Held weakly because the object can be destroyed during the wait. A destroyed model, or a study
  // sequence without a Model component, reads as null and ends the wait.
  engine::WeakRef<Model> made = model;
  auto initialized = engine::While([made] {
    const Model* current = made.Get();
    return current != nullptr && current->Is_initializing();
  });
  co_await std::move(initialized);
  co_await engine::EndOfFrame();
  Call(request.after_instantiate_object);
  LockScreen(false);
  Finish(request);
}

engine::SceneObject* AssetsInstantiateControl::InstantiateStudySequence(
    ModelElement& element, engine::SceneObject* parent) {
  const AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World());
  const engine::bundle::Template* prefab = loader ? loader->Prefab(element) : nullptr;
  auto* render = engine::Instance<engine::render::RenderSystem>::Get(World());
  if (prefab == nullptr || render == nullptr) return nullptr;
  // Copied as it is, beside the skater: models control never sees it.
  engine::SceneObject* object =
      engine::bundle::Instantiate(*prefab, World(), nullptr, render->Backend());
  if (object == nullptr) return nullptr;
  object->Name(prefab->name);
  if (parent != nullptr) object->Transform().SetParent(&parent->Transform(), false);
  element.Active_model = object;
  return object;
}

// --- dialogs ---

void AssetsInstantiateControl::ShowTimeStoppingDialog(const char* kit, bool hide_progress) {
  // Without a canvas this returns before time is stopped: the dialog's button is what starts it
  // again, so a scale of 0 would otherwise have nothing here to reset it to 1.
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  if (dialog == nullptr) {
    engine::Log(engine::Severity::Warning, std::string("No dialog canvas for ") + kit);
    return;
  }
  engine::World* world = &World();
  world->Time().Time_scale(0.0f);
  dialog->Show(
      DialogKit(kit),
      [world, hide_progress] {
        world->Time().Time_scale(1.0f);
        if (CanvasDialog* shown = CanvasDialog::Instance(*world)) shown->Hide();
        if (hide_progress) {
          if (CanvasProgress* progress = CanvasProgress::Instance(*world)) progress->Hide();
        }
      },
      {}, AboveFade(*world));
}

void AssetsInstantiateControl::ShowExtractingDataErrorDialog() {
  ShowTimeStoppingDialog("dialog_extracting_data_error", true);
}

void AssetsInstantiateControl::ShowLowMemoryDialog() {
  ShowTimeStoppingDialog("dialog_low_memory_error", false);
}

// The size does not reach the dialog; the message is the fixed text of its kit. The two storage
// dialogs below treat their value the same way.
void AssetsInstantiateControl::ShowInsufficientMemoryDialog(int64_t /*insufficient_memory_size*/) {
  ShowTimeStoppingDialog("dialog_insufficient_memory_error", false);
}

void AssetsInstantiateControl::ShowCannotWriteToStorageDialog(
    int64_t /*insufficient_storage_size*/) {
  ShowTimeStoppingDialog("dialog_writing_to_storage_error", false);
}

void AssetsInstantiateControl::ShowCannotReadStorageDialog(
    int64_t /*reading_storage_error_value*/) {
  ShowTimeStoppingDialog("dialog_reading_from_storage_error", false);
}

// Unlike the dialogs above, this one leaves time running and brings the fade in under the message.
// The error callback waits for the button, or runs at once when there is no dialog canvas.
void AssetsInstantiateControl::OnAssetBundleLoadingError(Callback action_on_error) {
  engine::World* world = &World();
  if (CanvasProgress* progress = CanvasProgress::Instance(*world)) progress->Hide();
  if (CanvasFade* fade = CanvasFade::Instance(*world)) fade->FadeIn();
  CanvasDialog* dialog = CanvasDialog::Instance(*world);
  if (dialog == nullptr) {
    Call(action_on_error);
    return;
  }
  dialog->Show(
      DialogKit("dialog_extracting_data_error"),
      [world, action_on_error = std::move(action_on_error)] {
        if (CanvasDialog* shown = CanvasDialog::Instance(*world)) shown->Hide();
        if (CanvasProgress* progress = CanvasProgress::Instance(*world)) progress->Hide();
        Call(action_on_error);
      },
      {}, AboveFade(*world));
}

}  // namespace orvant::velmora
