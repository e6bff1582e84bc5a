/*
 * Assembles the overlay canvases in code. Each builder makes a canvas object, hangs panels, images
 * and texts below it, then adds the canvas component and hands it pointers to the parts it works
 * with. The root is activated only after those fields are filled. Button frames and texts come
 * from two local helpers, so the dialog and the progress overlay share their look.
 */
#include "ui/overlay_builder.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/scene_object.h"
#include "engine/core/state_animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/canvas_covering.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_lock_screen.h"
#include "ui/canvas_progress.h"
#include "ui/fit_to_screen_width.h"
#include "ui/localized_caption.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"

namespace orvant::velmora {

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;
namespace eui = ::velmora::engine::ui;
namespace style = ui_style;

using ui_building::AddImage;
using ui_building::Box;
using ui_building::ButtonTints;
using ui_building::MakeCanvasObject;
using ui_building::Rect;
using ui_building::Stretch;

constexpr const char* kCirclesClip = "Waiting circles";

// Text made here wraps at the width of its box, while lines that exceed the height are still drawn
// instead of being cut off.
eui::Text* AddText(SceneObject* object, float size, Vec4 color,
                   eui::FontWeight weight = eui::FontWeight::Regular) {
  eui::Text* text = ui_building::AddText(object, size, color, weight);
  text->Horizontal_overflow(eui::HorizontalOverflow::Wrap);
  text->Vertical_overflow(eui::VerticalOverflow::Overflow);
  return text;
}

// A button frame: a soft shadow under a coloured face with a centred caption
// that follows the language.
SceneObject* ButtonFrame(engine::World& world, const char* name, SceneObject* parent, Vec4 face,
                         Vec2 position) {
  SceneObject* frame = Box(world, name, parent, Vec2(0.5f),
                           Vec2(style::kButtonWidth, style::kButtonsHeight), position);
  // Made before the face so that it lies beneath it. It takes no touches, so the strip that shows
  // below the face does not act as part of the button.
  SceneObject* shadow = Stretch(world, "Shadow", frame);
  Rect(shadow).Anchored_position(Vec2(0.0f, -style::kButtonShadowOffset));
  AddImage(shadow, style::kSoftShadow, false);
  SceneObject* face_object = Stretch(world, "Button", frame);
  auto* image = AddImage(face_object, face, true);
  auto* button = face_object->AddComponent<eui::Button>();
  button->colors = ButtonTints();
  // The face image is both the surface that receives the touch and the graphic the button tints.
  button->Target_graphic(image);
  SceneObject* caption = Stretch(world, "Caption", face_object, 12.0f);
  AddText(caption, style::kButtonCaptionSize, style::kButtonText, eui::FontWeight::Semi_bold);
  // No reference is set yet, and the caption leaves its Text alone until it gets one through
  // Reference.
  caption->AddComponent<modules::generic::LocalizedCaption>();
  return frame;
}

}  // namespace

modules::generic::CanvasFade* BuildFadeCanvas(engine::World& world, bool starting_fade_in) {
  SceneObject* object = MakeCanvasObject(world, "Canvas Fade", style::kSortingFade);
  SceneObject* image_object = Stretch(world, "Fade Image", object);
  auto* image = AddImage(image_object, style::kFadeCover, true);
  auto* fade = object->AddComponent<modules::generic::CanvasFade>();
  fade->fade_image = image;
  fade->starting_fade_in = starting_fade_in;
  // The cover fills the canvas and takes touches, so without an opening fade it has to be off or
  // it would block the screen beneath.
  if (!starting_fade_in) image_object->SetActive(false);
  object->SetActive(true);
  return fade;
}

modules::generic::CanvasDialog* BuildDialogCanvas(engine::World& world) {
  SceneObject* object = MakeCanvasObject(world, "Canvas Dialog", style::kSortingDialog);
  SceneObject* panel = Stretch(world, "Panel Dialog", object);
  AddImage(panel, style::kBackdrop, true);  // swallows touches around the window
  SceneObject* shadow = Box(world, "Image Shadow", panel, Vec2(0.5f), style::kShadowOneLine);
  AddImage(shadow, style::kWindowShadow, false);
  shadow->AddComponent<modules::generic::FitToScreenWidth>();
  // The window is a child of its shadow, inset by the margin on each side. The dynamic kits below
  // subtract the same margin twice, so both ways of sizing agree.
  SceneObject* window = Stretch(world, "Image Dialog", shadow, style::kShadowMargin);
  AddImage(window, style::kWindow, true);

  // Height of the button row's upper edge above the window's bottom; the message, the edge line
  // and the checkbox are all placed from it.
  const float buttons_top = style::kWindowPadding + style::kButtonsHeight;
  SceneObject* message = Stretch(world, "Text Message", window);
  eui::RectTransform& message_rect = Rect(message);
  // From the window's top padding down to a padding above the buttons.
  message_rect.Size_delta(
      Vec2(-2.0f * style::kWindowPadding, -(2.0f * style::kWindowPadding + buttons_top)));
  // Raising the centre by half of buttons_top moves the whole deduction to the bottom. With a
  // padding of 60 and buttons 140 high, buttons_top is 200 and the height shrinks by 320, or 160
  // at each end; the shift of 100 leaves 60 free at the top and 260 at the bottom.
  message_rect.Anchored_position(Vec2(0.0f, 0.5f * buttons_top));
  auto* message_text = AddText(message, style::kMessageSize, style::kText);
  message_text->Line_spacing(1.15f);

  // The line sits in the middle of the padding between the button row and the message. Its zero
  // width is provisional, since the anchors set next decide the width.
  SceneObject* edge = Box(world, "Edge", window, Vec2(0.5f, 0.0f), Vec2(0.0f, 2.0f),
                          Vec2(0.0f, buttons_top + 0.5f * style::kWindowPadding));
  eui::RectTransform& edge_rect = Rect(edge);
  edge_rect.Anchor_min(Vec2(0.0f, 0.0f));
  edge_rect.Anchor_max(Vec2(1.0f, 0.0f));
  // With the anchors at the window's left and right sides, the width is relative to the window:
  // minus two paddings leaves one padding free on each side. The button row below uses the same
  // scheme.
  edge_rect.Size_delta(Vec2(-2.0f * style::kWindowPadding, 2.0f));
  AddImage(edge, style::kWindowEdge, false);

  SceneObject* buttons = Box(world, "Panel Buttons", window, Vec2(0.5f, 0.0f),
                             Vec2(0.0f, style::kButtonsHeight), Vec2(0.0f, style::kWindowPadding));
  eui::RectTransform& buttons_rect = Rect(buttons);
  buttons_rect.Anchor_min(Vec2(0.0f, 0.0f));
  buttons_rect.Anchor_max(Vec2(1.0f, 0.0f));
  buttons_rect.Size_delta(Vec2(-2.0f * style::kWindowPadding, style::kButtonsHeight));
  // All three frames start on the same spot in the middle of the row; spreading them out is not
  // done here.
  SceneObject* first = ButtonFrame(world, "Action 0", buttons, style::kButtonPrimary, Vec2(0.0f));
  SceneObject* second =
      ButtonFrame(world, "Action 1", buttons, style::kButtonSecondary, Vec2(0.0f));
  SceneObject* third = ButtonFrame(world, "Action 2", buttons, style::kButtonSecondary, Vec2(0.0f));

  // The lower edge of the box is level with the lower edge of the message area, one padding above
  // the buttons.
  SceneObject* checkbox = Box(world, "Panel Checkbox", window, Vec2(0.0f, 0.0f),
                              Vec2(style::kCheckboxSize, style::kCheckboxSize),
                              Vec2(style::kWindowPadding, buttons_top + style::kWindowPadding));
  auto* box_image = AddImage(checkbox, style::kCheckboxFrame, true);
  auto* box_button = checkbox->AddComponent<eui::Button>();
  box_button->colors = ButtonTints();
  box_button->Target_graphic(box_image);
  // Checked: the box fills with the accent and shows a white tick.
  SceneObject* tick = Stretch(world, "Image Checked", checkbox);
  AddImage(tick, style::kAccent, false);
  auto* tick_icon = Stretch(world, "Tick", tick)->AddComponent<eui::Icon>();
  tick_icon->Name("check");
  tick_icon->Font_size(style::kCheckboxSize * 0.85f);
  tick_icon->Alignment(eui::TextAnchor::Middle_center);
  tick_icon->Color(style::kButtonText);
  // Neither the accent fill nor the tick takes touches, so a press always lands on the checkbox's
  // own image, which its button uses.
  tick_icon->Raycast_target(false);
  // The caption reads to the right of the box, on the box's line.
  constexpr float kCheckboxCaptionWidth = 1000.0f;
  // The caption is placed by its right edge, so its width has to be added to the gap: 28 + 1000 =
  // 1028 from the box's right side puts the left edge of the text 28 away from the box.
  constexpr float kCheckboxCaptionGap = 28.0f;
  SceneObject* box_caption = Box(world, "Text Checkbox", checkbox, Vec2(1.0f, 0.5f),
                                 Vec2(kCheckboxCaptionWidth, style::kCheckboxSize),
                                 Vec2(kCheckboxCaptionGap + kCheckboxCaptionWidth, 0.0f));
  auto* box_caption_text = AddText(box_caption, style::kCheckboxLabelSize, style::kText);
  box_caption_text->Alignment(eui::TextAnchor::Middle_left);

  auto* dialog = object->AddComponent<modules::generic::CanvasDialog>();
  dialog->panel_dialog_transform = &Rect(panel);
  dialog->image_shadow_transform = &Rect(shadow);
  dialog->image_dialog_transform = &Rect(window);
  dialog->text_message_transform = &message_rect;
  dialog->panel_buttons_transform = &buttons_rect;
  dialog->message_text = message_text;
  dialog->action_images = {first, second, third};
  dialog->panel_checkbox = checkbox;
  dialog->image_checked = tick;
  dialog->checkbox_text = box_caption_text;
  const Vec2 sizes[] = {style::kShadowOneLine, style::kShadowTwoLines, style::kShadowThreeLines,
                        style::kShadowFourLines};
  // One kit for each line count, stored in rising order, so the kit for n lines is at index n - 1.
  // A size added to the array needs the loop bound raised with it.
  for (int lines = 1; lines <= 4; ++lines) {
    modules::generic::DialogDynamicKit kit;
    kit.Message_strings = lines;
    kit.Image_shadow_size = sizes[lines - 1];
    // The margin counts on both sides: with a margin of 40, a shadow of 1000 by 500 gives a window
    // of 920 by 420.
    kit.Image_dialog_size = sizes[lines - 1] - Vec2(2.0f * style::kShadowMargin);
    dialog->dynamic_kits.push_back(kit);
  }
  // The listener holds a plain pointer, so the dialog component must live as long as the button;
  // both belong to the same canvas hierarchy.
  box_button->On_click().AddListener([dialog] { dialog->OnClickCheckox(); });
  // The root is activated while its children are still on, and the parts are switched off
  // afterwards. Showing the dialog later takes both the root and the panel; the checkbox and its
  // tick have their own switches and stay hidden until turned on.
  object->SetActive(true);
  panel->SetActive(false);
  checkbox->SetActive(false);
  tick->SetActive(false);
  object->SetActive(false);
  return dialog;
}

CanvasProgress* BuildProgressCanvas(engine::World& world) {
  SceneObject* object = MakeCanvasObject(world, "Canvas Progress", style::kSortingProgress);
  SceneObject* backdrop = Stretch(world, "Panel Progress", object);
  AddImage(backdrop, style::kBackdrop, true);

  // A ring of dots; a bright head runs round once per period, the others trail it.
  const float ring = 2.0f * style::kCirclesRadius + style::kCircleSize;
  // The box encloses whole dots, not just their centres: with a radius of 100 and dots of 20 it is
  // 220 wide.
  SceneObject* circles =
      Box(world, "Panel Circles", backdrop, Vec2(0.5f), Vec2(ring), style::kCirclesPosition);
  auto* animator = circles->AddComponent<engine::StateAnimator>();
  // Unscaled time keeps the ring turning even when game time is slowed or stopped.
  animator->Unscaled_time(true);
  engine::AnimatorClip clip;
  clip.name = kCirclesClip;
  clip.length = style::kCirclesPeriod;
  clip.loop = true;
  const int n = style::kCircleCount;
  for (int i = 0; i < n; ++i) {
    // The angle is a share of a full turn in radians. Sine for x and cosine for y put dot 0 at the
    // top and run clockwise: of 8 dots, dot 2 is at a quarter turn, on the right.
    const float angle = 6.28318531f * static_cast<float>(i) / static_cast<float>(n);
    SceneObject* dot = Box(world, "Circle", circles, Vec2(0.5f), Vec2(style::kCircleSize),
                           Vec2(std::sin(angle), std::cos(angle)) * style::kCirclesRadius);
    auto* icon = dot->AddComponent<eui::Icon>();
    icon->Name("fiber_manual_record");
    icon->Font_size(style::kCircleSize);
    icon->Alignment(eui::TextAnchor::Middle_center);
    icon->Color(style::kAccent);
    icon->Raycast_target(false);
    std::vector<engine::Keyframe> keys;
    // One key more than there are dots: the key at k = n repeats the value of k = 0 at the end of
    // the period, so the loop closes without a jump in brightness.
    for (int k = 0; k <= n; ++k) {
      // The remainder of a negative number is negative in C++, hence the added n. For n = 8, i = 6
      // and k = 1, -5 becomes 3: the head passed this dot three steps ago.
      const int behind = ((k - i) % n + n) % n;  // steps since the head passed this dot
      // The head has alpha 1.0, the dot one step behind about 0.74, the next about 0.56; the
      // values sink towards 0.18, so no dot vanishes entirely.
      const float alpha = 0.18f + 0.82f * std::pow(0.68f, static_cast<float>(behind));
      keys.push_back({style::kCirclesPeriod * static_cast<float>(k) / static_cast<float>(n), alpha,
                      0.0f, 0.0f});
    }
    // The clip holds the dot weakly, so a step after the icon is gone does nothing. Writing back
    // the icon's present colour with a new alpha keeps any colour change made meanwhile.
    engine::WeakRef<eui::Icon> weak = icon;
    clip.AnimateFloat(
        [weak](float alpha) {
          if (eui::Icon* target = weak.Get()) {
            Vec4 color = target->Color();
            color.a = alpha;
            target->Color(color);
          }
        },
        engine::Curve(std::move(keys)));
  }
  animator->AddState(std::move(clip));
  // The clip has been moved into the animator, so the state is named by the constant and not by
  // clip.name.
  animator->Play(kCirclesClip, 0.0f);

  // This is the free space inside the ring: the box less one dot at each side, 180 in the example
  // of a 220 box with dots of 20.
  SceneObject* percent = Box(world, "Panel Percent", backdrop, Vec2(0.5f),
                             Vec2(ring - 2.0f * style::kCircleSize), style::kCirclesPosition);
  auto* percent_text =
      AddText(percent, style::kPercentSize, style::kText, eui::FontWeight::Semi_bold);
  // Undoes the wrapping set by the helper, so the percentage stays on one line even if it outgrows
  // its box.
  percent_text->Horizontal_overflow(eui::HorizontalOverflow::Overflow);

  SceneObject* message = Box(world, "Panel Message", backdrop, Vec2(0.5f), Vec2(1800.0f, 140.0f));
  SceneObject* message_object = Stretch(world, "Text Message", message);
  auto* message_text = AddText(message_object, style::kProgressMessageSize, style::kMuted);

  SceneObject* buttons = Box(world, "Panel Buttons", backdrop, Vec2(0.5f),
                             Vec2(1800.0f, style::kButtonsHeight), style::kProgressButtonPosition);
  SceneObject* frame0 =
      ButtonFrame(world, "Action 0", buttons, style::kButtonSecondary, Vec2(0.0f));
  SceneObject* frame1 =
      ButtonFrame(world, "Action 1", buttons, style::kButtonSecondary, Vec2(0.0f));
  SceneObject* frame2 =
      ButtonFrame(world, "Action 2", buttons, style::kButtonSecondary, Vec2(0.0f));

  auto* progress = object->AddComponent<CanvasProgress>();
  progress->panel_progress = backdrop;
  progress->panel_circles = circles;
  progress->panel_percent = percent;
  progress->panel_message = message;
  progress->panel_buttons = buttons;
  progress->circles_animator = animator;
  // Must be the name the state was added under; sharing the constant keeps them the same.
  progress->circles_clip_name = kCirclesClip;
  progress->progress_text_field = percent_text;
  progress->message_text_field = message_text;
  progress->action_images = {frame0, frame1, frame2};
  // The two background colours are both white and differ only in alpha.
  progress->background_progress_color = Vec4(1.0f, 1.0f, 1.0f, style::kBackdrop.a);
  progress->background_info_color = Vec4(1.0f, 1.0f, 1.0f, 0.92f);
  progress->message_progress_position = style::kMessageProgressPosition;
  progress->message_info_position = style::kMessageInfoPosition;
  // Moves the text itself within its message box, so the layout starts out matching the progress
  // position stored in the component.
  message_text->Rect_transform().Anchored_position(style::kMessageProgressPosition);
  object->SetActive(true);
  return progress;
}

modules::generic::CanvasLockScreen* BuildLockScreenCanvas(engine::World& world) {
  SceneObject* object = MakeCanvasObject(world, "Canvas Lock Screen", style::kSortingLockScreen);
  SceneObject* image_object = Stretch(world, "Image Lock Screen", object);
  auto* image = AddImage(image_object, Vec4(0.0f), true);  // clear, but catches every touch
  auto* lock = object->AddComponent<modules::generic::CanvasLockScreen>();
  lock->image_lock_screen = image;
  object->SetActive(true);
  // Hiding follows the activation, because activating the root afterwards could bring the
  // touch-catching image back.
  lock->Hide();
  return lock;
}

modules::generic::CanvasCovering* BuildCoveringCanvas(engine::World& world) {
  SceneObject* object = MakeCanvasObject(world, "Canvas Covering", style::kSortingCovering);
  SceneObject* panel = Stretch(world, "Covering Panel", object);
  // Takes touches, so while the covering is shown nothing beneath it can be pressed.
  AddImage(panel, style::kWindow, true);
  auto* covering = object->AddComponent<modules::generic::CanvasCovering>();
  covering->covering_panel_rect_transform = &Rect(panel);
  object->SetActive(true);
  covering->Hide();
  return covering;
}

modules::generic::CanvasBackground* BuildBackgroundCanvas(engine::World& world) {
  SceneObject* object = MakeCanvasObject(world, "Canvas Background", style::kSortingBackground);
  SceneObject* panel = Stretch(world, "Background Panel", object);
  // Unlike the covering, the background takes no touches, and its canvas is left active.
  AddImage(panel, style::kFadeCover, false);
  auto* background = object->AddComponent<modules::generic::CanvasBackground>();
  background->background_panel_rect_transform = &Rect(panel);
  object->SetActive(true);
  return background;
}

}  // namespace orvant::velmora
