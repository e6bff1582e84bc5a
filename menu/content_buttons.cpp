/*
 * Builds two pieces of the menu in code: the round element buttons with their group, and the
 * information page. Both builders follow the same order: create the root inactive, add the objects
 * and components, hand the references to the controlling component, and activate the root last.
 * That order matters because components act on their references as soon as they are enabled. Sizes
 * of an element button derive from one diameter, while the page is laid out in fixed units that
 * its component scales.
 */
#include "menu/content_buttons.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/model_figure_skater_details.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "menu/button_content_control.h"
#include "menu/button_content_control_group.h"
#include "menu/canvas_main_menu_panel_information.h"
#include "ui/button_control.h"
#include "ui/localized_caption.h"
#include "ui/rotation_control.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"

namespace orvant::velmora {

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;
namespace eui = ::velmora::engine::ui;
namespace style = ui_style;
using modules::generic::LocalizedCaption;
using modules::generic::LocalizedString;
using ui_building::AddIcon;
using ui_building::AddImage;
using ui_building::Box;
using ui_building::Rect;
using ui_building::Stretch;

// The element button's proportions, as parts of the circle's diameter.
constexpr float kCellWidth = 1.6f;
constexpr float kLabelsHeight = 0.62f;
// 1.2 * 20 / 24 = 1, so the visible disc is exactly as wide as the circle's box.
constexpr float kGlyphToDisc = 1.2f;  // the icon font's disc spans 20/24 of its size
constexpr float kDigitSize = 0.56f;
constexpr float kDownloadSize = 0.5f;
constexpr float kCheckboxSize = 0.34f;
constexpr float kDescriptionSize = 0.2f;
constexpr float kSizeLineSize = 0.16f;
// Twelve marks stand 30 degrees apart.
constexpr int kTurningMarks = 12;
// A full turn takes 360 / 270, about 1.33 seconds.
constexpr float kTurningDegreesPerSecond = -270.0f;  // clockwise on the screen

constexpr Vec4 kCircle = style::kButtonPrimary;
// Fully transparent, for images that are there to take presses without being seen.
constexpr Vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};

// The information page.
constexpr float kTitleSize = 120.0f;
constexpr float kLineSize = 40.0f;
constexpr float kLinkCaptionSize = 38.0f;
constexpr float kLinkIconSize = 48.0f;
constexpr Vec2 kLinkButtonSize{560.0f, 76.0f};
constexpr float kLinkSpacing = 12.0f;
constexpr float kWarningSize = 34.0f;

// Text may run past its box in both directions instead of being cut or wrapped. A caller that
// needs several lines sets the horizontal overflow back to Wrap afterwards, as the update notice
// and the warning do.
eui::Text* AddText(SceneObject* object, float size, Vec4 color,
                   eui::FontWeight weight = eui::FontWeight::Semi_bold) {
  eui::Text* text = ui_building::AddText(object, size, color, weight);
  text->Horizontal_overflow(eui::HorizontalOverflow::Overflow);
  text->Vertical_overflow(eui::VerticalOverflow::Overflow);
  return text;
}

// Ties the object to the localized text itself and not to a string resolved now, unlike the digit
// and the logo, which get fixed content.
void Caption(SceneObject* object, const LocalizedString& text) {
  object->AddComponent<LocalizedCaption>()->Reference(text);
}

// A band across the parent's width (less `margin` of its width on each side),
// `height` tall, its centre `y` above the parent's centre.
SceneObject* Band(engine::World& world, const char* name, SceneObject* parent, float y,
                  float height, float margin = 0.03f) {
  SceneObject* band = Box(world, name, parent, Vec2(0.5f), Vec2(0.0f, height), Vec2(0.0f, y));
  eui::RectTransform& rect = Rect(band);
  // The anchors give the width and the size delta adds nothing to it: in a parent 640 wide, the
  // default margin leaves 640 * 0.94 = 601.6. Both anchors share y = 0.5, so the height comes from
  // the size delta alone.
  rect.Anchor_min(Vec2(margin, 0.5f));
  rect.Anchor_max(Vec2(1.0f - margin, 0.5f));
  rect.Size_delta(Vec2(0.0f, height));
  return band;
}

// The ring of dots that turns with the circle while the archive downloads, round
// the download picture, its head bright and the others fading behind it, like the
// progress overlay's.
SceneObject* TurningMarks(engine::World& world, SceneObject* circle, float diameter) {
  SceneObject* marks = Stretch(world, "Turning Marks", circle);
  // Inside the disc's rim, so that nothing reaches the description below.
  const float radius = diameter * 0.39f;
  // The head's box ends at 0.39 + 0.0375 = 0.4275 of the diameter above the centre, below the rim
  // at 0.5.
  const float dot = diameter * 0.075f;
  // Fainter marks lie anticlockwise of the head: behind it as the circle turns clockwise.
  for (int i = 0; i < kTurningMarks; ++i) {
    // Mark 0 lies at the top, since its sine is 0 and its cosine 1. Mark 3 is at 90 degrees, and
    // the negated sine puts it at the left, which is the anticlockwise side.
    const float angle = 6.28318531f * static_cast<float>(i) / static_cast<float>(kTurningMarks);
    SceneObject* mark = Box(world, "Mark", marks, Vec2(0.5f), Vec2(dot),
                            Vec2(-std::sin(angle), std::cos(angle)) * radius);
    Vec4 color = style::kAccent;
    // Opacity falls from 1 at the head to about 0.76 at the next mark and 0.17 at the last; the
    // 0.15 keeps the tail from vanishing.
    color.a = 0.15f + 0.85f * std::pow(0.72f, static_cast<float>(i));
    AddIcon(mark, "fiber_manual_record", dot * 1.6f, color);
  }
  // Hidden from the start; the button's content control receives the ring as circle_turning_marks.
  marks->SetActive(false);
  return marks;
}

// One button of the information page's column: an icon at its left and the caption.
eui::Button* MakeLinkButton(engine::World& world, SceneObject* column, const char* name,
                            const char* icon_name, const LocalizedString& caption) {
  SceneObject* face = Box(world, name, column, Vec2(0.5f), kLinkButtonSize);
  eui::Image* image = AddImage(face, style::kButtonSecondary, true);
  auto* button = face->AddComponent<eui::Button>();
  button->Target_graphic(image);
  button->colors = ui_building::ButtonTints();
  SceneObject* icon = Box(world, "Icon", face, Vec2(0.0f, 0.5f),
                          Vec2(kLinkButtonSize.y, kLinkButtonSize.y), Vec2(12.0f, 0.0f));
  AddIcon(icon, icon_name, kLinkIconSize, style::kAccent);
  SceneObject* label = Stretch(world, "Caption", face);
  eui::RectTransform& rect = Rect(label);
  rect.Anchor_min(Vec2(0.0f, 0.0f));
  rect.Anchor_max(Vec2(1.0f, 1.0f));
  // Takes the icon's square and its 12 units of offset off twice, 2 * (76 + 12) = 176, which
  // leaves 384 of the button's 560 for the caption.
  rect.Size_delta(Vec2(-2.0f * (kLinkButtonSize.y + 12.0f), 0.0f));
  AddText(label, kLinkCaptionSize, style::kButtonText);
  Caption(label, caption);
  return button;
}

}  // namespace

// The cell holds the circle with the strip of labels below it: a diameter of 100 gives 160 by 162.
// BuildContentButton sizes its cell with this, so a layout that reserves room by it matches the
// real buttons.
engine::Vec2 ContentButtonCellSize(float diameter) {
  return Vec2(diameter * kCellWidth, diameter * (1.0f + kLabelsHeight));
}

// A graphic the object already has is kept; a clear image is added just when there is none. The
// group has to exist before its buttons, because BuildContentButton registers each new button in
// it.
ButtonContentControlGroup* AddContentButtonGroup(engine::SceneObject& object) {
  // The group's own area takes presses (they leave management mode).
  if (object.GetComponent<eui::Graphic>() == nullptr) AddImage(&object, kClear, true);
  return object.AddComponent<ButtonContentControlGroup>();
}

// Builds one element button below parent and registers it in group. An empty on_open is allowed: a
// click then opens nothing. The returned component belongs to the new cell object, so callers must
// not delete it.
ButtonContentControl* BuildContentButton(
    engine::World& world, engine::SceneObject& parent, ButtonContentControlGroup& group,
    const ContentButtonSpec& spec,
    std::function<void(const ModelFigureSkaterDetails& details)> on_open) {
  const float d = spec.diameter;
  const Vec2 cell_size = ContentButtonCellSize(d);
  SceneObject* cell = world.CreateObject("Element Button " + spec.digit, &parent);
  // Built inactive: every component starts with its references in place.
  cell->SetActive(false);
  eui::RectTransform& cell_rect = Rect(cell);
  cell_rect.Anchor_min(Vec2(0.5f));
  cell_rect.Anchor_max(Vec2(0.5f));
  cell_rect.Pivot(Vec2(0.5f));
  cell_rect.Size_delta(cell_size);
  AddImage(cell, kClear, true);  // the whole cell takes the pointer

  // The circle turns while downloading; the digit and the download picture lie
  // over it as siblings, so they stay upright.
  SceneObject* circle = Box(world, "Circle", cell, Vec2(0.5f, 1.0f), Vec2(d));
  // With the pivot in the middle, the position has to name the centre: half a diameter below the
  // cell's top edge, or 50 for a diameter of 100. The circle so covers the same area as the digit
  // and download boxes, and turning does not shift it.
  Rect(circle).Pivot(Vec2(0.5f));  // turns about its centre
  Rect(circle).Anchored_position(Vec2(0.0f, -0.5f * d));
  eui::Icon* disc = AddIcon(circle, "lens", d * kGlyphToDisc, kCircle);
  auto* rotation = circle->AddComponent<RotationControl>();
  rotation->rotation_speed = kTurningDegreesPerSecond;
  // The circle stands still at first; the content control gets this component to switch the
  // turning.
  rotation->SetEnabled(false);
  SceneObject* marks = TurningMarks(world, circle, d);

  SceneObject* digit_object = Box(world, "Digit", cell, Vec2(0.5f, 1.0f), Vec2(d));
  eui::Text* digit =
      AddText(digit_object, d * kDigitSize, style::kButtonText, eui::FontWeight::Bold);
  digit->Content(spec.digit);

  SceneObject* download_object = Box(world, "Download", cell, Vec2(0.5f, 1.0f), Vec2(d));
  eui::Icon* download_icon =
      AddIcon(download_object, "file_download", d * kDownloadSize, style::kButtonText);
  auto* blinking = download_object->AddComponent<AlphaBlinking>();
  // The blinking acts on the download picture alone, so the disc and the digit keep their opacity.
  blinking->graphic = download_icon;
  download_object->SetActive(false);

  const Vec2 box_size(d * kCheckboxSize);
  // The checked and unchecked boxes share one place in the top right corner, and both start
  // hidden.
  SceneObject* checked = Box(world, "Checked", cell, Vec2(1.0f, 1.0f), box_size);
  AddIcon(checked, "check_box", box_size.x, style::kAccent);
  checked->SetActive(false);
  SceneObject* unchecked = Box(world, "Unchecked", cell, Vec2(1.0f, 1.0f), box_size);
  AddIcon(unchecked, "check_box_outline_blank", box_size.x, style::kMuted);
  unchecked->SetActive(false);

  SceneObject* labels =
      Box(world, "Labels", cell, Vec2(0.5f, 0.0f), Vec2(cell_size.x, d * kLabelsHeight));
  SceneObject* description_object = Box(world, "Description", labels, Vec2(0.5f, 1.0f),
                                        Vec2(cell_size.x, d * kDescriptionSize * 1.5f));
  eui::Text* description = AddText(description_object, d * kDescriptionSize, style::kText);
  Caption(description_object, spec.description);
  const Vec2 size_line(cell_size.x, d * kSizeLineSize * 1.5f);
  SceneObject* download_line = Box(world, "Size To Download", labels, Vec2(0.5f, 0.0f), size_line);
  eui::Text* text_download = AddText(download_line, d * kSizeLineSize, style::kAccent);
  download_line->SetActive(false);
  // Lies in the same spot as the size to download, so the two lines would overlap if both were
  // shown.
  SceneObject* delete_line = Box(world, "Size To Free", labels, Vec2(0.5f, 0.0f), size_line);
  eui::Text* text_delete = AddText(delete_line, d * kSizeLineSize, style::kMuted);
  delete_line->SetActive(false);

  auto* button = cell->AddComponent<eui::Button>();
  // The tints go to the disc, since the cell's own image is transparent and would show no change.
  button->Target_graphic(disc);
  button->colors = ui_building::ButtonTints();
  // The details sit on the cell and say which element the button stands for; both the click
  // handler and the content control read them from here.
  auto* details = cell->AddComponent<ModelFigureSkaterDetails>();
  details->Action(spec.action);
  details->Feature(spec.feature);
  details->Option(FigureSkatingOption::None);
  auto* control = cell->AddComponent<ButtonControl>();
  // The handler lives in the control's list and could outlast the details, so it holds them weakly
  // and does nothing once they are gone.
  engine::WeakRef<ModelFigureSkaterDetails> weak_details = details;
  // on_open is moved into the handler and must not be used below this point.
  control->on_click_button.Add([weak_details, open = std::move(on_open)] {
    if (const ModelFigureSkaterDetails* chosen = weak_details.Get(); chosen != nullptr && open)
      open(*chosen);
  });

  auto* content = cell->AddComponent<ButtonContentControl>();
  content->main_control = control;
  content->element_details = details;
  content->image_circle = disc;
  content->circle_rotation = rotation;
  content->circle_turning_marks = marks;
  content->image_download = download_icon;
  content->download_blinking = blinking;
  content->text_digit = digit;
  content->text_description = description;
  content->text_download = text_download;
  content->text_delete = text_delete;
  content->button_checked_element = checked;
  content->button_unchecked_element = unchecked;
  content->onClickButton.Add(content, &ButtonContentControl::OnClickCheckbox);
  // Registered after its references are filled in, so the group does not receive a half-built
  // button.
  group.Register(*content);
  // Activation comes last: from here on the components can run with everything in place.
  cell->SetActive(true);
  return content;
}

// Builds the page below panel and returns its component, already active. OnEnabled writes the
// version line and hides link buttons through the component's references, so activating the root
// any earlier would leave those steps without targets.
CanvasMainMenuPanelInformation* BuildPanelInformation(engine::World& world,
                                                      engine::SceneObject& panel) {
  SceneObject* root = Stretch(world, "Panel Information", &panel);
  root->SetActive(false);
  // Everything but the page's own rect sits in the design-sized content, which the
  // component scales to the page.
  const Vec2 design(kLinkButtonSize.x + 80.0f, 900.0f);
  SceneObject* content = Box(world, "Content", root, Vec2(0.5f), design);

  // The version line belongs to the logo: both make room for the update notice.
  SceneObject* logo = Box(world, "Logo", content, Vec2(0.5f), Vec2(design.x, 160.0f));
  AddText(logo, kTitleSize, style::kText, eui::FontWeight::Bold)->Content("Velmora");
  // At 60 high and centred 110 below the logo's centre, the line covers -80 to -140 and so begins
  // exactly at the lower edge of the logo's 160-high box.
  SceneObject* version =
      Box(world, "Version", logo, Vec2(0.5f), Vec2(design.x, 60.0f), Vec2(0.0f, -110.0f));
  eui::Text* version_text = AddText(version, kLineSize, style::kMuted, eui::FontWeight::Medium);

  // The band spans y = 50 to 150. With the default values the version line ends at 285 - 140 *
  // 0.85 = 166 when there is a notice, just above the band; in the logo's usual place it would end
  // at 100 and overlap it.
  SceneObject* update = Band(world, "Panel Update", content, 100.0f, 100.0f);
  eui::Text* update_text = AddText(update, kLineSize, style::kAccent);
  update_text->Horizontal_overflow(eui::HorizontalOverflow::Wrap);
  update->SetActive(false);

  // Must equal the number of link calls below, the warning button included. The column is then 5 *
  // 76 + 4 * 12 = 428 high and, centred at -210, reaches from 4 down to -424, within the content's
  // lower edge at -450.
  const int link_count = 5;
  const float column_height =
      kLinkButtonSize.y * link_count + kLinkSpacing * static_cast<float>(link_count - 1);
  SceneObject* column = Box(world, "Panel Buttons", content, Vec2(0.5f),
                            Vec2(kLinkButtonSize.x, column_height), Vec2(0.0f, -210.0f));
  auto* layout = column->AddComponent<eui::VerticalLayoutGroup>();
  layout->spacing = kLinkSpacing;
  layout->child_alignment = eui::LayoutAlignment::UpperCenter;
  layout->child_force_expand_cross = true;

  // Added before the buttons, because their click handlers need the component's address.
  auto* info = root->AddComponent<CanvasMainMenuPanelInformation>();
  using Handler = void (CanvasMainMenuPanelInformation::*)(eui::Button*);
  auto link = [&](const char* name, const char* icon, const char* caption, Handler handler) {
    eui::Button* button = MakeLinkButton(world, column, name, icon, LocalizedString{caption});
    // The handler copies info, button and the method pointer, since the locals of this function
    // are gone by the time of a click.
    button->On_click().AddListener([info, button, handler] { (info->*handler)(button); });
    return button;
  };
  info->button_site = link("Button Site", "public", "library.button_site",
                           &CanvasMainMenuPanelInformation::OnClickGoToSite);
  info->button_license_agreement =
      link("Button License Agreement", "description", "library.button_license_agreement",
           &CanvasMainMenuPanelInformation::OnClickReadLicenseAgreement);
  info->button_privacy_policy =
      link("Button Privacy Policy", "security", "library.button_privacy_policy",
           &CanvasMainMenuPanelInformation::OnClickReadPrivacyPolicy);
  info->button_write_to_developers =
      link("Button Write To Developers", "mail", "library.button_write_to_developers",
           &CanvasMainMenuPanelInformation::OnClickWriteToDevelopers);
  // This button opens no link and is not in the list that UpdateVersionAndLinks checks, so that
  // method does not hide it.
  info->button_warning = link("Button Warning", "info", "library.button_warning",
                              &CanvasMainMenuPanelInformation::OnClickWarning);

  // The warning covers the buttons; a click on it closes it.
  SceneObject* warning = Box(world, "Panel Warning", content, Vec2(0.5f),
                             Vec2(kLinkButtonSize.x + 40.0f, 460.0f), Vec2(0.0f, -210.0f));
  // The window is 600 by 460 with the same centre as the 560 by 428 column, so it extends past the
  // buttons by 20 at each side and 16 above and below.
  eui::Image* warning_image = AddImage(warning, style::kWindow, true);
  auto* warning_button = warning->AddComponent<eui::Button>();
  warning_button->Target_graphic(warning_image);
  // The whole window is the button, so without this a press would tint all of it.
  warning_button->Transition(eui::Transition::None);
  warning_button->On_click().AddListener(
      [info, warning_button] { info->OnClickHideWarning(warning_button); });
  SceneObject* warning_text_object = Stretch(world, "Text Warning", warning, 36.0f);
  eui::Text* warning_text =
      AddText(warning_text_object, kLineSize, style::kText, eui::FontWeight::Regular);
  warning_text->Horizontal_overflow(eui::HorizontalOverflow::Wrap);
  Caption(warning_text_object, LocalizedString{"library.warning"});
  warning->SetActive(false);

  info->panel_information = root;
  info->content_rect_transform = &Rect(content);
  info->design_size = design;
  info->panel_logo_rect_transform = &Rect(logo);
  // The logo object serves as both the panel and the button reference; UpdatePanelInformation
  // moves and scales it through this one, and the version line follows as its child.
  info->button_logo_rect_transform = &Rect(logo);
  info->panel_update_rect_transform = &Rect(update);
  info->panel_buttons_rect_transform = &Rect(column);
  info->panel_warning_rect_transform = &Rect(warning);
  info->text_field_current_app_version = version_text;
  info->text_field_latest_app_or_bundle_version = update_text;
  // Comes after the last reference is set, since enabling the component fills in the page at once.
  root->SetActive(true);
  return info;
}

}  // namespace orvant::velmora
