#pragma once

// AssetsInstantiateControl: opens an element. It makes sure the element's
// archive is on the device (asking the content downloads for it when it is
// not), has the bundle loader take the skater template out of it, makes the
// model through the content manager (mirrored for the clockwise spin, with the
// graphics quality, its colour and its bound collider), hands the picture strip
// of the frames slider to whoever records it, and reports through the
// caller's callbacks. Each failure shows its dialog; nothing is left half
// written and the model shown before stays until a new one is made.
//
// One element at a time: a choice made while an element is being opened (or
// while a download runs) is ignored, and the chosen element in models control
// goes back to the one being opened, so that what the user sees and what is
// opened agree.
//
// The downloads are reached through ArchiveFetcher (archive_fetcher.h), the
// first live component that implements it.
//
// Study entries (option Study) are sequences, not skater models: a study
// sequence that is part of the level is shown as it is; one from an archive is
// copied from its template under the parent. Neither becomes the current model
// nor replaces the skater, and no picture strip is made for it.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/enumerations.h"
#include "core/model_element.h"
#include "engine/core/instance_component.h"
#include "engine/core/scene_object.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class Model;

class AssetsManager;

// What the instantiation asks of the study mode above it (the study control
// implements it): a study sequence that is part of the level, for an entry that
// is not an archive entry.
class StudySequencesLink {
 public:
  virtual ~StudySequencesLink() = default;
  // The sequence's root object for the entry's avatar, action, feature and
  // option (active or not); null when the level has none.
  virtual engine::SceneObject* FindStudySequence(const ModelElement& model_element) const = 0;
};

class AssetsInstantiateControl : public engine::InstanceComponent<AssetsInstantiateControl> {
 public:
  using Callback = std::function<void()>;
  // Handles the picture strip of a freshly made skater (records or loads it);
  // the instantiation waits for the task. Called only when the caller asked
  // for a strip.
  using FramesSliderStrip = std::function<engine::Task(Model& model)>;

  static constexpr const char* kNullElementText =
      "Cannot instantiate model because ModelElement is null!";
  static constexpr const char* kNoInternetText = "No internet connection!";
  static constexpr const char* kNoCatalogueText = "Cannot collect asset bundle files list!";
  static constexpr const char* kNoCatalogueEntryText = "Cannot get asset bundle files info file!";

  // --- configured in the scene ---
  // Show the progress overlay while an existing picture strip is loaded.
  bool show_progress_for_existing_textures = false;
  // Bound by the level to the slider textures; unset: no strip is made.
  FramesSliderStrip frames_slider_strip;

  // Starts opening `model_element` unless an element is being opened or a
  // download runs; false when it did not start. `model_details` is the
  // requesting control; `parent_transform` receives the model. Every callback
  // may be empty.
  bool CheckAssetBundleAndInstantiate(ModelElement* model_element, engine::Component* model_details,
                                      engine::Transform* parent_transform,
                                      bool show_downloading_progress, bool create_frames_slider,
                                      Callback before_download_asset = nullptr,
                                      Callback before_instantiate_object = nullptr,
                                      Callback after_instantiate_object = nullptr,
                                      Callback on_cancel = nullptr, Callback on_error = nullptr);
  // An element is being opened.
  bool Is_instantiating() const { return instantiating; }

  // --- dialogs: each stops the application's time until its button is pressed ---
  void ShowExtractingDataErrorDialog();
  void ShowLowMemoryDialog();
  void ShowInsufficientMemoryDialog(int64_t insufficient_memory_size);
  void ShowCannotWriteToStorageDialog(int64_t insufficient_storage_size);
  void ShowCannotReadStorageDialog(int64_t reading_storage_error_value);
  // Hides the progress, fades the screen in and shows the extracting error;
  // its button hides the dialog and the progress, then calls `action_on_error`.
  void OnAssetBundleLoadingError(Callback action_on_error);

  // A running instantiation ends with the component: its flags are cleared
  // and the screen unlocked, so that the next choice is not ignored.
  void OnDisabled() override;

 private:
  struct ChosenElement {
    AvatarType avatar = AvatarType::Dummy;
    FigureSkatingAction action = FigureSkatingAction::None;
    FigureSkatingFeature feature = FigureSkatingFeature::None;
    FigureSkatingOption option = FigureSkatingOption::None;
    FigureSkatingSpin spin = FigureSkatingSpin::Counterclockwise;
  };
  struct Request {
    ModelElement* element = nullptr;
    ChosenElement chosen;
    engine::WeakRef<engine::SceneObject> parent;
    bool has_parent = false;
    bool show_downloading_progress = false;
    bool create_frames_slider = false;
    Callback before_download_asset;
    Callback before_instantiate_object;
    Callback after_instantiate_object;
    Callback on_cancel;
    Callback on_error;
  };

  engine::Task CheckAndInstantiateModel(Request request);
  // The download of a missing archive; false when the instantiation ends
  // there (`failed` says whether as a failure).
  engine::Task DownloadMissingArchive(Request& request, bool& go_on, bool& failed);
  void Fail(Request& request);
  void Finish(Request& request);
  void ShowTimeStoppingDialog(const char* kit, bool hide_progress);
  void LockScreen(bool locked);
  void RestoreChosenElement() const;
  // The copy of a study entry's template under `parent`; null when none was made.
  engine::SceneObject* InstantiateStudySequence(ModelElement& element, engine::SceneObject* parent);

  bool instantiating = false;
  ChosenElement opening;
  ModelElement* opening_element = nullptr;
  // The content manager whose catalogue holds opening_element, when one does.
  engine::WeakRef<AssetsManager> opening_element_owner;
  bool opening_element_owned = false;
};

}  // namespace orvant::velmora
