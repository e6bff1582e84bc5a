#pragma once

// ButtonContentControlGroup: the element buttons of one features panel and their
// management mode. Entering it gives every button its check box and shows the
// header's content panel with the megabytes the checked elements would download
// and free; the menu's download and delete buttons then act on the checked
// elements of the current avatar (download flow with its question and progress;
// deletion after a question, removing each archive with the unpacked bundle and
// the picture strip named by the one path builder). Leaving it, by a press on the
// group's own area, a long press, or the end of a download or deletion, brings
// every button back to normal. Enabling or disabling the group leaves it too.
//
// Sizes are megabytes of 1,000,000 bytes from the catalogue (0 for an element it
// does not list). Totals above 10, and 0, are whole numbers (rounded down);
// others have one decimal (FormatMegabytes).
//
// The header's download and delete labels are made buttons for the group in
// management mode; a menu that has its own buttons for them calls
// Active_group(world)->OnClickDownload() / OnClickDelete().

#include <string>
#include <vector>

#include "core/enumerations.h"
#include "core/localized_string.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"
#include "engine/ui/event_handlers.h"
#include "menu/button_content_control.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// "12" for 12.34, "3.4" for 3.45, "0" for 0: a whole number above 10 or at 0, else one
// decimal (cut, "." as the decimal mark).
std::string FormatMegabytes(float megabytes);
// One decimal ("12.3", "0.0"), the size beside a checked button.
std::string FormatMegabytesOneDecimal(float megabytes);

class ButtonContentControlGroup : public engine::Component, public engine::ui::PointerDownHandler {
 public:
  // --- configured in the scene ---
  // Its buttons; when none are configured, those found below the group when it is enabled.
  std::vector<engine::WeakRef<ButtonContentControl>> content_control_buttons;
  // The captions before the sizes beside a checked button.
  modules::generic::LocalizedString caption_download{"library.download"};
  modules::generic::LocalizedString caption_delete{"library.delete"};

  // The group in management mode, if any (the header's labels act on it).
  static ButtonContentControlGroup* Active_group(engine::World& world);

  // --- state ---
  float Total_size_download() const { return total_size_download; }
  float Total_size_delete() const { return total_size_delete; }
  ContentControlMode Content_control_mode() const;
  const std::vector<engine::WeakRef<ButtonContentControl>>& Content_control_buttons() const {
    return content_control_buttons;
  }
  void Register(ButtonContentControl& button);

  // --- operations ---
  void ActivateContentControl();
  void DeactivateContentControl(bool activate_main_button);
  void SetContentControlsActive(bool state);
  // Shows (or hides) the header's content panel with the two totals.
  void UpdateContentControlPanel(bool activate_content_control_panel, float total_size_download,
                                 float total_size_delete);
  // Redraws every button (after the content on the device changed).
  void UpdateButtons();
  // The menu's download and delete buttons, with the current avatar.
  void DownloadAllElements(AvatarType avatar_type);
  void DeleteAllElements(AvatarType avatar_type);
  // The same for the current avatar: the header's download and delete labels, which
  // become buttons the first time management mode shows them (unless they are already).
  void OnClickDownload();
  void OnClickDelete();

  // A press on the group's own area leaves management mode.
  void OnPointerDown(engine::ui::PointerEventData& event) override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  // Refreshes what shows the content on the device: the buttons, the information panel.
  void RefreshInformation();
  void ShowDownloadedDialog();
  void DeleteArchives(AvatarType avatar_type,
                      const std::vector<engine::WeakRef<ButtonContentControl>>& buttons);
  void ConnectHeaderLabels();
  std::string Caption(const modules::generic::LocalizedString& caption) const;

  float total_size_download = 0.0f;
  float total_size_delete = 0.0f;
  bool active_ = false;  // management mode
};

}  // namespace orvant::velmora
