/*
 * Puts the anatomy screen over a small skater model and checks both directions between them: what
 * the screen reads from the current model, and what its sliders and buttons change. AnatomyScene
 * fills a world with settings, the models control and the skater; BuildAnatomyCanvas then adds the
 * screen, and a frame runs before the checks on it. Two tests call the screen's handlers directly,
 * while the last renders real pixels through a headless GL context and compares colours at chosen
 * points.
 */
#include "model/canvas_anatomy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/settings_control.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "tests/support/test_environment.h"
#include "tests/ui/ui_test_world.h"
#include "ui/ui_style.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

// Settings, models control and a current skater with shoulders 0.40 apart at 40
// units (10 to 50) and a pelvis at the default 20 units.
struct AnatomyScene {
  explicit AnatomyScene(engine::World& w) : world(w) {
    world.CreateObject("Settings")->AddComponent<SettingsControl>();
    control = world.CreateObject("Models Control")->AddComponent<ModelsControl>();
    engine::SceneObject* root = world.CreateObject("Skater");
    // The skater stays inactive while its joints and parts are filled in, so it becomes active
    // with anatomy_parts complete. SetCurrentModel follows once the model is active.
    root->SetActive(false);
    model = root->AddComponent<ModelFigureSkater>();
    model->animation_type = ModelAnimationType::None;
    auto joint = [&](const char* name, BodyPart part, engine::Vec3 at) {
      engine::SceneObject* bone = world.CreateObject(name, root);
      bone->Transform().Position(at);
      return bone->AddComponent<AnatomyJoint>(part, false, false);
    };
    // The ends stand at x -0.2 and 0.2, so 40 units of visible distance match 0.40 in the world:
    // one unit is 0.01.
    AnatomyPart shoulders;
    shoulders.Part_type = HumanAnatomyPart::Shoulders_width;
    shoulders.First_joint = joint("Shoulder_L", BodyPart::LShoulder, {-0.2f, 1.5f, 0});
    shoulders.Second_joint = joint("Neck", BodyPart::Neck, {0, 1.6f, 0});
    shoulders.Symmetric_joint = joint("Shoulder_R", BodyPart::RShoulder, {0.2f, 1.5f, 0});
    shoulders.Current_visible_distance = 40;
    shoulders.Min_visible_distance = 10;
    shoulders.Max_visible_distance = 50;
    // The pelvis sets no distances and no second joint. Its slider therefore shows the defaults of
    // AnatomyPart, which the first test expects to be 20 with a maximum of 30.
    AnatomyPart pelvis;
    pelvis.Part_type = HumanAnatomyPart::Pelvis_width;
    pelvis.First_joint = joint("Hip_L", BodyPart::LHip, {-0.15f, 1.0f, 0});
    pelvis.Symmetric_joint = joint("Hip_R", BodyPart::RHip, {0.15f, 1.0f, 0});
    model->anatomy_parts = {shoulders, pelvis};
    root->SetActive(true);
    control->SetCurrentModel(model);
  }

  engine::World& world;
  ModelsControl* control = nullptr;
  ModelFigureSkater* model = nullptr;
};

std::string TextOf(const engine::WeakRef<engine::ui::Text>& text) { return text->Content(); }

TEST(CanvasAnatomy, SlidersShowTheCurrentModelsPartsAndMoveTheWidths) {
  testing::UiTestWorld ui;
  AnatomyScene scene(ui.world);
  CanvasAnatomy* screen = BuildAnatomyCanvas(ui.world);
  ASSERT_EQ(CanvasAnatomy::Instance(ui.world), screen);
  // The flag is raised before the first frame, so the check below shows that the frame clears it,
  // not that it was false all along.
  screen->Is_shoulders_slider_pressed(true);
  ui.Frame();

  EXPECT_FALSE(screen->Is_shoulders_slider_pressed());
  EXPECT_TRUE(screen->panel_control_transform->Active_self());
  EXPECT_FALSE(screen->panel_confirming_transform->Active_self());
  engine::ui::Slider* shoulders = screen->shoulders_slider.Get();
  EXPECT_TRUE(shoulders->Whole_numbers());
  EXPECT_FLOAT_EQ(shoulders->Min_value(), 10.0f);
  EXPECT_FLOAT_EQ(shoulders->Max_value(), 50.0f);
  EXPECT_FLOAT_EQ(shoulders->Value(), 40.0f);
  EXPECT_EQ(TextOf(screen->shoulders_min_text), "10");
  EXPECT_EQ(TextOf(screen->shoulders_max_text), "50");
  EXPECT_EQ(TextOf(screen->shoulders_current_text), "40");
  EXPECT_EQ(TextOf(screen->pelvis_current_text), "20");
  EXPECT_FLOAT_EQ(screen->pelvis_slider->Max_value(), 30.0f);

  // Setting the value takes effect at once, with no frame in between. 30 units at 0.01 each put
  // the shoulders 0.30 apart, down from 0.40.
  shoulders->Value(30.0f);
  EXPECT_EQ(TextOf(screen->shoulders_current_text), "30");
  const AnatomyPart* part = scene.model->GetAnatomyPart(HumanAnatomyPart::Shoulders_width);
  EXPECT_NEAR(part->Symmetric_joint->Joint_transform()->Position().x -
                  part->First_joint->Joint_transform()->Position().x,
              0.30f, 1e-5f);

  // The height slider only shows its value.
  screen->height_slider->Value(22.0f);
  EXPECT_EQ(TextOf(screen->height_current_text), "22");
}

TEST(CanvasAnatomy, ButtonsToggleTheAnatomyAndTheSidePanelAndConfirmTheExit) {
  testing::UiTestWorld ui;
  AnatomyScene scene(ui.world);
  CanvasAnatomy* screen = BuildAnatomyCanvas(ui.world);
  int quits = 0;
  // A counter stands in for quitting, so the test process lives on and the quits can be counted.
  // The lambda keeps a reference to quits, which must outlive the clicks below.
  screen->quit_application = [&quits] { ++quits; };
  ui.Frame();

  ASSERT_FALSE(scene.model->Anatomy_is_visible());
  screen->OnClickAnatomy();
  EXPECT_TRUE(scene.model->Anatomy_is_visible());
  screen->OnClickAnatomy();
  EXPECT_FALSE(scene.model->Anatomy_is_visible());

  engine::SceneObject& sliders = screen->hidden_items.front()->Object();
  screen->OnClickSettings();
  EXPECT_FALSE(sliders.Active_self());
  screen->OnClickSettings();
  EXPECT_TRUE(sliders.Active_self());

  screen->OnClickExit();
  EXPECT_TRUE(screen->panel_confirming_transform->Active_self());
  EXPECT_FALSE(screen->canvas_group->Interactable());
  screen->OnClickExitNo();
  EXPECT_FALSE(screen->panel_confirming_transform->Active_self());
  EXPECT_TRUE(screen->canvas_group->Interactable());
  EXPECT_EQ(quits, 0);

  // The window has to be opened again because No closed it. Yes closes it too but, unlike No,
  // leaves the canvas group not interactable.
  screen->OnClickExit();
  screen->OnClickExitYes();  // no fade in this level: the application quits at once
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(screen->panel_confirming_transform->Active_self());
  EXPECT_FALSE(screen->canvas_group->Interactable());
}

// The screen drawn headless at 1280×720 and saved for a person to look at: the
// control panel on the right, darker than the scene, with three slider fills in
// the accent colour.
TEST(CanvasAnatomy, DrawsItsPanelOverTheScene) {
  std::string error;
  // Declared before the renderer and the world, so it is destroyed after both: locals go in
  // reverse order, and GL objects need their context until the end.
  auto context = engine::render::CreateHeadlessGlContext(&error);
  if (!context) VELMORA_REQUIREMENT_MISSING("no headless GL context: " << error);
  engine::render::GlesRendererOptions options;
  options.offscreen_window = true;
  auto renderer = engine::render::GlesRenderer::Create(options, &error);
  if (!renderer) VELMORA_REQUIREMENT_MISSING("no GLES renderer: " << error);

  constexpr engine::IVec2 kWindow{1280, 720};
  engine::World world;
  engine::World::Scope scope(world);
  world.Input().window_size = kWindow;
  engine::SceneObject* systems = world.CreateObject("Systems");
  // The system works with a renderer it does not own, which holds because the world is declared
  // later and so destroyed first.
  systems->AddComponent<engine::render::RenderSystem>(*renderer);
  systems->AddComponent<engine::ui::UiSystem>();
  auto* camera = world.CreateObject("Camera")->AddComponent<engine::render::Camera>();
  camera->Clear_mode(engine::render::ClearMode::Solid_color);
  camera->Background_color(engine::Vec4(0.35f, 0.45f, 0.55f, 1.0f));
  AnatomyScene scene(world);
  CanvasAnatomy* screen = BuildAnatomyCanvas(world);
  // Runs two frames, reads the picture back and writes it as a PNG in the temporary directory. The
  // file name is also the property key in the test report. The checks below use the returned
  // picture, so they do not depend on the file.
  auto draw = [&](const char* file) {
    world.Frame(1.0f / 60.0f);
    world.Frame(1.0f / 60.0f);
    engine::render::Image picture = renderer->ReadPixels();
    engine::platform::Image png;
    png.width = picture.width;
    png.height = picture.height;
    png.channels = 4;
    png.pixels = picture.pixels;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / file;
    engine::platform::EncodePngFile(png, path);
    RecordProperty(file, path.string());
    return picture;
  };
  const engine::render::Image image = draw("velmora_anatomy_screen.png");

  ASSERT_EQ(image.width, kWindow.x);
  const engine::Vec4 scene_colour = image.PixelColor(100, 360);
  EXPECT_NEAR(scene_colour.b, 0.55f, 0.03f);
  // The panel: 820 of 2400 reference units at the right edge.
  const int panel_left = kWindow.x - static_cast<int>(820.0f * kWindow.y / 1080.0f);
  // 820 * 720 / 1080 is 546.67, cut to 546, so the panel starts at x 734 and this reads x 744,
  // just inside its edge.
  const engine::Vec4 panel = image.PixelColor(panel_left + 10, 100);
  EXPECT_LT(panel.b, 0.3f) << "the panel is dark";
  // Accent pixels (the fills and the current values) in the panel.
  int accent = 0;
  for (int y = 0; y < kWindow.y; ++y) {
    for (int x = panel_left; x < kWindow.x; ++x) {
      const engine::Vec4 c = image.PixelColor(x, y);
      if (std::abs(c.r - ui_style::kAccent.r) < 0.08f &&
          std::abs(c.g - ui_style::kAccent.g) < 0.08f &&
          std::abs(c.b - ui_style::kAccent.b) < 0.08f) {
        ++accent;
      }
    }
  }
  // The scan covers 546 by 720 pixels, and 600 hits is a low floor: it shows that accent areas are
  // there without fixing their exact size.
  EXPECT_GT(accent, 600);

  // The exit confirmation dims everything around its window.
  screen->OnClickExit();
  const engine::render::Image confirming = draw("velmora_anatomy_exit.png");
  EXPECT_LT(confirming.PixelColor(100, 360).b, 0.3f);
  // This is x 340, y 360: 300 pixels left of the centre yet still inside the window, so it must
  // keep the window's own colour and not be dimmed.
  EXPECT_NEAR(confirming.PixelColor(kWindow.x / 2 - 300, kWindow.y / 2).r, ui_style::kWindow.r,
              0.03f);
}

}  // namespace
}  // namespace orvant::velmora
