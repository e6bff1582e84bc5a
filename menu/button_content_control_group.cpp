/*
 * Runs the management mode of one group of element buttons: it adds up the catalogue sizes of the
 * checked elements, shows the two totals in the header, and downloads or deletes the checked
 * archives. ActivateContentControl and DeactivateContentControl keep the mode flag, the totals,
 * the buttons and the header panel in step. The header labels find the group through Active_group
 * at the click and then use the same two operations as the menu. Both operations first collect the
 * checked buttons that qualify, then start a flow that ends in callbacks; these hold the group
 * weakly, refresh the displays and leave the mode.
 */
#include "menu/button_content_control_group.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

#include "content/asset_bundles_manager.h"
#include "content/assets_manager.h"
#include "content/files_manager.h"
#include "core/model_figure_skater_details.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "model/models_control.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_base.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_header.h"
#include "ui/canvas_progress.h"
#include "ui/dialog_localized_kit.h"
#include "ui/effective_text.h"
#include "ui/ui_building.h"

namespace orvant::velmora {

namespace {

using modules::generic::CanvasDialog;
using modules::generic::CanvasFade;
using modules::generic::CanvasHeader;
using modules::generic::DialogState;
using modules::generic::LocalizationManager;
using modules::generic::LocalizedDialogTexts;
using modules::generic::SortingOrderOf;
using Severity = engine::Severity;

constexpr double kBytesToMegabytes = 0.000001;

// The product is taken in double and narrowed at the end, so a length of 3,450,000 bytes gives
// 3.45. A null info, the case of an unlisted element or of no bundles manager, counts as 0.
float Megabytes(const AssetBundleFileInfo* info) {
  return info != nullptr ? static_cast<float>(static_cast<double>(info->Length) * kBytesToMegabytes)
                         : 0.0f;
}

// Without a model, or with one set to Auto, the answer is Dummy, so the catalogue and file lookups
// below are never asked about Auto.
AvatarType CurrentAvatar(engine::World& world) {
  const ModelsControl* models = ModelsControl::Instance(world);
  const ModelFigureSkaterDetails* details =
      models != nullptr ? models->Current_model_details() : nullptr;
  const AvatarType avatar = details != nullptr ? details->Avatar() : AvatarType::Dummy;
  return avatar == AvatarType::Auto ? AvatarType::Dummy : avatar;
}

// The text in the current language; empty without a localization manager.
std::string LocalText(engine::World& world, const char* id) {
  const LocalizationManager* localization = LocalizationManager::Instance(world);
  return localization != nullptr ? localization->Text(id) : std::string();
}

// `property` picks the texts from the localization manager and `name` is then unused. Without a
// manager, `name` builds the keys instead: "dialog_delete_avatar" gives
// "dialog_delete_avatar.message", ".first" and ".second". The result is a copy, so it does not
// depend on the manager afterwards.
LocalizedDialogTexts Kit(engine::World& world, const char* name,
                         const LocalizedDialogTexts& (LocalizationManager::*property)() const) {
  if (const LocalizationManager* localization = LocalizationManager::Instance(world))
    return (localization->*property)();
  const std::string base(name);
  return LocalizedDialogTexts{{base + ".message"}, {base + ".first"}, {base + ".second"}, {}};
}

// A dialog must sort above the fade or a covered screen would hide it. Without a fade the order is
// 0 + 1 = 1.
int OrderAboveFade(engine::World& world) {
  const CanvasFade* fade = CanvasFade::Instance(world);
  return (fade != nullptr ? SortingOrderOf(*fade) : 0) + 1;
}

// One is added after taking the larger order: a fade at 5 and a progress canvas at 8 give 9, above
// both.
int OrderAboveFadeAndProgress(engine::World& world) {
  const CanvasFade* fade = CanvasFade::Instance(world);
  const CanvasProgress* progress = CanvasProgress::Instance(world);
  return std::max(fade != nullptr ? SortingOrderOf(*fade) : 0,
                  progress != nullptr ? SortingOrderOf(*progress) : 0) +
         1;
}

// The catalogue entry of the avatar's group for the element (option None), when it is
// downloadable content; without an assets manager every element counts as such.
bool IsArchiveEntry(engine::World& world, AvatarType avatar, FigureSkatingAction action,
                    FigureSkatingFeature feature) {
  AssetsManager* assets = AssetsManager::Instance(world);
  if (assets == nullptr) return true;
  const ModelElement* element =
      assets->GetModelElement(avatar, action, feature, FigureSkatingOption::None);
  return element != nullptr && element->Is_asset_bundle;
}

// Without a files manager an archive counts as absent, so DeleteAllElements then finds nothing to
// delete and asks no question.
bool ArchivePresent(engine::World& world, AvatarType avatar, FigureSkatingAction action,
                    FigureSkatingFeature feature) {
  const FilesManager* files = FilesManager::Instance(world);
  return files != nullptr &&
         files->AssetBundleExistsOnDevice(avatar, action, feature, FigureSkatingOption::None);
}

}  // namespace

std::string FormatMegabytesOneDecimal(float megabytes) {
  return EffectiveText::FloatToString(megabytes, 1, ".", "'");
}

// The bound is strict and 0 is compared exactly: 10.5 becomes "10", while 10 itself and a tiny
// size such as 0.04 go through the one-decimal form.
std::string FormatMegabytes(float megabytes) {
  if (megabytes > 10.0f || megabytes == 0.0f)
    return std::to_string(static_cast<int64_t>(std::floor(megabytes)));
  return FormatMegabytesOneDecimal(megabytes);
}

ContentControlMode ButtonContentControlGroup::Content_control_mode() const {
  return active_ ? ContentControlMode::Active : ContentControlMode::Inactive;
}

// Registering a button twice adds nothing, since the list is compared by pointer. Entries whose
// button is gone stay in the list, which is why the loops over it test for null.
void ButtonContentControlGroup::Register(ButtonContentControl& button) {
  for (const auto& known : content_control_buttons) {
    if (known.Get() == &button) return;
  }
  content_control_buttons.emplace_back(&button);
  button.content_control_group = this;
}

std::string ButtonContentControlGroup::Caption(
    const modules::generic::LocalizedString& caption) const {
  return modules::generic::ResolveLocalizedText(World(), caption);
}

// Both totals are counted again from zero, so a repeated call while the mode is on refreshes them
// and does not add to them. With a checked 3.4 MB element on the device and a checked 2.1 MB one
// that is not, the totals become 3.4 to delete and 2.1 to download.
void ButtonContentControlGroup::ActivateContentControl() {
  engine::World& world = World();
  active_ = true;
  total_size_download = 0.0f;
  total_size_delete = 0.0f;
  const AvatarType avatar = CurrentAvatar(world);
  const AssetBundlesManager* bundles = AssetBundlesManager::Instance(world);
  for (const auto& weak : content_control_buttons) {
    ButtonContentControl* button = weak.Get();
    if (button == nullptr) continue;
    const float size =
        Megabytes(bundles != nullptr
                      ? bundles->GetAssetBundleFileInfo(avatar, button->Action(), button->Feature(),
                                                        FigureSkatingOption::None)
                      : nullptr);
    // A checked element counts in one total only: what is on the device can be freed, what is not
    // can be fetched.
    if (button->Is_checked()) {
      if (ArchivePresent(world, avatar, button->Action(), button->Feature()))
        total_size_delete += size;
      else
        total_size_download += size;
    }
    // Unchecked buttons get their size too, as they may be checked later in the mode.
    button->ActivateContentItems(size);
  }
  UpdateContentControlPanel(true, total_size_download, total_size_delete);
}

// It does not test the flag, so it can be called with the mode already off, as OnEnabled does; the
// buttons and the header panel are then reset all the same. `activate_main_button` goes to each
// button and decides whether its normal click is enabled again.
void ButtonContentControlGroup::DeactivateContentControl(bool activate_main_button) {
  active_ = false;
  total_size_download = 0.0f;
  total_size_delete = 0.0f;
  for (const auto& weak : content_control_buttons) {
    if (ButtonContentControl* button = weak.Get())
      button->DeactivateContentItems(activate_main_button);
  }
  UpdateContentControlPanel(false, 0.0f, 0.0f);
}

void ButtonContentControlGroup::SetContentControlsActive(bool state) {
  for (const auto& weak : content_control_buttons) {
    if (ButtonContentControl* button = weak.Get()) button->SetContentControlActive(state);
  }
}

// Each button gets its own download flag back, so a redraw does not change how a button with a
// running download is shown.
void ButtonContentControlGroup::UpdateButtons() {
  for (const auto& weak : content_control_buttons) {
    if (ButtonContentControl* button = weak.Get())
      button->UpdateButton(button->Download_without_content_control());
  }
}

ButtonContentControlGroup* ButtonContentControlGroup::Active_group(engine::World& world) {
  for (ButtonContentControlGroup* group : world.FindObjectsOfType<ButtonContentControlGroup>()) {
    if (group->active_) return group;
  }
  return nullptr;
}

void ButtonContentControlGroup::OnClickDownload() { DownloadAllElements(CurrentAvatar(World())); }

void ButtonContentControlGroup::OnClickDelete() { DeleteAllElements(CurrentAvatar(World())); }

// Called each time the panel is shown. A Button already on an area marks it as connected, so a
// listener is added once and a button the menu placed there itself is left alone.
void ButtonContentControlGroup::ConnectHeaderLabels() {
  CanvasHeader* header = CanvasHeader::Instance(World());
  if (header == nullptr) return;
  engine::World* world = &World();
  const std::pair<engine::ui::Image*, engine::ui::Text*> labels[] = {
      {header->image_area_download.Get(), header->Text_content_download()},
      {header->image_area_delete.Get(), header->Text_content_delete()}};
  for (std::size_t i = 0; i < std::size(labels); ++i) {
    auto [area, text] = labels[i];
    if (area == nullptr || area->Object().GetComponent<engine::ui::Button>() != nullptr) continue;
    area->Raycast_target(true);
    auto* button = area->Object().AddComponent<engine::ui::Button>();
    if (text != nullptr) button->Target_graphic(text);
    button->colors = ui_building::ButtonTints();
    const bool download = i == 0;
    // The listener captures the world and not this group, because the header serves whichever
    // group is in management mode. The group is looked up at the click, so the label still works
    // after this one is gone. Index 0 of the table is the download label, index 1 the delete
    // label.
    button->On_click().AddListener([world, download] {
      ButtonContentControlGroup* group = Active_group(*world);
      if (group == nullptr) return;
      if (download)
        group->OnClickDownload();
      else
        group->OnClickDelete();
    });
  }
}

void ButtonContentControlGroup::UpdateContentControlPanel(bool activate_content_control_panel,
                                                          float download_megabytes,
                                                          float delete_megabytes) {
  CanvasHeader* header = CanvasHeader::Instance(World());
  if (header == nullptr) return;
  modules::generic::SetActiveIfChanged(header->Panel_content_control(),
                                       activate_content_control_panel);
  // Hiding returns before the labels are connected, so they become buttons only once the panel is
  // really shown.
  if (!activate_content_control_panel) {
    header->ResetContentTexts();
    return;
  }
  ConnectHeaderLabels();
  // The unit carries its leading space: 12.34 gives the caption, then ": 12", a space and the
  // unit's text.
  const std::string unit = " " + Caption({"message_memory_size_in_mb"});
  if (engine::ui::Text* text = header->Text_content_download())
    text->Content(Caption(header->text_content_download_caption) + ": " +
                  FormatMegabytes(download_megabytes) + unit);
  if (engine::ui::Text* text = header->Text_content_delete())
    text->Content(Caption(header->text_content_delete_caption) + ": " +
                  FormatMegabytes(delete_megabytes) + unit);
}

void ButtonContentControlGroup::RefreshInformation() {
  UpdateButtons();
  // The information panel and the menu's update notice follow the list to update.
  if (AssetBundlesManager* bundles = AssetBundlesManager::Instance(World()))
    bundles->On_asset_bundles_list_changed().Invoke();
}

// Downloads the checked elements that are downloadable and not on the device. The mode is left
// only when the download ends, in `finished`; the early returns leave the mode and the check marks
// as they are.
void ButtonContentControlGroup::DownloadAllElements(AvatarType avatar_type) {
  engine::World& world = World();
  AssetBundlesManager* bundles = AssetBundlesManager::Instance(world);
  if (bundles == nullptr) {
    engine::Log(Severity::Warning, "No asset bundles manager: nothing can be downloaded");
    return;
  }
  // A click while a download runs is ignored, so a second one is not started over it.
  if (bundles->Asset_bunle_is_downloading()) return;
  const AssetBundlesGeneration* generation = bundles->Current_asset_bundle_generation();
  std::vector<AssetBundleDownloadingData> entries;
  for (const auto& weak : content_control_buttons) {
    const ButtonContentControl* button = weak.Get();
    if (button == nullptr || !button->Is_checked()) continue;
    const FigureSkatingAction action = button->Action();
    const FigureSkatingFeature feature = button->Feature();
    // Presence is asked again here, so an element checked in order to be freed is not fetched.
    if (!IsArchiveEntry(world, avatar_type, action, feature) ||
        ArchivePresent(world, avatar_type, action, feature))
      continue;
    AssetBundleDownloadingData data;
    if (const AssetBundleFileInfo* info = bundles->GetAssetBundleFileInfo(
            avatar_type, action, feature, FigureSkatingOption::None);
        info != nullptr && generation != nullptr) {
      data = MakeDownloadingData(*info, *generation);
    } else {
      // Not listed: size 0, which the download flow answers with the server's dialog.
      data.Avatar_type = avatar_type;
      data.Action = action;
      data.Feature = feature;
      if (generation != nullptr) {
        data.Asset_name =
            generation->GetAssetBundleName(avatar_type, action, feature, FigureSkatingOption::None);
        data.Filename = generation->GetAssetBundleZipFilename(avatar_type, action, feature,
                                                              FigureSkatingOption::None);
      }
    }
    entries.push_back(std::move(data));
  }
  if (entries.empty()) return;

  engine::WeakRef<ButtonContentControlGroup> self = this;
  // All three endings come here, with true for success only. The group is held weakly because it
  // may be destroyed while the download runs. On success the update list is rebuilt before
  // RefreshInformation raises the change event, so its listeners read the new list; the progress
  // overlay goes before the closing dialog is shown.
  auto finished = [self](bool succeeded) {
    ButtonContentControlGroup* group = self.Get();
    if (group == nullptr) return;
    if (succeeded) {
      if (AssetBundlesManager* manager = AssetBundlesManager::Instance(group->World()))
        manager->MakeLatestAssetBundlesListToUpdate();
    }
    group->RefreshInformation();
    if (succeeded) {
      if (CanvasProgress* progress = CanvasProgress::Instance(group->World())) progress->Hide();
      group->ShowDownloadedDialog();
    }
    group->DeactivateContentControl(true);
  };
  bundles->DownloadAssetBundles(
      std::move(entries),
      Kit(world, "dialog_download_avatar", &LocalizationManager::Dialog_download_avatar),
      /*show_progress=*/true, nullptr, [finished] { finished(true); },
      [finished] { finished(false); }, [finished] { finished(false); });
}

void ButtonContentControlGroup::ShowDownloadedDialog() {
  engine::World& world = World();
  CanvasDialog* dialog = CanvasDialog::Instance(world);
  if (dialog == nullptr) return;
  engine::World* world_pointer = &world;
  dialog->Show(
      Kit(world, "dialog_avatar_downloaded", &LocalizationManager::Dialog_avatar_downloaded),
      [world_pointer, dialog] {
        // A fast duration of exactly -1 stands for "not set", and the default duration is used in
        // its place.
        if (CanvasFade* fade = CanvasFade::Instance(*world_pointer)) {
          const float fast = fade->Screen_fast_fade_duration();
          fade->FadeIn(nullptr, nullptr, true,
                       fast == -1.0f ? fade->Screen_default_fade_duration() : fast);
        }
        dialog->Hide();
        dialog->Dialog_state(DialogState::Accepted);
      },
      {}, OrderAboveFade(world));
}

// The targets are fixed before the question is asked and travel with the avatar type inside the
// answer. Changing the avatar or the check marks while the dialog is open therefore does not
// change which buttons' archives are deleted.
void ButtonContentControlGroup::DeleteAllElements(AvatarType avatar_type) {
  engine::World& world = World();
  const AssetBundlesManager* bundles = AssetBundlesManager::Instance(world);
  std::vector<engine::WeakRef<ButtonContentControl>> targets;
  float total = 0.0f;
  for (const auto& weak : content_control_buttons) {
    ButtonContentControl* button = weak.Get();
    if (button == nullptr || !button->Is_checked()) continue;
    const FigureSkatingAction action = button->Action();
    const FigureSkatingFeature feature = button->Feature();
    if (!IsArchiveEntry(world, avatar_type, action, feature) ||
        !ArchivePresent(world, avatar_type, action, feature))
      continue;
    targets.emplace_back(button);
    if (bundles != nullptr)
      total += Megabytes(
          bundles->GetAssetBundleFileInfo(avatar_type, action, feature, FigureSkatingOption::None));
  }
  // With nothing to delete no question appears and the mode stays on.
  if (targets.empty()) return;
  CanvasDialog* dialog = CanvasDialog::Instance(world);
  if (dialog == nullptr) {
    // Nothing is deleted without the user's answer.
    engine::Log(Severity::Warning, "No dialog canvas: the elements are not deleted");
    return;
  }
  // For three elements of 12.34 MB together the suffix is " 12 ", the unit and a full stop, then
  // on a new line the elements text with ": 3". That second line is left out when its text is
  // empty.
  std::string suffix =
      " " + FormatMegabytes(total) + " " +
      modules::generic::ResolveLocalizedText(world, {"message_memory_size_in_mb"}) + ".";
  if (const std::string elements = LocalText(world, "message_delete_elements"); !elements.empty())
    suffix += "\n" + elements + ": " + std::to_string(targets.size());

  engine::WeakRef<ButtonContentControlGroup> self = this;
  // The dialog is closed before the group is checked, so it does not stay open if the group is
  // gone. Only an accepted answer deletes, but both answers refresh the displays and leave the
  // mode.
  auto answer = [self, dialog, avatar_type, targets](bool accepted) {
    dialog->Hide();
    dialog->Dialog_state(accepted ? DialogState::Accepted : DialogState::Canceled);
    ButtonContentControlGroup* group = self.Get();
    if (group == nullptr) return;
    if (accepted) group->DeleteArchives(avatar_type, targets);
    group->RefreshInformation();
    group->DeactivateContentControl(true);
  };
  dialog->Show(
      Kit(world, "dialog_delete_avatar", &LocalizationManager::Dialog_delete_avatar),
      [answer] { answer(true); }, [answer] { answer(false); }, suffix,
      OrderAboveFadeAndProgress(world));
}

void ButtonContentControlGroup::DeleteArchives(
    AvatarType avatar_type, const std::vector<engine::WeakRef<ButtonContentControl>>& buttons) {
  FilesManager* files = FilesManager::Instance(World());
  if (files == nullptr) return;
  // A button destroyed while the question was open is skipped, since its action and feature can no
  // longer be read.
  for (const auto& weak : buttons) {
    const ButtonContentControl* button = weak.Get();
    if (button == nullptr) continue;
    // The archive with its unpacked bundle and picture strip, named as when they were made.
    files->DeleteElementFiles(avatar_type, button->Action(), button->Feature(),
                              FigureSkatingOption::None);
  }
}

void ButtonContentControlGroup::OnPointerDown(engine::ui::PointerEventData& /*event*/) {
  if (active_) DeactivateContentControl(true);
}

// A configured list is taken as it is. Buttons found by the search stay in the list, so later
// enablings do not search again.
void ButtonContentControlGroup::OnEnabled() {
  if (content_control_buttons.empty()) {
    for (ButtonContentControl* button :
         Object().GetComponentsInChildren<ButtonContentControl>(true))
      Register(*button);
  }
  DeactivateContentControl(true);
}

// Without this the header would go on showing the content panel of a group that is switched off.
void ButtonContentControlGroup::OnDisabled() { DeactivateContentControl(true); }

}  // namespace orvant::velmora
