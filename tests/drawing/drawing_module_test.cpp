// The drawing mode as the main level runs it: the controller and its screen
// built into a world with the null renderer, driven by the process's pointer
// events, the screen's commands and the desktop keys; the capture read back at
// the end of a frame and written into a gallery in a temporary folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drawing/canvas_drawing.h"
#include "drawing/drawing_capture.h"
#include "drawing/drawing_element_text.h"
#include "drawing/drawing_screen_builder.h"
#include "drawing/velmora_module_drawing.h"
#include "drawing_test_support.h"
#include "engine/core/input.h"
#include "engine/core/instance_component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/image_codec.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/platform/recording_launcher.h"
#include "ui/canvas_dialog.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora::modules::drawing {
namespace {

namespace fs = std::filesystem;
namespace engine = ::velmora::engine;
namespace eui = ::velmora::engine::ui;
using engine::Key;

constexpr float kFrame = 1.0f / 60.0f;

class DrawingModule : public ::testing::Test {
 protected:
  DrawingModule() : scope_(world_) {
    dir_ = fs::temp_directory_path() /
           ("velmora_drawing_module_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    world_.Input().window_size = engine::IVec2(1280, 720);
    engine::SceneObject* systems = world_.CreateObject("Systems");
    systems->AddComponent<engine::render::RenderSystem>(renderer_);
    systems->AddComponent<eui::UiSystem>();
    systems->AddComponent<eui::EventSystem>();
    dialog_ = ::orvant::velmora::BuildDialogCanvas(world_);
    drawing_ = BuildDrawingModule(world_, dir_);
    drawing_->hooks.picture_element_key = [this] { return key_; };
    drawing_->hooks.picture_time = [this] { return time_; };
    Frames(2);
  }
  ~DrawingModule() override { fs::remove_all(dir_); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.Frame(kFrame);
  }
  void Press(std::initializer_list<Key> keys) {
    for (Key key : keys) world_.Input().SetKey(key, true);
    Frames(1);
    world_.Input().BeginFrame();
    for (Key key : keys) world_.Input().SetKey(key, false);
    world_.Input().BeginFrame();
  }
  // One element drawn with `tool` by a drag from a to b (plane points), released
  // away from it.
  void Draw(DrawingElementType tool, Vec2 a, Vec2 b) {
    drawing_->ChooseTool(tool);
    DrawingProcess& process = *drawing_->Process();
    process.PointerDown(Pixel(a.x, a.y));
    Frames(1);
    process.BeginDrag(Pixel(a.x, a.y));
    process.Drag(Pixel((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f));
    process.Drag(Pixel(b.x, b.y));
    process.EndDrag(Pixel(b.x, b.y));
    process.PointerUp(Pixel(b.x, b.y));
    Frames(1);
  }
  // The mouse through the event system, at a pixel with the origin at the bottom left.
  void MouseAt(Vec2 pixel, bool held) {
    engine::Input& input = world_.Input();
    input.mouse_present = true;
    input.mouse_position = {pixel.x, static_cast<float>(input.window_size.y) - pixel.y};
    input.SetMouseButton(engine::MouseButton::Left, held);
    Frames(1);
    input.BeginFrame();
  }
  void Click(Vec2 pixel) {
    MouseAt(pixel, true);
    MouseAt(pixel, false);
  }
  void DragMouse(Vec2 from, Vec2 to) {
    MouseAt(from, true);
    for (int i = 1; i <= 4; ++i) MouseAt(from + (to - from) * (static_cast<float>(i) / 4.0f), true);
    MouseAt(to, false);
  }
  void Type(const std::string& text) {
    world_.Input().text = text;
    Frames(1);
    world_.Input().BeginFrame();
  }
  std::size_t Shown() const {
    std::size_t count = 0;
    for (const auto& element : drawing_->Board().Drawing_elements()) {
      if (element->Object_active()) ++count;
    }
    return count;
  }
  fs::path Album() const { return dir_ / "pictures" / "Velmora Captures"; }

  engine::render::NullRenderer renderer_;
  engine::World world_;
  engine::World::Scope scope_;
  fs::path dir_;
  generic::CanvasDialog* dialog_ = nullptr;
  VelmoraModuleDrawing* drawing_ = nullptr;
  std::string key_ = "Man-Lutz-3";
  float time_ = 1.25f;
};

TEST_F(DrawingModule, OpeningAndLeavingTheModeTwiceLeavesNothingBehind) {
  const std::size_t before = world_.Object_count();
  for (int round = 0; round < 2; ++round) {
    drawing_->StartDrawingMode(nullptr);
    ASSERT_TRUE(drawing_->Drawing_mode_running());
    EXPECT_TRUE(CanvasDrawing::Instance(world_)->Object().Active_in_hierarchy());
    Draw(DrawingElementType::Line, {-0.3f, 0.0f}, {0.0f, 0.2f});
    Draw(DrawingElementType::Rectangle, {0.1f, -0.2f}, {0.3f, 0.0f});
    // A text opened for typing: its writing field exists while the mode runs.
    drawing_->ChooseTool(DrawingElementType::Text);
    drawing_->Process()->PointerDown(Pixel(-0.2f, -0.3f));
    Frames(1);
    drawing_->Process()->PointerUp(Pixel(-0.2f, -0.3f));
    Frames(1);
    drawing_->Process()->PointerDown(Pixel(-0.19f, -0.29f));
    drawing_->Process()->PointerUp(Pixel(-0.19f, -0.29f));
    Frames(2);
    EXPECT_GE(drawing_->Presented_objects(), 4u);  // two stroke sets, a text, its writing field
    EXPECT_GT(world_.Object_count(), before);
    // The first Escape belongs to the text being typed, the second leaves the mode.
    Press({Key::Escape});
    EXPECT_TRUE(drawing_->Drawing_mode_running());
    Frames(1);
    Press({Key::Escape});
    EXPECT_FALSE(drawing_->Drawing_mode_running());
    Frames(2);
    EXPECT_EQ(drawing_->Presented_objects(), 0u);
    EXPECT_TRUE(drawing_->Board().Drawing_elements().empty());
    EXPECT_FALSE(CanvasDrawing::Instance(world_)->Object().Active_in_hierarchy());
    EXPECT_EQ(world_.Object_count(), before) << "round " << round;
  }
}

TEST_F(DrawingModule, ATextIsTypedEditedWhereClickedAndMovedWithTheMouse) {
  drawing_->StartDrawingMode(nullptr);
  Frames(1);  // the screen is laid out
  drawing_->ChooseTool(DrawingElementType::Text);
  const Vec2 corner(400.0f, 500.0f);
  Click(corner);
  auto* text = dynamic_cast<DrawingElementText*>(drawing_->Board().Active_element());
  ASSERT_NE(text, nullptr);
  // The writing field is open at once, its placeholder chosen: typing replaces it.
  ASSERT_NE(drawing_->Writing_field(), nullptr);
  EXPECT_TRUE(drawing_->Writing_field()->Is_focused());
  Type("Axel");
  EXPECT_EQ(drawing_->Writing_field()->Content(), "Axel");

  // A click inside the text, on its first letter, keeps the field and puts the caret there.
  Click(corner + Vec2(8.0f, -30.0f));
  ASSERT_NE(drawing_->Writing_field(), nullptr);
  EXPECT_TRUE(drawing_->Writing_field()->Is_focused());
  EXPECT_EQ(drawing_->Writing_field()->Caret_position(), 0u);
  Type("Big ");
  EXPECT_EQ(drawing_->Writing_field()->Content(), "Big Axel");
  EXPECT_EQ(text->Text_area().main_text, "Big Axel");

  // The move handle lies outside the frame, above its middle: dragging it moves the text.
  const Vec2 handle = drawing_->Board().Camera().WorldToScreenPoint(
      text->EditingPointWorld(text->Editing_point_center()));
  EXPECT_FALSE(text->FrameHolds(handle, drawing_->Board().Camera()));
  DragMouse(handle, handle + Vec2(-100.0f, -200.0f));
  const Vec2 moved = drawing_->Board().Camera().WorldToScreenPoint(text->Position());
  EXPECT_NEAR(moved.x, corner.x - 100.0f, 0.5f);
  EXPECT_NEAR(moved.y, corner.y - 200.0f, 0.5f);

  // A click away ends the writing: the label shows the typed text.
  Click(Vec2(1000.0f, 100.0f));
  EXPECT_EQ(drawing_->Board().Active_element(), nullptr);
  EXPECT_EQ(drawing_->Writing_field(), nullptr);
  EXPECT_EQ(text->Text_state().Text_value, "Big Axel");
  // Each step comes back: the move, the second edit, the first, the creation.
  for (const std::string& value :
       {std::string("Big Axel"), std::string("Axel"), drawing_->Board().Localized_initial_text()}) {
    drawing_->Undo();
    EXPECT_EQ(text->Text_state().Text_value, value);
  }
  EXPECT_NEAR(drawing_->Board().Camera().WorldToScreenPoint(text->Position()).x, corner.x, 0.5f);
  drawing_->Undo();
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(DrawingModule, AStillDrawingIsNotTessellatedAgainEachFrame) {
  drawing_->StartDrawingMode(nullptr);
  Draw(DrawingElementType::Curve, {-0.3f, 0.0f}, {0.0f, 0.2f});
  Draw(DrawingElementType::Ellipse, {0.2f, 0.0f}, {0.3f, 0.1f});
  drawing_->Board().DeselectAllDrawingElements();
  Frames(2);
  auto* system = engine::Instance<engine::render::RenderSystem>::Get(world_);
  const int builds = system->Stroke_layer().Batch_builds();
  Frames(5);
  EXPECT_EQ(system->Stroke_layer().Batch_builds(), builds);
  // A selection shows the handles: the batch is made again once.
  drawing_->Board().SelectDrawingElement(drawing_->Board().Drawing_elements()[0].get());
  Frames(3);
  EXPECT_EQ(system->Stroke_layer().Batch_builds(), builds + 1);
}

TEST_F(DrawingModule, StrokesStartOnlyOnTheFrozenPictureAndStayOnIt) {
  // The picture fills the middle four fifths of the window's width.
  drawing_->hooks.picture_viewport = [] { return Vec4(0.1f, 0.0f, 0.8f, 1.0f); };
  drawing_->StartDrawingMode(nullptr);
  Frames(1);
  drawing_->ChooseTool(DrawingElementType::Line);
  // A drag from the covered strip on the left (128 pixels wide) draws nothing.
  DragMouse(Vec2(100.0f, 400.0f), Vec2(500.0f, 400.0f));
  EXPECT_TRUE(drawing_->Board().Drawing_elements().empty());
  // One that runs off the picture ends at its edge.
  drawing_->ChooseTool(DrawingElementType::Line);
  DragMouse(Vec2(900.0f, 400.0f), Vec2(1250.0f, 400.0f));
  ASSERT_EQ(Shown(), 1u);
  const auto paths =
      drawing_->Board().Drawing_elements()[0]->StrokePaths(drawing_->Board().Camera());
  ASSERT_FALSE(paths.empty());
  EXPECT_NEAR(paths[0].points.back().x, 1152.0f, 0.5f);
}

TEST_F(DrawingModule, KeysUndoRedoDeleteAndLeave) {
  drawing_->StartDrawingMode(nullptr);
  Draw(DrawingElementType::Line, {-0.3f, 0.0f}, {0.0f, 0.2f});
  Draw(DrawingElementType::Ellipse, {0.2f, 0.0f}, {0.3f, 0.1f});
  ASSERT_EQ(Shown(), 2u);
  Press({Key::Left_ctrl, Key::Z});
  EXPECT_EQ(Shown(), 1u);
  Press({Key::Right_ctrl, Key::Z});
  EXPECT_EQ(Shown(), 0u);
  Press({Key::Left_ctrl, Key::Left_shift, Key::Z});
  EXPECT_EQ(Shown(), 1u);
  Press({Key::Left_ctrl, Key::Y});
  EXPECT_EQ(Shown(), 2u);
  // Z alone is no shortcut.
  Press({Key::Z});
  EXPECT_EQ(Shown(), 2u);
  // Delete removes the selection (a tap selects the line), undo brings it back.
  drawing_->Process()->PointerDown(Pixel(-0.15f, 0.1f));
  drawing_->Process()->PointerUp(Pixel(-0.15f, 0.1f));
  Frames(1);
  ASSERT_NE(drawing_->Board().Active_element(), nullptr);
  Press({Key::Delete});
  EXPECT_EQ(Shown(), 1u);
  EXPECT_EQ(drawing_->Board().Active_element(), nullptr);
  Press({Key::Left_ctrl, Key::Z});
  EXPECT_EQ(Shown(), 2u);
  Press({Key::Escape});
  EXPECT_FALSE(drawing_->Drawing_mode_running());
}

TEST_F(DrawingModule, TheUndoAndRedoButtonsFollowTheQueue) {
  drawing_->hooks.share_file = nullptr;  // a platform without a share service
  drawing_->StartDrawingMode(nullptr);
  CanvasDrawing* canvas = CanvasDrawing::Instance(world_);
  Frames(1);
  EXPECT_FALSE(canvas->button_undo->Interactable());
  EXPECT_FALSE(canvas->button_redo->Interactable());
  Draw(DrawingElementType::Arrow, {-0.3f, 0.0f}, {0.0f, 0.2f});
  Frames(1);
  EXPECT_TRUE(canvas->button_undo->Interactable());
  EXPECT_FALSE(canvas->button_redo->Interactable());
  canvas->button_undo->On_click().Invoke();
  Frames(1);
  EXPECT_FALSE(canvas->button_undo->Interactable());
  EXPECT_TRUE(canvas->button_redo->Interactable());
  // Without a share service the share button is hidden, not left dead.
  EXPECT_FALSE(canvas->button_share->Object().Active_self());
}

TEST_F(DrawingModule, TheCaptureIsTheWindowOpaqueAndSavedUnderAFreshNameEachTime) {
  drawing_->screenshot_encoding = ScreenshotEncoding::PNG;
  drawing_->StartDrawingMode(nullptr);
  Draw(DrawingElementType::Line, {-0.3f, 0.0f}, {0.0f, 0.2f});
  // The window is resized before the capture: the picture takes the size it has then.
  world_.Input().window_size = engine::IVec2(1000, 600);
  Frames(1);
  drawing_->MakeScreenshot(ScreenshotAction::Save);
  Frames(2);
  const CaptureSaveResult first = drawing_->Last_capture();
  ASSERT_TRUE(first.saved) << first.error;
  EXPECT_EQ(first.capture_path, dir_ / "data" / "Velmora Screenshot.png");
  EXPECT_EQ(first.gallery_path.parent_path(), Album());
  EXPECT_EQ(first.gallery_path.filename().string(),
            "Velmora Screenshot-" + std::to_string(CurrentYear()) + "-.png");
  const auto decoded = engine::platform::DecodePngFile(first.gallery_path);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.image.width, 1000);
  EXPECT_EQ(decoded.image.height, 600);
  ASSERT_EQ(decoded.image.channels, 4);
  for (std::size_t i = 3; i < decoded.image.pixels.size(); i += 4) {
    ASSERT_EQ(decoded.image.pixels[i], 255) << "pixel " << i / 4;
  }
  ASSERT_TRUE(dialog_->Is_active());
  EXPECT_EQ(dialog_->message_text->Content(), "drawing.saving_success");
  dialog_->Hide();

  // The same name again: the gallery keeps both pictures.
  drawing_->MakeScreenshot(ScreenshotAction::Save);
  Frames(2);
  const CaptureSaveResult second = drawing_->Last_capture();
  ASSERT_TRUE(second.saved) << second.error;
  EXPECT_NE(second.gallery_path, first.gallery_path);
  EXPECT_TRUE(fs::exists(first.gallery_path));
  EXPECT_TRUE(fs::exists(second.gallery_path));
  EXPECT_EQ(second.gallery_path.filename().string(),
            "Velmora Screenshot-" + std::to_string(CurrentYear()) + "- (2).png");
}

TEST_F(DrawingModule, ShareShowsTheSavedPictureThroughTheDesktopsOpener) {
  engine::platform::testing::RecordingLauncher opener(dir_);
  drawing_->gallery =
      std::make_shared<engine::platform::Gallery>(dir_ / "pictures", opener.Script().string());
  drawing_->StartDrawingMode(nullptr);
  CanvasDrawing* canvas = CanvasDrawing::Instance(world_);
  EXPECT_TRUE(canvas->button_share->Object().Active_in_hierarchy());
  Draw(DrawingElementType::Line, {-0.3f, 0.0f}, {0.0f, 0.2f});
  canvas->button_share->On_click().Invoke();
  Frames(2);
  ASSERT_TRUE(drawing_->Last_capture().saved) << drawing_->Last_capture().error;
  ASSERT_TRUE(drawing_->gallery->Opener().WaitAll());
  // The opener got the album of the gallery's picture as one argument; no dialog then.
  EXPECT_EQ(opener.Record(), "1 [" + Album().string() + "]\n");
  EXPECT_FALSE(dialog_->Is_active());

  // No opener on this desktop: the user is told the picture is in the gallery.
  drawing_->gallery = std::make_shared<engine::platform::Gallery>(
      dir_ / "pictures", (dir_ / "no-such-opener").string());
  canvas->button_share->On_click().Invoke();
  Frames(2);
  EXPECT_TRUE(drawing_->Last_capture().saved);
  ASSERT_TRUE(dialog_->Is_active());
  EXPECT_EQ(dialog_->message_text->Content(), "drawing.saving_success");
}

TEST_F(DrawingModule, AGalleryThatCannotBeWrittenShowsTheSavingFailure) {
  // The album's place is taken by a file: nothing can be created there.
  fs::create_directories(dir_ / "pictures");
  std::ofstream(Album()) << "not a folder";
  drawing_->StartDrawingMode(nullptr);
  Draw(DrawingElementType::Line, {-0.3f, 0.0f}, {0.0f, 0.2f});
  drawing_->MakeScreenshot(ScreenshotAction::Save);
  Frames(2);
  EXPECT_TRUE(drawing_->Last_capture().written);
  EXPECT_FALSE(drawing_->Last_capture().saved);
  ASSERT_TRUE(dialog_->Is_active());
  EXPECT_EQ(dialog_->message_text->Content(), "drawing.saving_failure");
  // The drawing is still there to try again.
  EXPECT_EQ(Shown(), 1u);
  EXPECT_TRUE(drawing_->Drawing_mode_running());
}

TEST_F(DrawingModule, TheSameElementAtTheSameTimeOpensItsSavedDrawingAgainEditable) {
  drawing_->StartDrawingMode(nullptr);
  Draw(DrawingElementType::Line, {-0.3f, 0.0f}, {0.0f, 0.2f});
  Draw(DrawingElementType::Rectangle, {0.1f, -0.2f}, {0.3f, 0.0f});
  const std::string seen = Describe(Visible(drawing_->Board()));
  drawing_->MakeScreenshot(ScreenshotAction::Save);
  Frames(2);
  ASSERT_TRUE(drawing_->Last_capture().saved) << drawing_->Last_capture().error;
  ASSERT_TRUE(fs::exists(drawing_->Last_drawing_document()));
  EXPECT_EQ(drawing_->Last_drawing_document().parent_path(), Album());
  drawing_->StopDrawingMode();
  Frames(1);

  // Another time of the element: a fresh plane.
  time_ = 2.0f;
  drawing_->StartDrawingMode(nullptr);
  EXPECT_TRUE(drawing_->Board().Drawing_elements().empty());
  drawing_->StopDrawingMode();

  time_ = 1.25f;
  drawing_->StartDrawingMode(nullptr);
  Frames(1);
  ASSERT_EQ(Shown(), 2u);
  EXPECT_EQ(Describe(Visible(drawing_->Board())), seen);
  // Editable: a tap selects the line and Delete removes it.
  drawing_->Process()->PointerDown(Pixel(-0.15f, 0.1f));
  drawing_->Process()->PointerUp(Pixel(-0.15f, 0.1f));
  Frames(1);
  ASSERT_NE(drawing_->Board().Active_element(), nullptr);
  Press({Key::Delete});
  EXPECT_EQ(Shown(), 1u);
}

TEST_F(DrawingModule, TheOptionsPanelSlidesInAndOutAndIgnoresRequestsMeanwhile) {
  drawing_->StartDrawingMode(nullptr);
  CanvasDrawing* canvas = CanvasDrawing::Instance(world_);
  // Without a selected element the options button does nothing.
  canvas->OnClickOptions();
  EXPECT_FALSE(drawing_->Animation_in_progress());
  // A pair without a slide is only recorded: the mode stays where it was.
  drawing_->SetOptionsMode(ScreenOptionsMode::Hidden, ScreenOptionsMode::Fullscreen, 1.0f, nullptr,
                           nullptr);
  EXPECT_FALSE(drawing_->Animation_in_progress());
  EXPECT_EQ(drawing_->Current_options_mode(), ScreenOptionsMode::Hidden);

  Draw(DrawingElementType::Line, {-0.3f, 0.0f}, {0.0f, 0.2f});
  drawing_->Process()->PointerDown(Pixel(-0.15f, 0.1f));
  drawing_->Process()->PointerUp(Pixel(-0.15f, 0.1f));
  Frames(1);
  ASSERT_NE(drawing_->Board().Active_element(), nullptr);
  int post = 0;
  drawing_->SetOptionsMode(ScreenOptionsMode::Hidden, ScreenOptionsMode::Shown, 1.0f, nullptr,
                           [&post] { ++post; });
  ASSERT_TRUE(drawing_->Animation_in_progress());
  // A request during the slide is ignored.
  drawing_->SetOptionsMode(ScreenOptionsMode::Shown, ScreenOptionsMode::Hidden, 1.0f, nullptr,
                           nullptr);
  Frames(30);
  EXPECT_FALSE(drawing_->Animation_in_progress());
  EXPECT_EQ(drawing_->Current_options_mode(), ScreenOptionsMode::Shown);
  EXPECT_FLOAT_EQ(drawing_->Options_reveal(), 1.0f);
  EXPECT_EQ(post, 1);
  EXPECT_TRUE(canvas->panel_options->Object().Active_self());
  // Undo while the panel is shown hides it first.
  drawing_->Undo();
  Frames(30);
  EXPECT_EQ(drawing_->Current_options_mode(), ScreenOptionsMode::Hidden);
  EXPECT_FALSE(canvas->panel_options->Object().Active_self());
}

TEST(DrawingCapture, TheReadBackKeepsItsRowsAndSizeAndBecomesOpaque) {
  ::velmora::engine::render::Image window;
  window.width = 3;
  window.height = 2;
  window.pixels.assign(3 * 2 * 4, 0);
  window.SetPixel(0, 0, {255, 0, 0, 10});  // top left
  window.SetPixel(2, 1, {0, 0, 255, 0});   // bottom right
  const auto picture = CapturedPicture(window);
  ASSERT_EQ(picture.width, 3);
  ASSERT_EQ(picture.height, 2);
  EXPECT_EQ(picture.pixels[0], 255);
  EXPECT_EQ(picture.pixels[3], 255);
  EXPECT_EQ(picture.pixels[(1 * 3 + 2) * 4 + 2], 255);
  EXPECT_EQ(picture.pixels[(1 * 3 + 2) * 4 + 3], 255);
  EXPECT_FALSE(CapturedPicture({}).Valid());
}

TEST(DrawingCapture, FileNamesTakeTheEncodingsExtensionAndTheYear) {
  EXPECT_EQ(ScreenshotFileName("Velmora Screenshot", ScreenshotEncoding::PNG),
            "Velmora Screenshot.png");
  EXPECT_EQ(ScreenshotFileName("Shot.png", ScreenshotEncoding::JPG), "Shot.jpg");
  EXPECT_EQ(ScreenshotFileName("Shot.jpg", ScreenshotEncoding::PNG), "Shot.png");
  EXPECT_EQ(GalleryPictureName("Velmora Screenshot.jpg", 2026), "Velmora Screenshot-2026-.jpg");
}

}  // namespace
}  // namespace orvant::velmora::modules::drawing
