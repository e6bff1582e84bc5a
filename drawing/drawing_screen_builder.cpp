/*
 * Builds the drawing screen as a tree of scene objects and wires it to its controller. The
 * controller's object is made first but switched on last; in between come a canvas for the texts
 * and a canvas with the drag area, bars and buttons, whose rects and buttons are handed to
 * CanvasDrawing. Clicks reach the controller or the canvas through weak references that are tested
 * on each click. The hooks set at the end let the controller reach the camera, the player's screen
 * and the current model, which they look up anew on every call.
 */
#include "drawing/drawing_screen_builder.h"

#include <memory>
#include <string>
#include <vector>

#include "camera/animation_camera_control.h"
#include "core/element_names.h"
#include "core/model_figure_skater_details.h"
#include "drawing/canvas_drawing.h"
#include "drawing/velmora_module_drawing.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/folders.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "model/model.h"
#include "model/models_control.h"
#include "ui/localized_caption.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"
#include "viewer/canvas_animations.h"

namespace orvant::velmora::modules::drawing {

namespace {

namespace eui = ::velmora::engine::ui;
namespace style = ui_style;
using engine::SceneObject;
using ui_building::AddImage;
using ui_building::Box;
using ui_building::MakeCanvasObject;
using ui_building::Rect;
using ui_building::Stretch;

constexpr Vec4 kBar{0.09f, 0.10f, 0.12f, 1.0f};
constexpr Vec4 kFace{0.17f, 0.19f, 0.23f, 0.95f};
constexpr float kIconSize = 60.0f;

struct ToolSpec {
  DrawingElementType type;
  const char* name;
  const char* icon;
};

// The order here is the order of the cells in the tools bar and of the entries in button_tools.
constexpr ToolSpec kTools[] = {
    {DrawingElementType::Line, "Tool Line", "remove"},
    {DrawingElementType::Arrow, "Tool Arrow", "north_east"},
    {DrawingElementType::Angle, "Tool Angle", "change_history"},
    {DrawingElementType::Angle_measured, "Tool Angle Measured", "architecture"},
    {DrawingElementType::Rectangle, "Tool Rectangle", "crop_square"},
    {DrawingElementType::Ellipse, "Tool Ellipse", "radio_button_unchecked"},
    {DrawingElementType::Curve, "Tool Curve", "gesture"},
    {DrawingElementType::Eraser, "Tool Eraser", "auto_fix_normal"},
    {DrawingElementType::Text, "Tool Text", "text_fields"},
};

// A button is three nested rects: the cell fills `bar`, the face sits 8 inside it and carries the
// button, and the icon lies on top. The button is returned without a click action; the caller adds
// that with OnClick.
eui::Button* Cell(engine::World& world, const char* name, SceneObject* bar, const char* icon_name) {
  SceneObject* cell = Stretch(world, name, bar);
  SceneObject* face = Stretch(world, "Face", cell, 8.0f);
  AddImage(face, kFace, true);
  auto* button = face->AddComponent<eui::Button>();
  SceneObject* icon_object = Stretch(world, "Icon", face);
  auto* icon = icon_object->AddComponent<eui::Icon>();
  icon->Font_family(std::string(style::kIconFamily));
  icon->Name(icon_name);
  icon->Font_size(kIconSize);
  icon->Alignment(eui::TextAnchor::Middle_center);
  icon->Color(style::kText);
  // The icon covers the face, so it has to let the pointer through to the button beneath.
  icon->Raycast_target(false);
  // The state tints go to the icon instead of the face, so the face keeps its colour while the
  // glyph changes.
  button->Target_graphic(icon);
  button->colors = ui_building::ButtonTints();
  return button;
}

// A bar whose cells share its length: along y in landscape, x in portrait.
SceneObject* Bar(engine::World& world, const char* name, SceneObject* parent) {
  // Starts with zero size and takes its real extent through the rect that CanvasDrawing is given.
  SceneObject* bar = Box(world, name, parent, Vec2(0.0f), Vec2(0.0f));
  AddImage(bar, kBar, true);
  return bar;
}

// The action is kept by the button, so whatever it captures must stay valid as long as the button
// does. The callers below capture weak references and values, no local by reference.
template <class F>
void OnClick(eui::Button* button, F action) {
  button->On_click().AddListener(std::move(action));
}

}  // namespace

VelmoraModuleDrawing* BuildDrawingModule(engine::World& world,
                                         const std::filesystem::path& data_dir) {
  SceneObject* module_object = world.CreateObject("Velmora Module Drawing");
  // Kept inactive during the build, so the controller isn't switched on before its folders, canvas
  // and hooks are set.
  module_object->SetActive(false);
  auto* drawing = module_object->AddComponent<VelmoraModuleDrawing>();
  // The click handlers capture this instead of the raw pointer: once the controller is gone, Get()
  // yields null and a click does nothing.
  engine::WeakRef<VelmoraModuleDrawing> weak = drawing->Weak<VelmoraModuleDrawing>();
  {
    const engine::platform::Folders folders(data_dir);
    drawing->data_folder = folders.Data_folder();
    drawing->gallery = std::make_shared<engine::platform::Gallery>(folders.Pictures_folder());
  }

  // The texts of the drawing in window pixels, under the bars.
  SceneObject* texts_object = world.CreateObject("Canvas Drawing Texts");
  texts_object->SetActive(false);
  texts_object->AddComponent<eui::Canvas>()->Sorting_order(kSortingDrawingTexts);
  // The canvas needs a rect of its own before the covers and panels are laid out inside it.
  eui::RequireRectTransform(*texts_object);
  std::vector<engine::WeakRef<eui::RectTransform>> covers;
  // In the bars' colour: a strip between the picture and a bar reads as part of the bar.
  for (const char* name : {"Cover Left", "Cover Right", "Cover Bottom", "Cover Top"}) {
    SceneObject* cover = Box(world, name, texts_object, Vec2(0.0f), Vec2(0.0f));
    AddImage(cover, kBar, false);
    // Keep the order left, right, bottom, top: picture_covers receives the rects as a bare list in
    // this sequence.
    covers.push_back(&Rect(cover));
  }
  SceneObject* panel_drawing = Stretch(world, "Panel Drawing", texts_object);
  SceneObject* panel_writing = Stretch(world, "Panel Writing", texts_object);

  SceneObject* object = MakeCanvasObject(world, "Canvas Drawing", kSortingDrawing);
  // Made before the header and the bars, so these come later among the siblings and lie above it;
  // a press on a bar then belongs to the bar and doesn't draw.
  SceneObject* dragging = Box(world, "Panel Dragging", object, Vec2(0.5f), Vec2(0.0f));
  // Practically invisible at an alpha of 0.001, yet still a graphic that can catch the pointer
  // over the picture.
  AddImage(dragging, Vec4(0.0f, 0.0f, 0.0f, 0.001f), true);
  auto* area = dragging->AddComponent<DrawingArea>();
  area->controller = weak;
  SceneObject* header = Box(world, "Panel Header", object, Vec2(0.0f), Vec2(0.0f));
  AddImage(header, kBar, true);
  SceneObject* tools = Bar(world, "Panel Tools", object);
  SceneObject* commands = Bar(world, "Panel Commands", object);
  SceneObject* options = Box(world, "Panel Options", object, Vec2(0.0f), Vec2(0.0f));
  AddImage(options, kBar, true);

  auto* canvas = object->AddComponent<CanvasDrawing>();
  engine::WeakRef<CanvasDrawing> weak_canvas = canvas->Weak<CanvasDrawing>();
  // Controller and canvas refer to each other weakly, so neither keeps the other alive.
  canvas->controller = weak;
  drawing->canvas_drawing = weak_canvas;
  canvas->panel_header = &Rect(header);
  canvas->panel_tools = &Rect(tools);
  canvas->panel_commands = &Rect(commands);
  canvas->panel_options = &Rect(options);
  canvas->panel_dragging = &Rect(dragging);
  canvas->panel_drawing = &Rect(panel_drawing);
  canvas->panel_writing = &Rect(panel_writing);
  canvas->picture_covers = covers;

  // Header: leave on the left, the title, share and save on the right.
  SceneObject* leave_box = Box(world, "Button Leave", header, Vec2(0.0f, 0.5f), Vec2(110.0f));
  eui::Button* leave = Cell(world, "Leave", leave_box, "close");
  OnClick(leave, [weak] {
    if (VelmoraModuleDrawing* d = weak.Get()) d->StopDrawingMode();
  });
  canvas->button_leave = leave;
  SceneObject* title = Box(world, "Text Header", header, Vec2(0.5f), Vec2(360.0f, 100.0f));
  auto* title_text = title->AddComponent<eui::Text>();
  title_text->Font_family(std::string(style::kTextFamily));
  title_text->Font_size(48.0f);
  title_text->Font_weight(eui::FontWeight::Semi_bold);
  title_text->Alignment(eui::TextAnchor::Middle_center);
  title_text->Color(style::kText);
  title_text->Raycast_target(false);
  // The caption component supplies the title from its key, so no text is set here.
  title->AddComponent<generic::LocalizedCaption>()->Reference(
      generic::LocalizedString{"drawing.header"});
  canvas->text_header = title_text;
  SceneObject* save_box = Box(world, "Button Save", header, Vec2(1.0f, 0.5f), Vec2(110.0f));
  eui::Button* save = Cell(world, "Save", save_box, "save");
  OnClick(save, [weak] {
    if (VelmoraModuleDrawing* d = weak.Get()) d->MakeScreenshot(ScreenshotAction::Save);
  });
  canvas->button_save = save;
  // Anchored to the same right edge as Save and shifted left by 110, the width of one box, so the
  // two sit side by side without overlapping.
  SceneObject* share_box =
      Box(world, "Button Share", header, Vec2(1.0f, 0.5f), Vec2(110.0f), Vec2(-110.0f, 0.0f));
  eui::Button* share = Cell(world, "Share", share_box, "share");
  OnClick(share, [weak] {
    if (VelmoraModuleDrawing* d = weak.Get()) d->MakeScreenshot(ScreenshotAction::Share);
  });
  canvas->button_share = share;

  // A tool press goes to the canvas, which is given the button along with the type; undo, redo and
  // delete below call the controller directly.
  for (const ToolSpec& spec : kTools) {
    eui::Button* button = Cell(world, spec.name, tools, spec.icon);
    canvas->button_tools.push_back({button, spec.type});
    // A value made for this round of the loop and copied into the handler, so each button keeps
    // its own type.
    const DrawingTool tool{button, spec.type};
    OnClick(button, [weak_canvas, tool] {
      if (CanvasDrawing* c = weak_canvas.Get()) c->OnClickTool(tool);
    });
  }

  eui::Button* undo = Cell(world, "Button Undo", commands, "undo");
  OnClick(undo, [weak] {
    if (VelmoraModuleDrawing* d = weak.Get()) d->Undo();
  });
  eui::Button* redo = Cell(world, "Button Redo", commands, "redo");
  OnClick(redo, [weak] {
    if (VelmoraModuleDrawing* d = weak.Get()) d->Redo();
  });
  eui::Button* options_button = Cell(world, "Button Options", commands, "palette");
  OnClick(options_button, [weak_canvas] {
    if (CanvasDrawing* c = weak_canvas.Get()) c->OnClickOptions();
  });
  eui::Button* remove = Cell(world, "Button Delete", commands, "delete");
  OnClick(remove, [weak] {
    if (VelmoraModuleDrawing* d = weak.Get()) d->DeleteSelection();
  });
  canvas->button_undo = undo;
  canvas->button_redo = redo;
  canvas->button_options = options_button;
  canvas->button_delete = remove;

  // Options: colours, then line widths or font sizes (by the selected element).
  SceneObject* option_cells = Stretch(world, "Option Cells", options);
  canvas->panel_option_cells = &Rect(option_cells);
  // Builds one option cell and completes `option`, which comes in by value with its kind and value
  // already set. The returned copy goes into the canvas's list, while the click handler keeps an
  // equal one.
  auto add_option = [&](SceneObject* parent, DrawingOption option, const char* name, Vec4 face,
                        const char* icon, float icon_size) {
    SceneObject* cell = Stretch(world, name, parent);
    // The mark is inset by 2 and the face by 10, so a rim 8 wide stays visible around the face
    // when the mark is shown.
    SceneObject* mark = Stretch(world, "Selection", cell, 2.0f);
    AddImage(mark, style::kAccent, false);
    SceneObject* face_object = Stretch(world, "Face", cell, 10.0f);
    AddImage(face_object, face, true);
    auto* button = face_object->AddComponent<eui::Button>();
    button->colors = ui_building::ButtonTints();
    // Colour options pass null and show a plain face; their icon size of 0 is never read.
    if (icon != nullptr) {
      auto* glyph = Stretch(world, "Icon", face_object)->AddComponent<eui::Icon>();
      glyph->Font_family(std::string(style::kIconFamily));
      glyph->Name(icon);
      glyph->Font_size(icon_size);
      glyph->Alignment(eui::TextAnchor::Middle_center);
      glyph->Color(style::kText);
      glyph->Raycast_target(false);
    }
    // Both fields must be filled before the lambda copies `option`, or a click would pass on an
    // option without its button and mark.
    option.button_option = button;
    option.image_selection = mark->Weak();
    OnClick(button, [weak_canvas, option] {
      if (CanvasDrawing* c = weak_canvas.Get()) c->OnClickSpecifiedOption(option);
    });
    return option;
  };
  const Vec4 colors[] = {{0.5f, 0.5f, 0.5f, 1.0f},    {1.0f, 1.0f, 1.0f, 1.0f},
                         {0.95f, 0.26f, 0.21f, 1.0f}, {1.0f, 0.84f, 0.0f, 1.0f},
                         {0.30f, 0.69f, 0.31f, 1.0f}, {0.13f, 0.59f, 0.95f, 1.0f}};
  // The same colour is used for the face and for the option's value, so the button shows what it
  // sets.
  for (const Vec4& color : colors) {
    DrawingOption option;
    option.kind = DrawingOptionKind::Element_color;
    option.element_color = color;
    canvas->element_color_options.push_back(
        add_option(option_cells, option, "Option Color", color, nullptr, 0.0f));
  }
  // Both groups fill the same parent and therefore overlap, which is why the canvas gets each
  // panel separately and can show the one that fits.
  SceneObject* widths = Stretch(world, "Line Width Options", option_cells);
  SceneObject* sizes = Stretch(world, "Font Size Options", option_cells);
  canvas->panel_line_width_options = &Rect(widths);
  canvas->panel_font_size_options = &Rect(sizes);
  const float scales[] = {1.0f, 2.0f, 4.0f};
  // Each scale yields one line width and one font size option. The icon grows with it: 24 + 12 *
  // scale gives 36, 48 and 72 for 1, 2 and 4.
  for (float scale : scales) {
    DrawingOption width;
    width.kind = DrawingOptionKind::Line_width;
    width.virtual_scale = scale;
    canvas->line_width_options.push_back(add_option(widths, width, "Option Line Width", kFace,
                                                    "line_weight", 24.0f + 12.0f * scale));
    DrawingOption size;
    size.kind = DrawingOptionKind::Font_size;
    size.virtual_scale = scale;
    canvas->font_size_options.push_back(
        add_option(sizes, size, "Option Font Size", kFace, "format_size", 24.0f + 12.0f * scale));
  }

  // The level around the mode.
  engine::World* w = &world;
  // The player's bars fade out and let the pointer through (its own object stays
  // on, so the player keeps its state and lays its bars out as before); the
  // camera's control stops, so the picture stays as the user left it.
  drawing->hooks.freeze_scene = [w](bool frozen) {
    // The camera is handled before the player is looked up, so it stops and resumes even in a
    // level without the player's screen.
    if (auto* camera = AnimationCameraControl::Instance(*w)) camera->SetEnabled(!frozen);
    auto* player = CanvasAnimations::Instance(*w);
    if (player == nullptr) return;
    // A group added at run time joins the UI system at once (its enable hook may come
    // a frame later; joining twice is harmless).
    auto* ui = engine::Instance<eui::UiSystem>::Get(*w);
    for (engine::Transform* child : player->Object().Transform().Children()) {
      auto* group = child->Object().GetComponent<eui::CanvasGroup>();
      // An existing group is reused, so freezing again and again doesn't pile up components on a
      // child.
      if (group == nullptr) group = child->Object().AddComponent<eui::CanvasGroup>();
      if (ui != nullptr) ui->RegisterGroup(*group);
      // Frozen sets 0 and false, unfrozen 1 and true; earlier values aren't kept. Alpha alone
      // wouldn't do, as an invisible bar would still catch the pointer meant for the drawing.
      group->Alpha(frozen ? 0.0f : 1.0f);
      group->Blocks_raycasts(!frozen);
      group->Interactable(!frozen);
    }
  };
  // The element as the user chose it: avatar, jump, turns, variant and spin
  // direction ("Man-LUTZ-3 Turns-None-Counterclockwise"); none without details.
  drawing->hooks.picture_element_key = [w]() -> std::string {
    ModelsControl* control = ModelsControl::Instance(*w);
    const ModelFigureSkaterDetails* details = control ? control->Current_model_details() : nullptr;
    // An empty key stands for no current element, which covers both a missing control and a
    // control without details.
    if (details == nullptr) return {};
    std::string key(ElementNames::AvatarTypeName(details->Avatar()));
    key += "-" + std::string(ElementNames::ActionText(details->Action()));
    key += "-" + std::string(ElementNames::FeatureText(details->Feature()));
    key += "-" + std::string(ElementNames::OptionText(details->Option()));
    // The direction is always part of the key, and any value other than Clockwise reads as
    // Counterclockwise.
    key += details->Spin() == FigureSkatingSpin::Clockwise ? "-Clockwise" : "-Counterclockwise";
    return key;
  };
  // Like the other hooks that use `w`, this holds a plain pointer, so the world must outlive the
  // controller. Without a control or camera the result is the full view, from 0 to 1 on both axes.
  drawing->hooks.picture_viewport = [w] {
    auto* control = AnimationCameraControl::Instance(*w);
    engine::render::Camera* camera = control ? control->Camera() : nullptr;
    return camera ? camera->Viewport_rect() : Vec4(0.0f, 0.0f, 1.0f, 1.0f);
  };
  // The desktop's share: the saved picture shown in its folder by the desktop's opener
  // (the path as one argument, no shell). The gallery is read at the time of sharing.
  drawing->hooks.share_file = [weak](const std::filesystem::path& path) {
    VelmoraModuleDrawing* d = weak.Get();
    // Reports false when the controller is gone or has no gallery; otherwise the result is the
    // gallery's own.
    return d != nullptr && d->gallery != nullptr && d->gallery->ShareFile(path);
  };
  // Without a current model the time is 0, so a caller can't tell that case from the start of an
  // animation.
  drawing->hooks.picture_time = [w] {
    ModelsControl* control = ModelsControl::Instance(*w);
    Model* model = control ? control->Current_model() : nullptr;
    return model ? model->Real_animation_time() : 0.0f;
  };

  texts_object->SetActive(true);
  // Switched on once and off again: the screen's components go through an activation during the
  // build, and the screen itself stays hidden until drawing begins.
  object->SetActive(true);
  object->SetActive(false);
  // Last, when the canvas, the folders and every hook are in place for the controller to use.
  module_object->SetActive(true);
  return drawing;
}

}  // namespace orvant::velmora::modules::drawing
