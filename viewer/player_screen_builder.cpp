/*
 * Assembles the player screen in code: it creates the objects, puts the components on them and
 * hands the player references to the parts it works on. Small helpers make the cells, bars, frame
 * items and marker, and BuildPlayerScreen calls them in drawing order, since later siblings cover
 * earlier ones. Clicks and drags travel from the controls to CanvasAnimations through weak
 * references, so a control that outlives the player does nothing. The textures manager and the
 * study control are shared by the World and made when absent, and the bars are hidden last, once
 * the wiring is complete.
 */
#include "viewer/player_screen_builder.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "content/assets_manager.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/action_back_control.h"
#include "ui/canvas_item_state.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"
#include "viewer/canvas_animation_button_frame.h"
#include "viewer/canvas_animation_marker_collider.h"
#include "viewer/canvas_animation_scroll_rect.h"
#include "viewer/canvas_animations.h"
#include "viewer/canvas_info.h"
#include "viewer/player_curtain_handle.h"
#include "viewer/player_time_slider.h"
#include "viewer/study_control.h"
#include "viewer/textures_manager.h"

namespace orvant::velmora {

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;
namespace eui = ::velmora::engine::ui;
namespace style = ui_style;
using modules::generic::AdaptiveButton;
using modules::generic::CanvasItemState;
using ui_building::AddImage;
using ui_building::Box;
using ui_building::MakeCanvasObject;
using ui_building::Rect;
using ui_building::Stretch;

// The bars: the style's window colour, a little see-through over the ice.
constexpr Vec4 kBar{0.09f, 0.10f, 0.12f, 0.86f};
constexpr Vec4 kBarAdditional{0.12f, 0.13f, 0.16f, 0.86f};
constexpr Vec4 kBarFrames{0.06f, 0.07f, 0.09f, 0.86f};
constexpr Vec4 kFace{0.17f, 0.19f, 0.23f, 0.9f};
constexpr Vec4 kCurtain{0.17f, 0.19f, 0.23f, 0.95f};
constexpr Vec4 kTrack{0.24f, 0.27f, 0.32f, 1.0f};
constexpr float kIconSize = 64.0f;
constexpr float kTimeTextSize = 36.0f;
constexpr float kInfoTextSize = 60.0f;
// Margin between a cell's border and its face, so neighbouring faces stay apart even where their
// cells touch.
constexpr float kFaceInset = 10.0f;
constexpr Vec4 kFrameEmpty{0.10f, 0.11f, 0.13f, 1.0f};
constexpr Vec4 kFramePicture{0.14f, 0.15f, 0.18f, 1.0f};
constexpr float kFrameInset = 4.0f;
constexpr float kFrameNumberSize = 22.0f;
// Thickness of the marker's lines. They are centred on its border, so 2 units fall inside it and 2
// outside.
constexpr float kMarkerEdge = 4.0f;

// A toggle that is on shows its icon in the accent colour, one that is off
// dims it; both brighten under the pointer and darken when pressed.
eui::ColorBlock ToggleColors(Vec4 base) {
  eui::ColorBlock colors;
  colors.normal_color = base;
  // The brighter tint is capped at 1 per channel and keeps the alpha. The deselected base (0.90,
  // 0.92, 0.95, 0.6) becomes (1, 1, 1, 0.6) here and (0.63, 0.644, 0.665, 0.6) when pressed.
  colors.highlighted_color = Vec4(std::min(base.r + 0.1f, 1.0f), std::min(base.g + 0.1f, 1.0f),
                                  std::min(base.b + 0.1f, 1.0f), base.a);
  colors.pressed_color = Vec4(base.r * 0.7f, base.g * 0.7f, base.b * 0.7f, base.a);
  colors.selected_color = base;
  // The alpha is set to 0.25, not scaled, so an opaque base and one that is already see-through
  // fade to the same level.
  colors.disabled_color = Vec4(base.r, base.g, base.b, 0.25f);
  colors.fade_duration = 0.1f;
  return colors;
}

// The glyph is chosen by its name in the icon family, which is why the player's icon lists further
// down are plain strings.
eui::Icon* AddIcon(SceneObject* object, const char* name, float size) {
  auto* icon = object->AddComponent<eui::Icon>();
  icon->Font_family(std::string(style::kIconFamily));
  icon->Name(name);
  icon->Font_size(size);
  icon->Alignment(eui::TextAnchor::Middle_center);
  icon->Color(style::kText);
  // The image behind takes the pointer; an icon that took it would cover the face or curtain it
  // lies on.
  icon->Raycast_target(false);
  return icon;
}

eui::Text* AddText(SceneObject* object, float size) {
  eui::Text* text = ui_building::AddText(object, size, style::kText, eui::FontWeight::Semi_bold);
  // Overflow both ways lets a text run past its rect, so a long time or a number in a narrow cell
  // is neither wrapped nor cut.
  text->Horizontal_overflow(eui::HorizontalOverflow::Overflow);
  text->Vertical_overflow(eui::VerticalOverflow::Overflow);
  return text;
}

// The parts of a finished cell that still need wiring: the button takes the action, and the icon
// goes to the player where its glyph or turn depends on a state.
struct BuiltButton {
  eui::Button* button = nullptr;
  eui::Icon* icon = nullptr;
};

// One cell of a bar: a face that takes the pointer and a centred icon the
// button tints. The bar lays the cells out.
BuiltButton ButtonCell(engine::World& world, const char* name, SceneObject* bar,
                       const char* icon_name) {
  // Three nested objects: the bar places the cell, the face carries the image and the Button, and
  // the icon lies on top. The button's parent is therefore the cell, which hiding the study button
  // relies on.
  SceneObject* cell = Stretch(world, name, bar);
  SceneObject* face = Stretch(world, "Face", cell, kFaceInset);
  AddImage(face, kFace, true);
  auto* button = face->AddComponent<eui::Button>();
  SceneObject* icon_object = Stretch(world, "Icon", face);
  eui::Icon* icon = AddIcon(icon_object, icon_name, kIconSize);
  // The button tints the icon, not the face, so the face keeps kFace whatever state the button is
  // in.
  button->Target_graphic(icon);
  button->colors = ToggleColors(style::kText);
  return {button, icon};
}

SceneObject* Bar(engine::World& world, const char* name, SceneObject* parent, Vec4 color) {
  // The size is zero because the screen layout gives the bar its rect later; until then
  // BuildPlayerScreen keeps it inactive.
  SceneObject* bar = Box(world, name, parent, Vec2(0.0f), Vec2(0.0f));
  AddImage(bar, color, true);  // touches on a bar never reach the 3D view
  return bar;
}

void Bind(eui::Button* button, std::function<void()> action) {
  // Adds a listener and replaces none, so binding the same button twice would run both actions on
  // one click.
  button->On_click().AddListener(std::move(action));
}

// One item of the frames strip: a dark cell, and for a picture its cell of the
// strip and its number in the bottom left corner.
CanvasAnimationButtonFrame* MakeFrameItem(engine::World& world, SceneObject& parent, bool picture) {
  SceneObject* item = Box(world, picture ? "Image" : "Empty", &parent, Vec2(0.5f), Vec2(100.0f));
  AddImage(item, picture ? kFramePicture : kFrameEmpty, true);
  auto* frame = item->AddComponent<CanvasAnimationButtonFrame>();
  frame->Frame_rect_transform = &Rect(item);
  // An empty cell ends here. Its picture, number text and number rect are never assigned, so code
  // that walks the strip must not expect them on such an item.
  if (!picture) return frame;
  SceneObject* image_object = Stretch(world, "Picture", item, kFrameInset);
  auto* image = image_object->AddComponent<eui::RawImage>();
  image->Raycast_target(false);
  frame->Frame_raw_image = image;
  // Inset by 4 + 4 = 8, so the number stands 4 units inside the picture's edge. It is created
  // after the picture and so is drawn over it.
  SceneObject* number = Stretch(world, "Number", item, kFrameInset + 4.0f);
  eui::Text* text = AddText(number, kFrameNumberSize);
  text->Alignment(eui::TextAnchor::Lower_left);
  text->Color(style::kText);
  frame->Frame_time_text = text;
  frame->Text_rect_transform = &Rect(number);
  return frame;
}

// The marker: an accent frame across the strip's centre, drawn over the pictures.
CanvasAnimationMarkerCollider* MakeMarker(engine::World& world, SceneObject* frames) {
  SceneObject* marker = Box(world, "Animation Marker", frames, Vec2(0.5f), Vec2(100.0f));
  // The four arrays are read by the same index and must keep one order. Index 0 has anchors (0, 0)
  // to (1, 0) and size (0, 4): as wide as the marker and 4 high, along the bottom. Index 2 has
  // anchors (0, 0) to (0, 1) and size (4, 0): the left side.
  const Vec2 mins[] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
  const Vec2 maxs[] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  const Vec2 sizes[] = {
      {0.0f, kMarkerEdge}, {0.0f, kMarkerEdge}, {kMarkerEdge, 0.0f}, {kMarkerEdge, 0.0f}};
  const char* names[] = {"Edge Bottom", "Edge Top", "Edge Left", "Edge Right"};
  for (int i = 0; i < 4; ++i) {
    SceneObject* edge = Stretch(world, names[i], marker);
    eui::RectTransform& rect = Rect(edge);
    rect.Anchor_min(mins[i]);
    rect.Anchor_max(maxs[i]);
    // The middle pivot puts the line astride the marker's border instead of wholly to one side of
    // it.
    rect.Pivot(Vec2(0.5f));
    rect.Size_delta(sizes[i]);
    // The lines let the pointer through, so a drag that starts on the marker still reaches the
    // strip beneath.
    AddImage(edge, style::kAccent, false);
  }
  auto* collider = marker->AddComponent<CanvasAnimationMarkerCollider>();
  collider->marker_rect_transform = &Rect(marker);
  return collider;
}

// The catalogue's study sequences: the Dummy's 1-turn jumps in their Study
// variant, delivered as archives like the elements. Added when the content
// manager's catalogue lacks them.
void AddStudyEntries(engine::World& world) {
  AssetsManager* assets = AssetsManager::Instance(world);
  if (assets == nullptr) return;
  // Taken by reference, because the entries must land in the manager's own group and not in a
  // copy.
  for (AvatarGroup& group : assets->avatar_groups) {
    if (group.Avatar_type != AvatarType::Dummy) continue;
    for (FigureSkatingAction action :
         {FigureSkatingAction::Axel, FigureSkatingAction::Flip, FigureSkatingAction::Loop,
          FigureSkatingAction::Lutz, FigureSkatingAction::Salchow, FigureSkatingAction::ToeLoop}) {
      bool present = false;
      // Action, feature and option decide whether an entry counts as present; its spin is not
      // compared. The check makes a repeated build harmless, as the second pass finds the entries
      // of the first.
      for (const ModelElement& entry : group.Model_elements) {
        present = present ||
                  (entry.Action == action && entry.Feature == FigureSkatingFeature::Jump_1_Turn &&
                   entry.Option == FigureSkatingOption::Study);
      }
      if (present) continue;
      ModelElement entry;
      // StudyControl::DestroyTimeline reads this flag: a sequence marked so is destroyed and its
      // prefab forgotten, while others are merely deactivated.
      entry.Is_asset_bundle = true;
      entry.Avatar_type = AvatarType::Dummy;
      entry.Action = action;
      entry.Feature = FigureSkatingFeature::Jump_1_Turn;
      entry.Option = FigureSkatingOption::Study;
      entry.Spin = FigureSkatingSpin::Counterclockwise;
      group.Model_elements.push_back(std::move(entry));
    }
    // The first Dummy group alone receives the entries; a second one would end up with duplicates
    // of the same sequences.
    break;
  }
}

CanvasInfo* BuildInfoCanvas(engine::World& world) {
  SceneObject* object = MakeCanvasObject(world, "Canvas Info", kSortingPlayerInfo);
  SceneObject* work_area = Stretch(world, "Work Area", object);
  // Fully transparent and closed to the pointer: it marks an area and neither hides the 3D view
  // nor takes its touches.
  auto* work_image = AddImage(work_area, Vec4(0.0f), false);
  // The window spans the 3D view between the side bars (AdaptInfoWindow).
  SceneObject* panel = Box(world, "Info Panel", object, Vec2(0.0f, 0.5f), Vec2(0.0f, 300.0f));
  eui::RectTransform& panel_rect = Rect(panel);
  // With anchor and pivot both at the middle of the left side, the panel's x is its left edge, and
  // a change of width moves the right edge alone. The width starts at 0 and the height at 300.
  panel_rect.Anchor_min(Vec2(0.0f, 0.5f));
  panel_rect.Anchor_max(Vec2(0.0f, 0.5f));
  panel_rect.Pivot(Vec2(0.0f, 0.5f));
  // At the largest scale of 1.6 this box measures 960 by 192, which still fits the panel's height
  // of 300. Raising the font size or the scale has to respect that limit.
  SceneObject* text_object = Box(world, "Info Text", panel, Vec2(0.5f), Vec2(600.0f, 120.0f));
  eui::Text* text = AddText(text_object, kInfoTextSize);
  text->Font_weight(eui::FontWeight::Bold);
  auto* group = text_object->AddComponent<eui::CanvasGroup>();
  // Keeps the flashing text from swallowing touches meant for the 3D view behind it.
  group->Blocks_raycasts(false);
  auto* info = object->AddComponent<CanvasInfo>();
  info->info_panel_rect_transform = &panel_rect;
  info->text_field_rect_transform = &Rect(text_object);
  info->info_panel_text_canvas_group = group;
  info->info_panel_text_field = text;
  info->work_area_image = work_image;
  // The text grows to 1.6 times its size over a flash: readable, never past the bars.
  info->info_text_min_scale = 0.1f;
  info->info_text_max_scale = 1.6f;
  info->info_text_showing_time = 1.0f;
  return info;
}

}  // namespace

PlayerScreen BuildPlayerScreen(engine::World& world) {
  PlayerScreen built;
  built.info = BuildInfoCanvas(world);

  // Sorted at 100 against the information window's 90, so the bars cover the window wherever they
  // overlap.
  SceneObject* object = MakeCanvasObject(world, "Canvas Animations", kSortingPlayer);
  // Drawn in this order: the parts that slide out from under the main bar come first.
  SceneObject* curtain = Bar(world, "Panel Expand Or Collapse", object, kCurtain);
  SceneObject* frames = Bar(world, "Panel Bar Slider Frames", object, kBarFrames);
  SceneObject* frames_content = Box(world, "Frames Content", frames, Vec2(0.5f), Vec2(0.0f));
  // Clips whatever part of the content lies outside the strip's rect. The mask sits on the bar and
  // not on the content, because the content is what moves.
  frames->AddComponent<eui::RectMask>();
  SceneObject* additional = Bar(world, "Panel Bar Additional Buttons", object, kBarAdditional);
  SceneObject* slider_bar = Bar(world, "Panel Bar Slider Linear", object, kBar);
  SceneObject* main = Bar(world, "Panel Bar Main Buttons", object, kBar);
  SceneObject* shadows = Box(world, "Panel Fullscreen Shadows", object, Vec2(1.0f), Vec2(150.0f),
                             Vec2(-24.0f, -24.0f));

  auto* player = object->AddComponent<CanvasAnimations>();
  // The closures below are stored in buttons, the curtain handle and the study control. The last
  // of these is on an object outside this canvas and may still be there when the player is gone.
  engine::WeakRef<CanvasAnimations> weak = player->Weak<CanvasAnimations>();
  // Turns a player method that takes a button into an action without arguments. Neither object is
  // kept alive by it: if the player is gone nothing runs, and if the button is gone the method
  // receives null.
  auto on = [weak](void (CanvasAnimations::*handler)(eui::Button*), eui::Button* button) {
    engine::WeakRef<eui::Button> weak_button = button;
    return [weak, handler, weak_button] {
      if (CanvasAnimations* screen = weak.Get()) (screen->*handler)(weak_button.Get());
    };
  };

  // --- main buttons ---
  BuiltButton play = ButtonCell(world, "Button Play", main, "play_arrow");
  BuiltButton speed = ButtonCell(world, "Button Speed", main, "speed");
  BuiltButton visibility = ButtonCell(world, "Button Visibility", main, "accessibility_new");
  BuiltButton camera = ButtonCell(world, "Button Camera", main, "videocam");
  BuiltButton outlook = ButtonCell(world, "Button Outlook", main, "navigation");
  BuiltButton screen = ButtonCell(world, "Button Screen", main, "fullscreen");
  // Study before the drawing: the cells above keep their places when it shows.
  BuiltButton study = ButtonCell(world, "Button Study", main, "school");
  BuiltButton draw = ButtonCell(world, "Button Draw", main, "edit");
  Bind(draw.button, on(&CanvasAnimations::OnClickDrawing, draw.button));
  // The step after this one hides the button's parent, the whole cell. Hiding the face alone would
  // leave an empty but active cell in the bar.
  Bind(study.button, on(&CanvasAnimations::OnClickStudy, study.button));
  // Shown once the element has a study sequence (UpdateUIStudyButton).
  study.button->Object().Transform().Parent()->Object().SetActive(false);
  Bind(play.button, on(&CanvasAnimations::OnClickPlayOrPause, play.button));
  Bind(speed.button, on(&CanvasAnimations::OnClickSpeed, speed.button));
  Bind(visibility.button, on(&CanvasAnimations::OnClickVisibility, visibility.button));
  Bind(camera.button, on(&CanvasAnimations::OnClickCamera, camera.button));
  Bind(outlook.button, on(&CanvasAnimations::OnClickOutlook, outlook.button));
  // ToggleFullScreen takes no button, so it does not fit the `on` helper and gets its own closure
  // with the same weak check.
  screen.button->On_click().AddListener([weak] {
    if (CanvasAnimations* s = weak.Get()) s->ToggleFullScreen();
  });

  // --- additional buttons ---
  BuiltButton grid = ButtonCell(world, "Button Grid", additional, "grid_on");
  BuiltButton hands = ButtonCell(world, "Button Hand Trails", additional, "pan_tool");
  BuiltButton feet = ButtonCell(world, "Button Foot Trails", additional, "directions_walk");
  Bind(grid.button, on(&CanvasAnimations::OnClickIceGrid, grid.button));
  Bind(hands.button, on(&CanvasAnimations::OnClickHands, hands.button));
  Bind(feet.button, on(&CanvasAnimations::OnClickFeet, feet.button));

  // --- curtain ---
  SceneObject* curtain_icon_object = Stretch(world, "Icon", curtain);
  // The glyph of the collapsed landscape state, the first entry of curtain_icons below.
  eui::Icon* curtain_icon = AddIcon(curtain_icon_object, "chevron_left", kIconSize);
  auto* handle = curtain->AddComponent<PlayerCurtainHandle>();
  // The curtain has a handle component and no Button, so there is none to pass and the method gets
  // null.
  handle->on_click = [weak] {
    if (CanvasAnimations* s = weak.Get()) s->OnClickExpandOrCollapse(nullptr);
  };
  // Called once per drag, at its end, with the whole movement.
  handle->on_drag = [weak](Vec2 drag) {
    CanvasAnimations* s = weak.Get();
    if (s == nullptr) return;
    // With the bars along the bottom the curtain is pulled up to expand: its
    // vertical movement alone counts, upwards as the expanding direction.
    const ScreenLayoutMetrics metrics = s->Screen_layout_metrics();
    // In portrait a pull of (5, 80), upwards, is passed on as (0, -80), and a purely sideways one
    // as zero. In landscape the movement goes through unchanged. The metrics are read at each
    // drag, so a turn of the screen after the build is respected.
    s->OnDragExpandOrCollapse(metrics.landscape ? drag : Vec2(0.0f, -drag.y));
  };

  // --- windowed button, shown in full screen only ---
  SceneObject* windowed_face = Stretch(world, "Button Windowed", shadows);
  // The face has its own image that takes the pointer, because its parent is a plain box without
  // one.
  AddImage(windowed_face, kFace, true);
  auto* windowed = windowed_face->AddComponent<eui::Button>();
  eui::Icon* windowed_icon =
      AddIcon(Stretch(world, "Icon", windowed_face), "fullscreen_exit", kIconSize);
  windowed->Target_graphic(windowed_icon);
  windowed->colors = ToggleColors(style::kText);
  Bind(windowed, on(&CanvasAnimations::OnClickMakeWindowedScreen, windowed));

  // --- linear slider and times ---
  SceneObject* total_text_object = Stretch(world, "Text Total Time", slider_bar);
  eui::Text* total_text = AddText(total_text_object, kTimeTextSize);
  total_text->Color(style::kMuted);
  SceneObject* current_text_object = Stretch(world, "Text Current Time", slider_bar);
  eui::Text* current_text = AddText(current_text_object, kTimeTextSize);
  SceneObject* slider_area = Stretch(world, "Panel Slider", slider_bar);
  SceneObject* track = Stretch(world, "Track", slider_area, 0.0f);
  AddImage(track, Vec4(0.0f, 0.0f, 0.0f, 0.001f), true);  // takes the pointer over the whole bar
  SceneObject* track_line = Stretch(world, "Track Line", slider_area, 40.0f);
  // The visible line, the fill and the handle all let the pointer through. The nearly transparent
  // track behind them catches it, so a press does not have to hit the thin line or the handle.
  AddImage(track_line, kTrack, false);
  // The track line, this area and the handle area share the inset of 40. If one changes, the
  // others must follow, or the fill and the handle would no longer end where the line does.
  SceneObject* fill_area = Stretch(world, "Fill Area", slider_area, 40.0f);
  SceneObject* fill = Stretch(world, "Fill", fill_area);
  AddImage(fill, style::kAccent, false);
  SceneObject* handle_area = Stretch(world, "Handle Slide Area", slider_area, 40.0f);
  SceneObject* handle_object = Stretch(world, "Handle", handle_area);
  AddImage(handle_object, style::kText, false);
  auto* slider = slider_area->AddComponent<PlayerTimeSlider>();
  // The slider moves these two rects as its value changes. Each lies in an area of its own, which
  // bounds how far it can travel.
  slider->fill_rect = &Rect(fill);
  slider->handle_rect = &Rect(handle_object);
  slider->Target_graphic(handle_object->GetComponent<eui::Image>());
  slider->colors = ToggleColors(style::kText);

  // --- the screen's references and item states ---
  player->panel_bar_slider_frames_rect_transform = &Rect(frames);
  player->panel_bar_slider_linear_rect_transform = &Rect(slider_bar);
  player->panel_bar_additional_buttons_rect_transform = &Rect(additional);
  player->panel_bar_main_buttons_rect_transform = &Rect(main);
  player->panel_expand_or_collapse_rect_transform = &Rect(curtain);
  player->panel_fullscreen_shadows_rect_transform = &Rect(shadows);
  player->panel_slider_rect_transform = &Rect(slider_area);
  player->frames_content_transform = &Rect(frames_content);
  // The same object as the line above, under a second name: a change made through one reference
  // shows through the other.
  player->panel_slider_content_transform = &Rect(frames_content);
  auto* strip = frames->AddComponent<CanvasAnimationScrollRect>();
  strip->content = &Rect(frames_content);
  // The viewport is the masked bar itself, so what the scroll rect treats as visible and what is
  // drawn are the same rect.
  strip->viewport = &Rect(frames);
  player->frames_scroll_rect = strip;
  // Made after the content, so it is drawn over the pictures, and made a child of the bar, so it
  // stays at the centre while they scroll past.
  player->animation_marker_collider = MakeMarker(world, frames);
  engine::World* w = &world;
  // The templates build a new item under the given parent at each call. They hold a plain pointer
  // to the World and may be called only while it lives.
  player->empty_frame_template = [w](SceneObject& parent) {
    return MakeFrameItem(*w, parent, false);
  };
  player->image_frame_template = [w](SceneObject& parent) {
    return MakeFrameItem(*w, parent, true);
  };
  // The curtain and the additional bar are handed over a second time here, under other names; no
  // further objects exist for them.
  player->image_expand_or_collapse_transform = &Rect(curtain);
  player->image_for_additional_buttons = &Rect(additional);
  player->button_make_full_screen = screen.button;
  player->button_make_windowed_screen = windowed;
  player->linear_usual_slider = slider;
  player->total_animation_time_text = total_text;
  player->current_frame_time_text = current_text;

  player->play_button.Button = play.button;
  // Two states to match the two icons; the lists have to keep the same length and order.
  player->play_button.Item_states.resize(2);
  player->play_icons = {"play_arrow", "pause"};
  player->play_icon = play.icon;

  // Speed steps by SpeedState: the factor, the needle's turn (slower turns it
  // further left) and neutral trail ratios.
  player->speed_button.Button = speed.button;
  // Both arrays are indexed by the speed state and read in pairs. From index 1 on, the turn is 120
  // times (1 - factor): 0.25 gives 90, 0.75 gives 30 and 1 gives 0. Index 0 stands apart, with
  // factor 0 and no turn.
  const float factors[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  const int turns[] = {0, 90, 60, 30, 0};
  for (int i = 0; i < 5; ++i) {
    CanvasItemState state;
    state.Float_parameter = factors[i];
    state.Int_value = turns[i];
    state.Float_feature = 1.0f;
    state.Float_value = 1.0f;
    // Appending makes the loop index the state's index only while the list is empty beforehand, so
    // nothing may be added to it earlier.
    player->speed_button.Item_states.push_back(state);
  }
  player->speed_icon = speed.icon;

  // Visibility by VisibilityState; Int_parameter is the view given to the model.
  player->visibility_button.Button = visibility.button;
  for (int i = 0; i < 3; ++i) {
    CanvasItemState state;
    state.Int_parameter = i;
    // Three states for the three icons below, in the same order.
    player->visibility_button.Item_states.push_back(state);
  }
  player->visibility_icons = {"accessibility_new", "person", "layers"};
  player->visibility_icon = visibility.icon;

  // Outlook states Random, Left, Right, Top: the arrow points to where the camera stands.
  player->outlook_button.Button = outlook.button;
  // Degrees to the left for an arrow that points up: 90 makes it point left and 270 right. Random
  // and Top share 0, so the arrow alone does not tell them apart.
  const float outlook_turns[] = {0.0f, 90.0f, 270.0f, 0.0f};
  for (float turn : outlook_turns) {
    CanvasItemState state;
    state.Float_feature = turn;
    player->outlook_button.Item_states.push_back(state);
  }
  player->outlook_icon = outlook.icon;

  player->screen_button.Button = screen.button;
  player->screen_button.Item_states.resize(2);
  // The exit glyph comes first, so index 0 belongs to full screen and index 1 to the window. The
  // cell was created with the glyph of index 1.
  player->screen_icons = {"fullscreen_exit", "fullscreen"};
  player->screen_icon = screen.icon;
  // Landscape collapsed, expanded; portrait collapsed, expanded.
  player->curtain_icons = {"chevron_left", "chevron_right", "expand_less", "expand_more"};
  player->curtain_icon = curtain_icon;

  // These buttons get no item states: they have no list of icons or factors to step through.
  player->camera_button.Button = camera.button;
  player->grid_button.Button = grid.button;
  player->hands_trail_button.Button = hands.button;
  player->feet_trail_button.Button = feet.button;
  player->draw_button.Button = draw.button;
  player->study_button.Button = study.button;

  player->color_block_selected = ToggleColors(style::kAccent);
  player->color_block_deselected = ToggleColors(Vec4(0.90f, 0.92f, 0.95f, 0.6f));

  // The curtain's drag handler reads this flag from the metrics in force. With false, it counts
  // the vertical movement alone.
  player->portrait_metrics.landscape = false;
  player->portrait_metrics.header = 0.07f;
  player->portrait_metrics.slider_bar = 0.07f;
  player->portrait_metrics.main_bar = 0.08f;
  player->portrait_metrics.additional_bar = 0.07f;
  player->portrait_metrics.frames_bar = 0.12f;
  player->portrait_metrics.curtain = 0.03f;

  // The strip's pictures: recorded, stored and read back by the textures manager.
  if (TexturesManager::Instance(world) == nullptr) {
    built.textures = world.CreateObject("Textures Manager")->AddComponent<TexturesManager>();
  } else {
    // A manager that is already in the World is reused, so its pictures serve this player as well.
    built.textures = TexturesManager::Instance(world);
  }

  // This back entry belongs to the player's canvas; study mode has a separate one on its own
  // object below.
  auto* back = object->AddComponent<modules::generic::ActionBackControl>();
  player->action_back_control = back;

  // Study mode: the sequences hang below the study control, which is enabled
  // only while one plays; its back entry leaves study.
  if (StudyControl::Instance(world) == nullptr) {
    SceneObject* study_object = world.CreateObject("Study Control");
    auto* study_control = study_object->AddComponent<StudyControl>();
    auto* study_back = study_object->AddComponent<modules::generic::ActionBackControl>();
    study_control->action_back_control = study_back;
    study_back->on_click_back.Add([weak] {
      if (CanvasAnimations* screen = weak.Get()) screen->ExitStudy();
    });
    // Disables the component and not its object, so sequences placed below it can still become
    // active. InitializeTimeline enables it and DestroyTimeline disables it again.
    study_control->SetEnabled(false);
  }
  AddStudyEntries(world);

  // Off screen until the main level lays the bars out.
  for (SceneObject* part : {curtain, frames, additional, slider_bar, main, shadows})
    part->SetActive(false);
  built.info->Object().SetActive(true);
  // The canvas stays active although its bars are hidden, so the player component can run and show
  // them when a layout arrives.
  object->SetActive(true);
  built.player = player;
  return built;
}

}  // namespace orvant::velmora
