// The header bar's objects: a band across the top of the canvas laid out as one
// row (back, hashtags, search, help), and the content panel hanging under it.

#include <functional>
#include <string>
#include <utility>

#include "core/dictionary_actions.h"
#include "core/dictionary_features.h"
#include "core/dictionary_spins.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/canvas_header.h"
#include "ui/localized_caption.h"
#include "ui/multi_action.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"

namespace orvant::velmora::modules::generic {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;
namespace eui = ::velmora::engine::ui;
namespace style = ui_style;
using ui_building::AddImage;
using ui_building::Box;
using ui_building::Rect;
using ui_building::Stretch;

// The bar: the dialogs' window colour, opaque, with a hairline along its foot.
constexpr Vec4 kBarColor = style::kWindow;
constexpr Vec4 kContentPanelColor{0.07f, 0.08f, 0.10f, 0.96f};
constexpr Vec4 kFieldColor = style::kButtonSecondary;
constexpr Vec4 kRecordingColor{0.90f, 0.22f, 0.20f, 1.0f};
// Used twice: as the height of the hairline and as the row's foot padding, so a thicker line also
// lifts the row's items clear of it.
constexpr float kEdge = 3.0f;
constexpr float kPadding = 14.0f;
constexpr float kSpacing = 16.0f;
// Besides sizing the buttons, this is the strip kept free at the right end of the search field's
// text, so text and search buttons stay in step when it changes.
constexpr float kButtonWidth = 96.0f;
constexpr float kIconSize = 60.0f;
constexpr float kSearchIconSize = 52.0f;
constexpr float kHashtagsSize = 40.0f;
constexpr float kTextInset = 6.0f;  // above and below the hashtags
constexpr float kFieldTextSize = 38.0f;
constexpr float kFieldInset = 14.0f;  // above and below the field inside the bar
constexpr float kFieldTextInset = 26.0f;
constexpr float kContentPanelHeight = 76.0f;
constexpr float kContentTextSize = 34.0f;
constexpr float kContentIconSize = 44.0f;

// Shared text setup: the text wraps inside its box, is cut off at the foot, and lets touches
// through to whatever takes the pointer behind it. The search field's labels change some of these
// settings after the call.
eui::Text* AddLabel(SceneObject* object, float size, Vec4 color, eui::TextAnchor alignment) {
  auto* text = object->AddComponent<eui::Text>();
  text->Font_family(std::string(style::kTextFamily));
  text->Font_size(size);
  text->Font_weight(eui::FontWeight::Semi_bold);
  text->Color(color);
  text->Alignment(alignment);
  text->Horizontal_overflow(eui::HorizontalOverflow::Wrap);
  text->Vertical_overflow(eui::VerticalOverflow::Truncate);
  text->Raycast_target(false);
  return text;
}

// The icon is text drawn in the icon font, so its size is a font size. It takes no touches itself;
// inside a button they must reach the face behind it.
eui::Icon* AddIcon(SceneObject* object, const char* name, float size, Vec4 color = style::kText) {
  auto* icon = object->AddComponent<eui::Icon>();
  icon->Font_family(std::string(style::kIconFamily));
  icon->Name(name);
  icon->Font_size(size);
  icon->Alignment(eui::TextAnchor::Middle_center);
  icon->Color(color);
  icon->Raycast_target(false);
  return icon;
}

// Gives the object a preferred width for the row to lay it out by. The element is returned for
// callers that need to change the width later, as the search panel's does.
eui::LayoutElement* Fixed(SceneObject* object, float width) {
  auto* element = object->AddComponent<eui::LayoutElement>();
  element->preferred_width = width;
  return element;
}

// A button of the bar: a transparent face that takes the pointer and the icon
// the button tints (dimmed while not interactable).
eui::Button* IconButton(engine::World& world, const char* name, SceneObject* parent,
                        const char* icon_name, float icon_size = kIconSize) {
  SceneObject* face = Box(world, name, parent, Vec2(0.5f), Vec2(kButtonWidth));
  AddImage(face, Vec4(0.0f), true);
  auto* button = face->AddComponent<eui::Button>();
  eui::Icon* icon = AddIcon(Stretch(world, "Icon", face), icon_name, icon_size);
  // The tint goes to the icon because the face is fully transparent and is there only to catch
  // touches.
  button->Target_graphic(icon);
  button->colors = ui_building::ButtonTints();
  return button;
}

// Binds a click to a handler of the header; the click first drops the button's
// pressed look.
void Bind(eui::Button* button, CanvasHeader* header, void (CanvasHeader::*handler)()) {
  // The click holds only a weak reference, so a click that comes after the header is gone does
  // nothing instead of calling into a dead object.
  engine::WeakRef<CanvasHeader> weak = header;
  CanvasBase::BindResettingClick(*button, [weak, handler] {
    if (CanvasHeader* h = weak.Get()) (h->*handler)();
  });
}

// One label of the content panel: an icon and its caption on a dark field.
struct ContentArea {
  eui::Image* image = nullptr;
  eui::Text* text = nullptr;
};

// Builds one cell and returns the two parts the header goes on to use. The box starts with no size
// of its own, since the grid on the parent sizes its cells.
ContentArea BuildContentArea(engine::World& world, const char* name, SceneObject* parent,
                             const char* icon_name, Vec4 icon_color) {
  SceneObject* area = Box(world, name, parent, Vec2(0.5f), Vec2(0.0f));
  ContentArea built;
  // Shaped like a button: the library makes the labels download and delete.
  built.image = AddImage(area, style::kButtonSecondary, false);
  SceneObject* icon =
      Box(world, "Icon", area, Vec2(0.0f, 0.5f), Vec2(kContentIconSize + 16.0f), Vec2(8.0f, 0.0f));
  AddIcon(icon, icon_name, kContentIconSize, icon_color);
  SceneObject* text = Stretch(world, "Text", area);
  eui::RectTransform& rect = Rect(text);
  // With the constants above, the text is 44 + 48 = 92 narrower than the cell and its centre moves
  // right by (44 + 32) / 2 = 38. That leaves 46 + 38 = 84 on the left for the icon and 46 - 38 = 8
  // on the right.
  rect.Size_delta(Vec2(-(kContentIconSize + 48.0f), 0.0f));
  rect.Anchored_position(Vec2((kContentIconSize + 32.0f) * 0.5f, 0.0f));
  built.text = AddLabel(text, kContentTextSize, style::kText, eui::TextAnchor::Middle_left);
  return built;
}

}  // namespace

void BuildElementDictionaries(engine::World& world) {
  // The three dictionaries are made together on one root, so finding the actions one is enough to
  // know that the work is done. A second header in the same world therefore adds no duplicates.
  if (DictionaryActions::Instance(world) != nullptr) return;
  SceneObject* root = world.CreateObject("Hashtags");
  // Makes one child object per hashtag under the root and returns its component, which the
  // dictionary entry then refers to.
  const auto hashtag = [&world, root](const char* name, const char* id) {
    auto* component = world.CreateObject(name, root)->AddComponent<Hashtag>();
    component->localized_hashtag = LocalizedString{id};
    return component;
  };

  auto* actions = root->AddComponent<DictionaryActions>();
  // One id serves three purposes. For Axel, "hashtag.axel" names the child object, is the text
  // reference of its Hashtag, and is the caption reference of the dictionary entry. A new action
  // needs its row here to get any of them.
  const std::pair<FigureSkatingAction, const char*> action_ids[] = {
      {FigureSkatingAction::Axel, "hashtag.axel"},
      {FigureSkatingAction::Flip, "hashtag.flip"},
      {FigureSkatingAction::Loop, "hashtag.loop"},
      {FigureSkatingAction::Lutz, "hashtag.lutz"},
      {FigureSkatingAction::Salchow, "hashtag.salchow"},
      {FigureSkatingAction::ToeLoop, "hashtag.toe_loop"}};
  for (const auto& [action, id] : action_ids)
    actions->actions.push_back({action, hashtag(id, id), LocalizedString{id}});

  auto* features = root->AddComponent<DictionaryFeatures>();
  // Turn counts and the waltz jump share this dictionary, built the same way as the actions.
  const std::pair<FigureSkatingFeature, const char*> feature_ids[] = {
      {FigureSkatingFeature::Jump_1_Turn, "hashtag.jump_1_turn"},
      {FigureSkatingFeature::Jump_2_Turns, "hashtag.jump_2_turns"},
      {FigureSkatingFeature::Jump_3_Turns, "hashtag.jump_3_turns"},
      {FigureSkatingFeature::Jump_4_Turns, "hashtag.jump_4_turns"},
      {FigureSkatingFeature::Waltz_jump, "hashtag.waltz_jump"}};
  for (const auto& [feature, id] : feature_ids)
    features->features.push_back({feature, hashtag(id, id), LocalizedString{id}});

  auto* spins = root->AddComponent<DictionarySpins>();
  // The direction of rotation is kept in a dictionary of its own, apart from the jump and its
  // turns.
  const std::pair<FigureSkatingSpin, const char*> spin_ids[] = {
      {FigureSkatingSpin::Counterclockwise, "hashtag.counterclockwise"},
      {FigureSkatingSpin::Clockwise, "hashtag.clockwise"}};
  for (const auto& [spin, id] : spin_ids)
    spins->spins.push_back({spin, hashtag(id, id), LocalizedString{id}});
}

// Builds the whole object tree first, then adds CanvasHeader to the canvas object itself, hands it
// the parts, and connects the events last. height_fraction is the share of the canvas height that
// the bar takes, so it belongs between 0 and 1.
CanvasHeader* BuildCanvasHeader(engine::World& world, SceneObject* canvas_object,
                                float height_fraction) {
  BuildElementDictionaries(world);

  // The band across the top; its picture takes the pointer, so touches on the
  // bar never reach the 3D view.
  SceneObject* band = Stretch(world, "Panel Header", canvas_object);
  eui::RectTransform& band_rect = Rect(band);
  // Anchors are fractions of the canvas with 1 at the top: a height_fraction of 0.1 puts the foot
  // of the band at 0.9, and the band keeps that share when the canvas changes size.
  band_rect.Anchor_min(Vec2(0.0f, 1.0f - height_fraction));
  band_rect.Anchor_max(Vec2(1.0f, 1.0f));
  AddImage(band, kBarColor, true);
  SceneObject* edge = Stretch(world, "Edge", band);
  eui::RectTransform& edge_rect = Rect(edge);
  edge_rect.Anchor_min(Vec2(0.0f, 0.0f));
  edge_rect.Anchor_max(Vec2(1.0f, 0.0f));
  // With both anchors on the band's foot and the pivot at the line's own foot, the line grows
  // upwards and stays inside the band.
  edge_rect.Pivot(Vec2(0.5f, 0.0f));
  edge_rect.Size_delta(Vec2(0.0f, kEdge));
  AddImage(edge, style::kWindowEdge, false);

  // The content panel under the band, hidden until the library shows its sizes.
  SceneObject* content = Stretch(world, "Panel Content Control", band);
  eui::RectTransform& content_rect = Rect(content);
  content_rect.Anchor_min(Vec2(0.0f, 0.0f));
  content_rect.Anchor_max(Vec2(1.0f, 0.0f));
  // The pivot at the top makes the panel hang down from the band's foot, the reverse of the
  // hairline above. As a child of the band it follows the bar at whatever height it is given.
  content_rect.Pivot(Vec2(0.5f, 1.0f));
  content_rect.Size_delta(Vec2(0.0f, kContentPanelHeight));
  AddImage(content, kContentPanelColor, true);
  // Two cells side by side, or one above the other in a narrow bar (the header
  // sets the grid for the bar's width).
  auto* content_grid = content->AddComponent<eui::GridLayoutGroup>();
  // With 8 above and 8 below, the panel's height of 76 leaves 60 for a single row, which is just
  // the icon box of 44 + 16. Changing one of these numbers means checking the others.
  content_grid->padding = {24.0f, 24.0f, 8.0f, 8.0f};
  content_grid->spacing = Vec2(24.0f, 8.0f);
  content_grid->fixed_column_count = 2;
  content_grid->shrink_to_fit = false;
  content_grid->child_alignment = eui::LayoutAlignment::MiddleLeft;
  const ContentArea download =
      BuildContentArea(world, "Image Area Download", content, "file_download", style::kAccent);
  const ContentArea erase =
      BuildContentArea(world, "Image Area Delete", content, "delete_outline", style::kMuted);

  // The row: back, hashtags, search, recording mark, done, sandwich, help.
  SceneObject* row = Stretch(world, "Panel Header Items", band);
  auto* layout = row->AddComponent<eui::HorizontalLayoutGroup>();
  layout->padding = {kPadding, kPadding, 0.0f, kEdge};
  layout->spacing = kSpacing;
  // The hashtags and search panels are created with zero size, so they rely on the row to stretch
  // them to its height; their widths come from their layout elements.
  layout->child_force_expand_cross = true;
  layout->child_alignment = eui::LayoutAlignment::MiddleLeft;

  eui::Button* back = IconButton(world, "Button Back", row, "arrow_back");
  Fixed(&back->Object(), kButtonWidth);

  SceneObject* hashtags = Box(world, "Panel Hashtags", row, Vec2(0.5f), Vec2(0.0f));
  // This is the row's one flexible item. It takes the width the fixed items leave over, which
  // pushes the search panel and the buttons after it to the right.
  hashtags->AddComponent<eui::LayoutElement>()->flexible_width = 1.0f;
  SceneObject* hashtags_text_object = Stretch(world, "Text Hashtags", hashtags);
  Rect(hashtags_text_object).Size_delta(Vec2(0.0f, -2.0f * kTextInset));
  eui::Text* hashtags_text =
      AddLabel(hashtags_text_object, kHashtagsSize, style::kText, eui::TextAnchor::Middle_left);
  hashtags_text->Line_spacing(0.9f);

  // The search panel: the field, with the search and cancel buttons over its
  // right end. A narrow bar hides the field and keeps the search button.
  SceneObject* input = Box(world, "Panel Input", row, Vec2(0.5f), Vec2(0.0f));
  // 620 is only the starting width. The element is handed to the header as panel_input_layout, so
  // the header can adjust it.
  eui::LayoutElement* input_layout = Fixed(input, 620.0f);
  // The frame holds the field and its texts but not the search buttons, which are children of the
  // panel around it. That is what lets the frame be hidden while the search button stays.
  SceneObject* frame = Stretch(world, "Search Field", input);
  Rect(frame).Size_delta(Vec2(0.0f, -2.0f * kFieldInset));
  AddImage(frame, kFieldColor, true);
  auto* field = frame->AddComponent<eui::InputField>();
  field->caret_color = style::kText;
  field->selection_color = Vec4(style::kAccent.r, style::kAccent.g, style::kAccent.b, 0.45f);
  field->Character_limit(64);
  SceneObject* field_text_object = Stretch(world, "Text", frame);
  eui::RectTransform& field_text_rect = Rect(field_text_object);
  // The width shrinks by 26 + 96 = 122 and the centre moves by (26 - 96) / 2 = -35. So the text
  // starts 61 - 35 = 26 from the left and stops 61 + 35 = 96 before the right end, where the
  // buttons lie.
  field_text_rect.Size_delta(Vec2(-(kFieldTextInset + kButtonWidth), 0.0f));
  field_text_rect.Anchored_position(Vec2((kFieldTextInset - kButtonWidth) * 0.5f, 0.0f));
  eui::Text* field_text =
      AddLabel(field_text_object, kFieldTextSize, style::kText, eui::TextAnchor::Middle_left);
  field_text->Font_weight(eui::FontWeight::Regular);
  // Replaces the wrapping set by AddLabel, which would break a long query onto a second line.
  field_text->Horizontal_overflow(eui::HorizontalOverflow::Overflow);
  field->text_component = field_text;
  SceneObject* placeholder_object = Stretch(world, "Placeholder", frame);
  eui::RectTransform& placeholder_rect = Rect(placeholder_object);
  // Copied from the typed text's rectangle, so the hint sits where typing will begin. This has to
  // come after that rectangle is set.
  placeholder_rect.Size_delta(field_text_rect.Size_delta());
  placeholder_rect.Anchored_position(field_text_rect.Anchored_position());
  eui::Text* placeholder =
      AddLabel(placeholder_object, kFieldTextSize, style::kMuted, eui::TextAnchor::Middle_left);
  placeholder->Font_weight(eui::FontWeight::Regular);
  placeholder_object->AddComponent<LocalizedCaption>()->Reference(LocalizedString{"header.search"});
  field->placeholder = placeholder;
  frame->AddComponent<CanvasInputField>()->input_field = field;

  // Both search buttons take the same place: a strip 96 wide at the panel's right end, over its
  // full height. The rectangle set here replaces the centred one from IconButton, and these
  // buttons are not items of the row.
  const auto search_button = [&world, input](const char* name, const char* icon) {
    eui::Button* button = IconButton(world, name, input, icon, kSearchIconSize);
    eui::RectTransform& rect = Rect(&button->Object());
    rect.Anchor_min(Vec2(1.0f, 0.0f));
    rect.Anchor_max(Vec2(1.0f, 1.0f));
    rect.Pivot(Vec2(1.0f, 0.5f));
    rect.Size_delta(Vec2(kButtonWidth, 0.0f));
    return button;
  };
  eui::Button* start_search = search_button("Button Start Search", "search");
  eui::Button* cancel_input = search_button("Button Cancel Input", "close");
  // The two buttons lie on top of each other, so only the search button starts out active.
  cancel_input->Object().SetActive(false);

  SceneObject* recording = Box(world, "Image Recording", row, Vec2(0.5f), Vec2(28.0f));
  Fixed(recording, 28.0f);
  eui::Image* recording_image = AddImage(recording, kRecordingColor, false);
  recording->SetActive(false);

  eui::Button* done = IconButton(world, "Button Done", row, "done");
  Fixed(&done->Object(), kButtonWidth);
  done->Object().SetActive(false);
  eui::Button* sandwich = IconButton(world, "Button Sandwich", row, "menu");
  Fixed(&sandwich->Object(), kButtonWidth);
  sandwich->Object().SetActive(false);
  eui::Button* help = IconButton(world, "Button Help", row, "help_outline");
  Fixed(&help->Object(), kButtonWidth);
  // Offered once something can be opened from it (SetHelpAction).
  help->Object().SetActive(false);

  // The fields are filled after AddComponent returns, so nothing that CanvasHeader runs while it
  // is being added can count on them.
  auto* header = canvas_object->AddComponent<CanvasHeader>();
  header->panel_header = band;
  header->panel_input = input;
  header->panel_hashtags = hashtags;
  header->hashtags_text_field = hashtags_text;
  header->search_input_field = field;
  header->search_field_frame = frame;
  header->panel_input_layout = input_layout;
  header->content_layout = content_grid;
  // These four were each given a layout element by Fixed above, so the lookup finds one. The
  // search buttons have none and are left out.
  for (eui::Button* button : {back, done, sandwich, help}) {
    header->button_layouts.push_back(button->Object().GetComponent<eui::LayoutElement>());
  }
  header->start_search_button = start_search;
  header->cancel_input_button = cancel_input;
  header->back_button = back;
  header->done_button = done;
  header->sandwich_button = sandwich;
  header->help_button = help;
  header->panel_content_control = content;
  header->image_area_download = download.image;
  header->text_content_download = download.text;
  header->image_area_delete = erase.image;
  header->text_content_delete = erase.text;
  header->recording_image = recording_image;
  // Without a BackButtonActions instance in the world, back_button_action keeps its default value.
  if (BackButtonActions* actions = BackButtonActions::Instance(world))
    header->back_button_action = actions;
  // Runs after the label fields above are set and before the panel is hidden.
  header->ResetContentTexts();
  content->SetActive(false);

  // Help is not bound here, since its action is given through SetHelpAction.
  Bind(back, header, &CanvasHeader::OnClickBack);
  Bind(start_search, header, &CanvasHeader::OnClickStartSearch);
  Bind(cancel_input, header, &CanvasHeader::OnClickCancelInput);
  Bind(sandwich, header, &CanvasHeader::OnClickSandwich);
  engine::WeakRef<CanvasHeader> weak = header;
  // These listeners also hold the header weakly, as Bind does, but need the field's text and so
  // cannot go through it.
  field->On_value_changed().AddListener([weak](const std::string& text) {
    if (CanvasHeader* h = weak.Get()) h->OnSearchFieldValueChanged(text);
  });
  field->On_end_edit().AddListener([weak](const std::string& text) {
    if (CanvasHeader* h = weak.Get()) h->OnSearchFieldEndEdit(text);
  });
  // Touches on the bar and the content panel are the menu's, not the camera's.
  header->CreateBaseEventTrigger(*band);
  // The content panel is a child of the band but lies outside its rectangle, so it gets a trigger
  // of its own.
  header->CreateBaseEventTrigger(*content);
  return header;
}

}  // namespace orvant::velmora::modules::generic
