/*
 * Builds the main menu as a tree of scene objects under one canvas and stores the parts the menu
 * needs later in its CanvasMainMenu component. A root panel below the header holds four
 * overlapping pages, and all but the first are switched off once filled. On the features page the
 * jump panels share one spin choice, so the vertical offsets of both builders have to agree. Sizes
 * start out for landscape; handlers added to on_orientation_changed rework columns, heights and
 * offsets, so the menu component must exist before its pages. Handlers hold weak references and
 * skip whatever is gone.
 */
#include "menu/main_menu_builder.h"

#include <string>
#include <utility>
#include <vector>

#include "core/model_figure_skater_details.h"
#include "core/system_language.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "menu/canvas_main_menu.h"
#include "menu/canvas_main_menu_jumps_spin.h"
#include "menu/canvas_main_menu_panel_element_features.h"
#include "menu/canvas_main_menu_panel_information.h"
#include "menu/canvas_main_menu_panel_settings.h"
#include "menu/content_buttons.h"
#include "ui/action_back_control.h"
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
using modules::generic::CanvasBase;
using ui_building::AddIcon;
using ui_building::AddImage;
using ui_building::AddText;
using ui_building::Box;
using ui_building::Rect;
using ui_building::Stretch;

// The menu's backdrop, as the start screens'; the cards a little lighter.
constexpr Vec4 kMenuBackdrop{0.045f, 0.055f, 0.075f, 1.0f};
constexpr Vec4 kCard{0.11f, 0.125f, 0.155f, 1.0f};
// The margin at one side. Bands and areas take it off their width twice, 96 units in all. It also
// separates the jumps from the bottom bar: the bar is lifted by half of it, 24, and the jumps end
// 48 above the bar's height, which leaves a gap of 24.
constexpr float kPagePadding = 48.0f;
constexpr float kTitleHeight = 130.0f;
// A jump's features start below the room the header's download and delete labels
// take while the element library is managed, so they never cover its name.
constexpr float kContentPanelRoom = 70.0f;
constexpr float kTitleSize = 60.0f;
// The height of a one-row bar, matching what the first page computes for landscape: 110 + 20 =
// 130. It only gives the jumps area its first offsets, which the layout handler sets again before
// the page is done, so a change here alone has no lasting effect.
constexpr float kBottomBarHeight = 130.0f;
// The landscape size of a jump card. Portrait keeps the width and makes the height 1.3 times as
// large, 236 to about 307.
constexpr Vec2 kJumpCell{480.0f, 236.0f};
// The share of a jump card its name takes at the top; the turns (up to two lines) below.
constexpr float kJumpNameShare = 0.52f;
constexpr Vec2 kJumpSpacing{36.0f, 36.0f};
constexpr float kJumpNameSize = 66.0f;
constexpr float kJumpTurnsSize = 36.0f;
constexpr Vec2 kBarButton{400.0f, 110.0f};
constexpr Vec2 kBarSpacing{24.0f, 20.0f};
constexpr float kBarCaptionSize = 40.0f;
constexpr float kBarIconSize = 56.0f;
// The height also decides where a jump's element buttons begin, through SpinBandHeight, so a
// taller button moves them down as well.
constexpr Vec2 kSpinButton{560.0f, 170.0f};
constexpr Vec2 kSpinSpacing{40.0f, 20.0f};
constexpr float kSpinAthlete = 130.0f;
constexpr float kSpinIconSize = 110.0f;
constexpr Vec2 kElementSpacing{36.0f, 30.0f};
constexpr float kElementDiameter = 160.0f;
constexpr Vec2 kLanguageRow{760.0f, 104.0f};
constexpr float kLanguageSize = 46.0f;

// One jump as both pages need it. The object name serves the card on the first page and the
// features panel alike, the name id gives both their title, and the turns id is used on the card
// only. The two ids are text references for LocalizedCaption, not words to show.
struct JumpEntry {
  FigureSkatingAction action;
  const char* object_name;
  const char* name_id;
  const char* turns_id;
};

// The first page's order: alphabetical in English, as the skaters know them.
constexpr JumpEntry kJumps[] = {
    {FigureSkatingAction::Axel, "Axel", "hashtag.axel", "menu.turns_axel"},
    {FigureSkatingAction::Flip, "Flip", "hashtag.flip", "menu.turns_jump"},
    {FigureSkatingAction::Loop, "Loop", "hashtag.loop", "menu.turns_jump"},
    {FigureSkatingAction::Lutz, "Lutz", "hashtag.lutz", "menu.turns_jump"},
    {FigureSkatingAction::Salchow, "Salchow", "hashtag.salchow", "menu.turns_jump"},
    {FigureSkatingAction::ToeLoop, "Toe Loop", "hashtag.toe_loop", "menu.turns_jump"},
};

struct LanguageEntry {
  SystemLanguage language;
  const char* name;  // in the language itself, never translated
};

constexpr LanguageEntry kLanguages[] = {
    {SystemLanguage::English, "English"}, {SystemLanguage::German, "Deutsch"},
    {SystemLanguage::Spanish, "Español"}, {SystemLanguage::French, "Français"},
    {SystemLanguage::Russian, "Русский"},
};

// The text gets no content of its own here: the LocalizedCaption beside it holds the id and
// supplies the words. Texts that must not follow the language, such as the language names and the
// update counter, use AddText directly.
eui::Text* AddCaption(SceneObject* object, const char* id, float size, Vec4 color,
                      eui::FontWeight weight,
                      eui::TextAnchor alignment = eui::TextAnchor::Middle_center) {
  eui::Text* text = AddText(object, size, color, weight, alignment);
  object->AddComponent<modules::generic::LocalizedCaption>()->Reference({id});
  return text;
}

// A face that takes the pointer and runs `action` (after dropping its pressed look).
eui::Button* AddButton(SceneObject* face, Vec4 color, std::function<void()> action) {
  // The image comes first because the button tints it as its target graphic, and its last argument
  // lets it take the pointer. Image and button share the object `face`, which callers rely on when
  // they fetch either component from it.
  eui::Image* image = AddImage(face, color, true);
  auto* button = face->AddComponent<eui::Button>();
  button->Target_graphic(image);
  button->colors = ui_building::ButtonTints();
  CanvasBase::BindResettingClick(*button, std::move(action));
  return button;
}

// A child of a layout group: its size, the group places it.
SceneObject* Cell(engine::World& world, const char* name, SceneObject* group, Vec2 size) {
  // The anchor is the parent's upper left corner. In a grid the group's cell_size has to match the
  // size given here, so callers pass the same constant to both; a later change of layout touches
  // the group alone.
  return Box(world, name, group, Vec2(0.0f, 1.0f), size);
}

// A band across the top of `parent`, `top` below its upper edge.
SceneObject* TopBand(engine::World& world, const char* name, SceneObject* parent, float top,
                     float height) {
  // The anchors span the parent's width but meet in height, so the size's x is a difference from
  // the parent and its y an absolute height. With the pivot on the upper edge, a new height grows
  // the band downwards and leaves its top in place; the spin choice depends on this when it goes
  // from 170 to 360 units.
  SceneObject* band = world.CreateObject(name, parent);
  eui::RectTransform& rect = Rect(band);
  rect.Anchor_min(Vec2(0.0f, 1.0f));
  rect.Anchor_max(Vec2(1.0f, 1.0f));
  rect.Pivot(Vec2(0.5f, 1.0f));
  rect.Size_delta(Vec2(-2.0f * kPagePadding, height));
  rect.Anchored_position(Vec2(0.0f, -top));
  return band;
}

// Fills its parent below `top` and above `bottom`, inside the page's side padding.
void PlaceBetween(eui::RectTransform& rect, float top, float bottom) {
  // With anchors on all four sides the size is what is taken off the parent, and the shift of the
  // centre shares it out between top and bottom. For top 130 and bottom 178 the height shrinks by
  // 308 and the centre rises by 24: 154 - 24 = 130 is free above and 154 + 24 = 178 below.
  rect.Anchor_min(Vec2(0.0f, 0.0f));
  rect.Anchor_max(Vec2(1.0f, 1.0f));
  rect.Pivot(Vec2(0.5f, 0.5f));
  rect.Size_delta(Vec2(-2.0f * kPagePadding, -(top + bottom)));
  rect.Anchored_position(Vec2(0.0f, (bottom - top) * 0.5f));
}

// Creation is kept apart from placing, so the orientation handlers can run PlaceBetween again on
// an area that already exists.
SceneObject* Between(engine::World& world, const char* name, SceneObject* parent, float top,
                     float bottom) {
  SceneObject* area = world.CreateObject(name, parent);
  PlaceBetween(Rect(area), top, bottom);
  return area;
}

// Height of `rows` rows of cells.
float RowsHeight(int rows, float cell, float spacing) { return rows * cell + (rows - 1) * spacing; }

// The spin buttons side by side in landscape, one above the other in portrait.
float SpinBandHeight(bool portrait) {
  // One row is 170 units high; two are 2 * 170 + 20 = 360. The spin row and the element buttons
  // below it both take their measure from here, so they cannot drift apart when the screen turns.
  return RowsHeight(portrait ? 2 : 1, kSpinButton.y, kSpinSpacing.y);
}

eui::Text* PageTitle(engine::World& world, SceneObject* page, const char* id) {
  SceneObject* title = TopBand(world, "Title", page, 0.0f, kTitleHeight);
  return AddCaption(title, id, kTitleSize, style::kText, eui::FontWeight::Semi_bold);
}

// The column count is only the starting one, for landscape. Whoever adds a grid here also
// registers a handler that sets fixed_column_count for the other orientation.
eui::GridLayoutGroup* AddGrid(SceneObject* object, Vec2 cell, Vec2 spacing, int columns) {
  auto* grid = object->AddComponent<eui::GridLayoutGroup>();
  grid->cell_size = cell;
  grid->spacing = spacing;
  grid->fixed_column_count = columns;
  grid->child_alignment = eui::LayoutAlignment::MiddleCenter;
  return grid;
}

eui::HorizontalLayoutGroup* AddRow(SceneObject* object, float spacing) {
  auto* row = object->AddComponent<eui::HorizontalLayoutGroup>();
  row->spacing = spacing;
  row->child_alignment = eui::LayoutAlignment::MiddleCenter;
  return row;
}

// A button of the first page's bottom bar: an icon and a caption side by side.
SceneObject* BarButton(engine::World& world, SceneObject* bar, const char* name, const char* icon,
                       const char* caption_id, std::function<void()> action) {
  SceneObject* face = Cell(world, name, bar, kBarButton);
  AddButton(face, style::kButtonSecondary, std::move(action));
  // The child's name matters: BuildFirstPage finds it as "Icon" to give the menu the avatars'
  // check marks and the information button's usual picture. Under another name the lookups would
  // fail and those fields would not be set.
  SceneObject* icon_object =
      Box(world, "Icon", face, Vec2(0.0f, 0.5f), Vec2(kBarButton.y), Vec2(12.0f, 0.0f));
  AddIcon(icon_object, icon, kBarIconSize, style::kText);
  SceneObject* caption = Stretch(world, "Caption", face);
  // The text starts where the icon's box ends. Width shrinks by 134 and the centre moves right by
  // 55, which leaves 67 + 55 = 122 at the left, the icon's offset of 12 plus its 110 units, and 67
  // - 55 = 12 at the right.
  Rect(caption).Size_delta(Vec2(-kBarButton.y - 24.0f, 0.0f));
  Rect(caption).Anchored_position(Vec2(kBarButton.y * 0.5f, 0.0f));
  AddCaption(caption, caption_id, kBarCaptionSize, style::kButtonText, eui::FontWeight::Semi_bold,
             eui::TextAnchor::Middle_left);
  return face;
}

void BuildFirstPage(engine::World& world, CanvasMainMenu& menu, SceneObject* page) {
  engine::WeakRef<CanvasMainMenu> weak = menu.Weak<CanvasMainMenu>();
  PageTitle(world, page, "menu.title_jumps");

  SceneObject* jumps =
      Between(world, "Panel Elements", page, kTitleHeight, kBottomBarHeight + kPagePadding);
  menu.panel_elements = jumps;
  eui::GridLayoutGroup* jumps_grid = AddGrid(jumps, kJumpCell, kJumpSpacing, 3);
  for (const JumpEntry& jump : kJumps) {
    SceneObject* card = Cell(world, jump.object_name, jumps, kJumpCell);
    const FigureSkatingAction action = jump.action;
    AddButton(card, kCard, [weak, action] {
      if (CanvasMainMenu* m = weak.Get()) m->OnClickJump(action);
    });
    SceneObject* name = Stretch(world, "Name", card);
    // Anchors count from the bottom, so the name fills the card from 0.52 up to the top, about 113
    // of 236 units, and the turns get the lower 123, less a margin. Both are shares of the card
    // and follow its greater height in portrait.
    Rect(name).Anchor_min(Vec2(0.0f, kJumpNameShare));
    AddCaption(name, jump.name_id, kJumpNameSize, style::kText, eui::FontWeight::Bold);
    SceneObject* turns = Stretch(world, "Turns", card);
    Rect(turns).Anchor_max(Vec2(1.0f, kJumpNameShare));
    Rect(turns).Size_delta(Vec2(-40.0f, -16.0f));
    AddCaption(turns, jump.turns_id, kJumpTurnsSize, style::kAccent, eui::FontWeight::Regular);
  }

  // The bottom bar: the avatar (woman, man or the neutral figure), the language and
  // the information; one row in landscape, three in portrait (the jumps give it the
  // room).
  SceneObject* bar = world.CreateObject("Panel Bottom", page);
  // Only the anchors and the offset from the lower edge are set here. Width and height come from
  // `place`, so the bar has no proper size before its first call.
  eui::RectTransform& bar_rect = Rect(bar);
  bar_rect.Anchor_min(Vec2(0.0f, 0.0f));
  bar_rect.Anchor_max(Vec2(1.0f, 0.0f));
  bar_rect.Pivot(Vec2(0.5f, 0.0f));
  bar_rect.Anchored_position(Vec2(0.0f, kPagePadding * 0.5f));
  eui::GridLayoutGroup* bar_grid = AddGrid(bar, kBarButton, kBarSpacing, 5);
  engine::WeakRef<eui::RectTransform> weak_bar = &bar_rect;
  engine::WeakRef<eui::RectTransform> weak_jumps = &Rect(jumps);
  engine::WeakRef<eui::GridLayoutGroup> weak_bar_grid = bar_grid;
  engine::WeakRef<eui::GridLayoutGroup> weak_jumps_grid = jumps_grid;
  // Rows, columns and heights change together here because they depend on each other. The five
  // buttons fill one row of five columns, or three rows of two with one place free. The bar is
  // then 110 + 20 = 130 high, or 3 * 110 + 2 * 20 + 20 = 390, and the jumps end 48 above that, at
  // 178 or 438. A sixth button would still fit in portrait but would need a second row in
  // landscape, so the row count would have to change too.
  const auto place = [weak_bar, weak_jumps, weak_bar_grid, weak_jumps_grid](bool portrait) {
    const int rows = portrait ? 3 : 1;
    const float height = RowsHeight(rows, kBarButton.y, kBarSpacing.y) + 20.0f;
    if (eui::GridLayoutGroup* grid = weak_bar_grid.Get())
      grid->fixed_column_count = portrait ? 2 : 5;
    if (eui::GridLayoutGroup* grid = weak_jumps_grid.Get())
      grid->fixed_column_count = portrait ? 2 : 3;
    if (eui::RectTransform* rect = weak_bar.Get())
      rect->Size_delta(Vec2(-2.0f * kPagePadding, height));
    if (eui::RectTransform* rect = weak_jumps.Get())
      PlaceBetween(*rect, kTitleHeight, height + kPagePadding);
    // Taller cards where the screen is tall.
    if (eui::GridLayoutGroup* grid = weak_jumps_grid.Get())
      grid->cell_size = portrait ? Vec2(kJumpCell.x, kJumpCell.y * 1.3f) : kJumpCell;
  };
  // Called once directly, since the handler otherwise runs only when the orientation event does
  // and the bar would be left without its size.
  place(false);
  menu.on_orientation_changed.Add(place);
  struct AvatarEntry {
    AvatarType avatar;
    const char* name;
    const char* caption_id;
  };
  // The icon starts unchecked for all three. The menu receives it with the avatar and the button,
  // so it can mark the current choice itself; nothing is selected during building.
  for (const AvatarEntry& entry : {AvatarEntry{AvatarType::Woman, "Avatar Woman", "menu.woman"},
                                   AvatarEntry{AvatarType::Man, "Avatar Man", "menu.man"},
                                   AvatarEntry{AvatarType::Dummy, "Avatar Dummy", "menu.dummy"}}) {
    const AvatarType avatar = entry.avatar;
    SceneObject* face = BarButton(world, bar, entry.name, "radio_button_unchecked",
                                  entry.caption_id, [weak, avatar] {
                                    if (CanvasMainMenu* m = weak.Get())
                                      m->OnClickAvatarChoice(avatar);
                                  });
    CanvasMainMenu::AvatarChoice choice;
    choice.avatar = avatar;
    choice.button = face->GetComponent<eui::Button>();
    if (engine::Transform* icon = face->Transform().Find("Icon"))
      choice.checkmark = icon->Object().GetComponent<eui::Icon>();
    menu.avatar_choices.push_back(std::move(choice));
  }
  BarButton(world, bar, "Button Language", "language", "menu.language", [weak] {
    if (CanvasMainMenu* m = weak.Get()) m->OnClickLanguage();
  });
  SceneObject* information =
      BarButton(world, bar, "Button Information", "info", "menu.information", [weak] {
        if (CanvasMainMenu* m = weak.Get()) m->OnClickInformation();
      });
  // The information button's picture: the usual one, or a badge with the number of updates.
  if (engine::Transform* icon = information->Transform().Find("Icon"))
    menu.panel_image_info_usual = &icon->Object();
  // Centred on the usual icon, so one can stand in for the other: the icon's box has its middle at
  // 12 + 110 / 2 = 67 from the left, the badge at 35 + 64 / 2 = 67. Its image does not take the
  // pointer, which leaves presses to the button beneath.
  SceneObject* badge =
      Box(world, "Image Updates", information, Vec2(0.0f, 0.5f), Vec2(64.0f), Vec2(35.0f, 0.0f));
  AddImage(badge, style::kAccent, false);
  SceneObject* counter = Stretch(world, "Text Updates", badge);
  menu.text_field_updates = AddText(counter, 38.0f, style::kFadeCover, eui::FontWeight::Bold);
  menu.panel_image_info_update = badge;
}

// The direction of rotation: two athletes turning each way, the current one bright.
void BuildSpinChoice(engine::World& world, CanvasMainMenu& menu, SceneObject* features) {
  // The row belongs to the features page, not to a single jump, and starts at 70 + 130 = 200, just
  // where the title band of each jump's panel ends. The jump panels keep this strip free for it.
  SceneObject* row = TopBand(world, "Panel Spin", features, kContentPanelRoom + kTitleHeight,
                             SpinBandHeight(false));
  engine::WeakRef<eui::GridLayoutGroup> grid = AddGrid(row, kSpinButton, kSpinSpacing, 2);
  engine::WeakRef<eui::RectTransform> band = &Rect(row);
  menu.on_orientation_changed.Add([grid, band](bool portrait) {
    if (eui::GridLayoutGroup* g = grid.Get()) g->fixed_column_count = portrait ? 1 : 2;
    if (eui::RectTransform* r = band.Get())
      r->Size_delta(Vec2(-2.0f * kPagePadding, SpinBandHeight(portrait)));
  });
  auto* spin = features->AddComponent<CanvasMainMenuJumpsSpin>();
  spin->panel_features = features;
  spin->image_current_jump_color = style::kText;
  spin->image_inactive_jump_color = Vec4(0.42f, 0.45f, 0.50f, 1.0f);
  engine::WeakRef<CanvasMainMenuJumpsSpin> weak = spin->Weak<CanvasMainMenuJumpsSpin>();
  struct SpinEntry {
    const char* name;
    const char* arrow;
    const char* caption_id;
    bool clockwise;
  };
  for (const SpinEntry& entry :
       {SpinEntry{"Button Counterclockwise", "rotate_left", "hashtag.counterclockwise", false},
        SpinEntry{"Button Clockwise", "rotate_right", "hashtag.clockwise", true}}) {
    SceneObject* face = Cell(world, entry.name, row, kSpinButton);
    const bool clockwise = entry.clockwise;
    engine::WeakRef<eui::Button> weak_button;
    // The handler passes the button itself on, so the button has to exist first. It is made with
    // an empty action, and the real one is bound afterwards; the weak reference must be filled
    // before the lambda copies it.
    eui::Button* button = AddButton(face, kCard, {});
    weak_button = button;
    CanvasBase::BindResettingClick(*button, [weak, clockwise, weak_button] {
      CanvasMainMenuJumpsSpin* s = weak.Get();
      if (s == nullptr) return;
      if (clockwise) {
        s->OnClickSpinClockwise(weak_button.Get());
      } else {
        s->OnClickSpinCounterclockwise(weak_button.Get());
      }
    });
    // The athlete: a skater seen from the side, the turning arrow over its shoulder.
    SceneObject* athlete =
        Box(world, "Image Athlete", face, Vec2(0.0f, 0.5f), Vec2(kSpinAthlete), Vec2(16.0f, 0.0f));
    // Mirrored about its own centre for the other direction.
    SceneObject* athlete_picture = Stretch(world, "Picture", athlete);
    eui::Icon* athlete_icon = AddIcon(athlete_picture, "ice_skating", kSpinIconSize, style::kText);
    // Only the figure is mirrored. The arrow has its own icon for each direction, and flipping the
    // whole face would turn the caption around too.
    if (clockwise) athlete_picture->Transform().Local_scale(engine::Vec3(-1.0f, 1.0f, 1.0f));
    SceneObject* arrow = Box(world, "Image Arrow", face, Vec2(0.0f, 1.0f), Vec2(60.0f),
                             Vec2(kSpinAthlete - 24.0f, -10.0f));
    AddIcon(arrow, entry.arrow, 52.0f, style::kAccent);
    SceneObject* caption = Stretch(world, "Caption", face);
    // Keeps the caption clear of the athlete: 186 less width and a shift of 73 leave 93 + 73 = 166
    // at the left, 20 beyond the athlete's edge at 146, and 93 - 73 = 20 at the right.
    Rect(caption).Size_delta(Vec2(-kSpinAthlete - 56.0f, 0.0f));
    Rect(caption).Anchored_position(Vec2((kSpinAthlete + 16.0f) * 0.5f, 0.0f));
    AddCaption(caption, entry.caption_id, 36.0f, style::kText, eui::FontWeight::Semi_bold,
               eui::TextAnchor::Middle_left);
    if (clockwise) {
      spin->image_clockwise = athlete_icon;
    } else {
      spin->image_counterclockwise = athlete_icon;
    }
  }
}

// One jump's features: its name with the turning circle and its element buttons.
void BuildJumpFeatures(engine::World& world, CanvasMainMenu& menu, SceneObject* features,
                       const JumpEntry& jump) {
  // All jump panels fill the same page, one over the other, and the component's action tells which
  // jump a panel stands for.
  SceneObject* panel = Stretch(world, jump.object_name, features);
  auto* component = panel->AddComponent<CanvasMainMenuPanelElementFeatures>();
  component->action = jump.action;

  SceneObject* title = TopBand(world, "Title", panel, kContentPanelRoom, kTitleHeight);
  AddRow(title, 24.0f);
  SceneObject* circle = Cell(world, "Image Circle", title, Vec2(96.0f));
  // The rotation turns this inner picture, while the row places the cell around it, so the two
  // never work on the same object.
  SceneObject* circle_picture = Stretch(world, "Picture", circle);
  AddIcon(circle_picture, "autorenew", 84.0f, style::kAccent);
  auto* rotation = circle_picture->AddComponent<RotationControl>();
  rotation->rotation_speed = 45.0f;
  SceneObject* name = Cell(world, "Name", title, Vec2(700.0f, kTitleHeight));
  AddCaption(name, jump.name_id, kTitleSize, style::kText, eui::FontWeight::Bold,
             eui::TextAnchor::Middle_left);

  // Starts 24 below the spin row: 70 + 130 + 170 + 24 = 394 in landscape, and 584 in portrait,
  // where that row is 360 high. The handler below repeats this sum with the current orientation,
  // so a change to one must be made to the other.
  SceneObject* buttons =
      Between(world, "Element Buttons", panel,
              kContentPanelRoom + kTitleHeight + SpinBandHeight(false) + 24.0f, kPagePadding);
  engine::WeakRef<eui::RectTransform> buttons_rect = &Rect(buttons);
  // Five columns hold the Axel's five variants in a single row; the other jumps have four. With
  // the three columns of portrait, each jump needs two rows.
  engine::WeakRef<eui::GridLayoutGroup> grid =
      AddGrid(buttons, ContentButtonCellSize(kElementDiameter), kElementSpacing, 5);
  menu.on_orientation_changed.Add([grid, buttons_rect](bool portrait) {
    if (eui::GridLayoutGroup* g = grid.Get()) g->fixed_column_count = portrait ? 3 : 5;
    if (eui::RectTransform* r = buttons_rect.Get())
      PlaceBetween(*r, kContentPanelRoom + kTitleHeight + SpinBandHeight(portrait) + 24.0f,
                   kPagePadding);
  });
  // The group has to be there before the buttons, as each is registered with it when built. It
  // sits on the buttons' common parent, so presses in the gaps between them reach the group's own
  // area.
  ButtonContentControlGroup* group = AddContentButtonGroup(*buttons);
  engine::WeakRef<CanvasMainMenu> weak = menu.Weak<CanvasMainMenu>();
  const auto open = [weak](const ModelFigureSkaterDetails& details) {
    if (CanvasMainMenu* m = weak.Get()) m->OnChooseAnimation(details);
  };
  struct Variant {
    FigureSkatingFeature feature;
    const char* digit;
    const char* description_id;
  };
  std::vector<Variant> variants = {
      {FigureSkatingFeature::Jump_1_Turn, "1", "menu.turn"},
      {FigureSkatingFeature::Jump_2_Turns, "2", "menu.turns"},
      {FigureSkatingFeature::Jump_3_Turns, "3", "menu.turns"},
      {FigureSkatingFeature::Jump_4_Turns, "4", "menu.turns"},
  };
  // Only the Axel has this variant. It goes in at the front, so the half turn stands before the
  // single one, since the buttons appear in the order of this list.
  if (jump.action == FigureSkatingAction::Axel)
    variants.insert(variants.begin(), {FigureSkatingFeature::Waltz_jump, "½", "menu.waltz_jump"});
  for (const Variant& variant : variants) {
    ContentButtonSpec spec;
    spec.action = jump.action;
    spec.feature = variant.feature;
    spec.digit = variant.digit;
    spec.description = {variant.description_id};
    spec.diameter = kElementDiameter;
    BuildContentButton(world, *buttons, *group, spec, open);
  }
  // Switched off on its own, besides the whole page: the panels cover the same area, and several
  // active at once would lie over each other when the page is shown.
  panel->SetActive(false);
}

void BuildLanguages(engine::World& world, SceneObject* page) {
  PageTitle(world, page, "menu.title_languages");
  SceneObject* list = Between(world, "Panel Languages", page, kTitleHeight, kPagePadding);
  auto* column = list->AddComponent<eui::VerticalLayoutGroup>();
  column->spacing = 20.0f;
  column->child_alignment = eui::LayoutAlignment::UpperCenter;
  for (const LanguageEntry& entry : kLanguages) {
    SceneObject* row = Cell(world, entry.name, list, kLanguageRow);
    // Each row has its own component, which handles the click and holds the row's image, check
    // mark and text. Unlike the other pages' buttons, these do not call the menu directly.
    auto* language = row->AddComponent<CanvasMainMenuButtonLanguage>();
    language->language = entry.language;
    language->present_language_color = style::kText;
    language->missing_language_color = style::kMuted;
    engine::WeakRef<CanvasMainMenuButtonLanguage> weak =
        language->Weak<CanvasMainMenuButtonLanguage>();
    eui::Button* button = AddButton(row, kCard, [weak] {
      if (CanvasMainMenuButtonLanguage* l = weak.Get()) l->OnClickLanguage();
    });
    language->main_image = button->Object().GetComponent<eui::Image>();
    SceneObject* check =
        Box(world, "Image Check", row, Vec2(1.0f, 0.5f), Vec2(kLanguageRow.y), Vec2(-16.0f, 0.0f));
    language->checkmark_icon = AddIcon(check, "radio_button_unchecked", 60.0f, style::kMuted);
    SceneObject* name = Stretch(world, "Name", row);
    // From a margin at the left up to the check mark at the right.
    constexpr float kLeft = 40.0f;
    // The 144 units taken off the width are shared unevenly by the shift of -32: 72 - 32 = 40 stay
    // free at the left and 72 + 32 = 104 at the right.
    Rect(name).Size_delta(Vec2(-(kLeft + kLanguageRow.y), 0.0f));
    Rect(name).Anchored_position(Vec2((kLeft - kLanguageRow.y) * 0.5f, 0.0f));
    eui::Text* text = AddText(name, kLanguageSize, style::kText, eui::FontWeight::Semi_bold,
                              eui::TextAnchor::Middle_left);
    text->Content(entry.name);
    language->main_text = text;
  }
  page->AddComponent<CanvasMainMenuPanelSettings>();
}

}  // namespace

// `header_height` is a share of the canvas height, not a number of units, because it is taken off
// an anchor: 0.1 leaves the lower 90 percent to the menu. It has to stay below 1, or no height
// remains. The returned component lives on the canvas object made here.
CanvasMainMenu* BuildMainMenu(engine::World& world, float header_height) {
  SceneObject* object = ui_building::MakeCanvasObject(world, "Canvas Main Menu", kSortingMainMenu);
  auto* menu = object->AddComponent<CanvasMainMenu>();

  SceneObject* root = Stretch(world, "Panel General Main Menu", object);
  Rect(root).Anchor_max(Vec2(1.0f, 1.0f - header_height));
  // A size of zero makes the root match its anchors exactly, so it ends at the header's lower
  // edge.
  Rect(root).Size_delta(Vec2(0.0f));
  AddImage(root, kMenuBackdrop, true);  // touches on the menu never reach the 3D view
  menu->panel_general_main_menu = root;

  SceneObject* first_page = Stretch(world, "Panel Main Menu", root);
  menu->panel_main_menu = first_page;
  BuildFirstPage(world, *menu, first_page);

  SceneObject* features = Stretch(world, "Panel Features", root);
  menu->panel_features = features;
  BuildSpinChoice(world, *menu, features);
  for (const JumpEntry& jump : kJumps) BuildJumpFeatures(world, *menu, features, jump);
  // Switching off the parent hides the shared spin row too, which has no switch of its own here.
  features->SetActive(false);

  SceneObject* languages = Stretch(world, "Panel Settings", root);
  menu->panel_settings = languages;
  BuildLanguages(world, languages);
  languages->SetActive(false);

  SceneObject* information = Stretch(world, "Panel Information", root);
  menu->panel_information = information;
  menu->panel_information_script = BuildPanelInformation(world, *information);
  information->SetActive(false);

  menu->panel_back_control = object->AddComponent<modules::generic::ActionBackControl>();
  // Comes last, so the canvas is switched on with the page references and the back control already
  // in place.
  object->SetActive(true);
  return menu;
}

}  // namespace orvant::velmora
