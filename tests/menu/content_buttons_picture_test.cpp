// Draws a row of element buttons on the headless GL context, in normal mode (one element
// on the device, one downloading) and in management mode (checked and unchecked, on the
// device and not), and the information page, in a landscape and a portrait window. The
// pictures are saved (under VELMORA_PICTURES_DIR, else the temporary folder) for a person
// to look at; the checks are what that person would see: the circles drawn, absent content
// faded, the check boxes beside the circles in management mode only.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/application_configuration.h"
#include "content/application_versions_manager.h"
#include "content/assets_manager.h"
#include "content/content_setup.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "menu/button_content_control.h"
#include "menu/button_content_control_group.h"
#include "menu/canvas_main_menu_panel_information.h"
#include "menu/content_buttons.h"
#include "model/models_control.h"
#include "presentation/localization_manager.h"
#include "tests/menu/library_test_world.h"
#include "tests/support/headless_gl_test.h"
#include "ui/canvas_header.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
namespace render = ::velmora::engine::render;
using engine::Vec2;
using engine::Vec4;
using modules::generic::LocalizationManager;
using modules::generic::LocalizationTable;
using modules::generic::SystemLanguage;

// The camera clears to this colour and the checks measure their distance from it, so both must use
// this one constant.
constexpr Vec4 kBackground = ui_style::kFadeCover;
// Used for the grid's cells as well as for the buttons, so that the two fit each other.
constexpr float kDiameter = 160.0f;

// One button of the row. `description` is a key into the localization table, not the text shown;
// MakeWorld adds the texts for these keys.
struct Element {
  FigureSkatingFeature feature;
  const char* digit;
  const char* description;
};
// The order matters, because the checks pick buttons by index: 1 is two turns, on the device, and
// 2 is three turns, absent. MakeWorld writes archives for indices 1 and 3 only.
const Element kElements[] = {
    {FigureSkatingFeature::Jump_1_Turn, "1", "test.one_turn"},
    {FigureSkatingFeature::Jump_2_Turns, "2", "test.turns"},
    {FigureSkatingFeature::Jump_3_Turns, "3", "test.turns"},
    {FigureSkatingFeature::Jump_4_Turns, "4", "test.turns"},
    {FigureSkatingFeature::Waltz_jump, "½", "test.waltz"},
};

// Sum of the red, green and blue differences; alpha is ignored. With channels from 0 to 1 the
// result runs from 0 to 3: (0.1, 0.2, 0.6) against (0.1, 0.1, 0.4) gives 0.3.
float Distance(Vec4 a, Vec4 b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Each scenario makes a world, builds its content under the still inactive menu canvas, activates
// that, and then alternates between changing state, taking a picture and checking its pixels. The
// checks look up places through the rects of the live objects, so the world must still be in the
// state that was photographed.
class ContentButtonsPicture : public ::velmora::test::HeadlessGlTest {
 protected:
  // The order matters: the scope refers to the world, and the world's render and UI systems refer
  // to the renderer, so each goes before what it uses.
  void TearDown() override {
    scope_.reset();
    world_.reset();
    renderer_.reset();
  }

  // Sets up everything a scenario shares, and has to run before BuildRow or any page building,
  // which need `world_` and `canvas_`. It expects `renderer_` to exist already.
  void MakeWorld(engine::IVec2 size) {
    size_ = size;
    world_ = std::make_unique<engine::World>();
    scope_ = std::make_unique<engine::World::Scope>(*world_);
    world_->Input().window_size = size;
    engine::SceneObject* systems = world_->CreateObject("Systems");
    // The framebuffer is as large as the window, so a window pixel is also a pixel of the picture
    // and PixelOf can index it directly.
    systems->AddComponent<render::RenderSystem>(*renderer_)->Framebuffer_size(size);
    systems->AddComponent<engine::ui::UiSystem>()->SetRenderer(renderer_.get());
    auto* camera = world_->CreateObject("Camera")->AddComponent<render::Camera>();
    camera->Clear_mode(render::ClearMode::Solid_color);
    camera->Background_color(kBackground);

    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/assets/localization/en.txt");
    std::string texts(std::istreambuf_iterator<char>(in), {});
    // The test's own keys are added to the shipped texts before parsing. The leading newline keeps
    // the first key on a line of its own even if the file does not end with one.
    texts += "\ntest.one_turn = turn\ntest.turns = turns\ntest.waltz = waltz jump\n";
    LocalizationTable table;
    table.Parse(SystemLanguage::English, texts);
    world_->CreateObject("Localization")->AddComponent<LocalizationManager>(std::move(table));
    ContentSetupOptions options;
    options.check_on_start = false;
    SetUpContent(*world_, ApplicationConfiguration{}, folder_.Path() / "device", options);
    // The avatar has to match the archives written below, whose names begin with "Man".
    world_->CreateObject("Models Control")
        ->AddComponent<ModelsControl>()
        ->Current_model_details()
        ->Avatar(AvatarType::Man);
    world_->CreateObject("Assets")->AddComponent<AssetsManager>();
    // Written before any button is built, so the buttons find 2 and 4 turns on the device and the
    // other three elements missing.
    testing::WriteBytes(folder_.Path() / "device/AssetBundles/Man AXEL 2 Turns.zip", "archive");
    testing::WriteBytes(folder_.Path() / "device/AssetBundles/Man AXEL 4 Turns.zip", "archive");
    canvas_ = ui_building::MakeCanvasObject(*world_, "Canvas Main Menu", 0);
    // Order 10 puts the header above the menu canvas at 0. Only the header is activated here; each
    // scenario activates the menu canvas after filling it.
    engine::SceneObject* header_canvas =
        ui_building::MakeCanvasObject(*world_, "Canvas Header", 10);
    header_ = modules::generic::BuildCanvasHeader(*world_, header_canvas, 0.1f);
    header_canvas->SetActive(true);
  }

  // The buttons in a grid of as many columns as fit across the window, centred.
  void BuildRow() {
    // Below the header and its content panel.
    engine::SceneObject* row = ui_building::Stretch(*world_, "Panel Features", canvas_);
    // Leaves the upper 23 % of the canvas to the header, about 166 pixels in a window 720 high.
    ui_building::Rect(row).Anchor_max(Vec2(1.0f, 0.77f));
    auto* grid = row->AddComponent<engine::ui::GridLayoutGroup>();
    grid->cell_size = ContentButtonCellSize(kDiameter);
    grid->spacing = Vec2(40.0f, 20.0f);
    grid->child_alignment = engine::ui::LayoutAlignment::MiddleCenter;
    group_ = AddContentButtonGroup(*row);
    for (const Element& element : kElements) {
      ContentButtonSpec spec;
      spec.action = FigureSkatingAction::Axel;
      spec.feature = element.feature;
      spec.digit = element.digit;
      spec.description = {element.description};
      spec.diameter = kDiameter;
      // Added in the order of kElements, which the checks by index rely on.
      buttons_.push_back(BuildContentButton(*world_, *row, *group_, spec, nullptr));
    }
  }

  // Runs ten frames, a sixth of a second, so that layout and drawing catch up with the latest
  // changes, then reads the pixels back, saves them and returns them for the checks. Animations
  // move on during these frames too.
  render::Image Shoot(const std::string& name) {
    for (int i = 0; i < 10; ++i) world_->Frame(1.0f / 60.0f);
    render::Image image = renderer_->ReadPixels();
    engine::platform::Image png;
    png.width = image.width;
    png.height = image.height;
    // The renderer's pixels are taken over unchanged, so the channel count has to match their red,
    // green, blue and alpha bytes.
    png.channels = 4;
    png.pixels = image.pixels;
    const char* folder = std::getenv("VELMORA_PICTURES_DIR");
    const fs::path path = (folder ? fs::path(folder) : fs::temp_directory_path()) / name;
    engine::platform::EncodePngFile(png, path);
    RecordProperty("picture", path.string());
    return image;
  }

  // Window pixel (top-left origin) at a point of a graphic's rect, `at` from 0 to 1.
  engine::IVec2 PixelOf(engine::SceneObject& object, Vec2 at = Vec2(0.5f)) const {
    auto* rect = object.GetComponent<engine::ui::RectTransform>();
    const auto corners = rect->GetWorldCorners();
    const float x = corners[0].x + (corners[2].x - corners[0].x) * at.x;
    const float y = corners[0].y + (corners[2].y - corners[0].y) * at.y;
    // World y points up and picture rows count down, so y is flipped: in a window 720 high, world
    // y 100 becomes row 619.
    return {static_cast<int>(x), size_.y - 1 - static_cast<int>(y)};
  }
  Vec4 ColorAt(const render::Image& image, engine::IVec2 p) const {
    return image.PixelColor(p.x, p.y);
  }
  // Pixels of the object's rect far from the background.
  int Drawn(const render::Image& image, engine::SceneObject& object) const {
    // `at` has y up as well, so (0, 1) is the upper left corner on screen and (1, 0) the lower
    // right.
    const engine::IVec2 a = PixelOf(object, Vec2(0.0f, 1.0f));
    const engine::IVec2 b = PixelOf(object, Vec2(1.0f, 0.0f));
    int n = 0;
    // Clamped to the window, since reading pixels beyond the picture would be out of range. A rect
    // partly outside counts only its visible part, and one wholly outside gives 0.
    for (int y = std::max(0, a.y); y < std::min(size_.y, b.y); ++y)
      for (int x = std::max(0, a.x); x < std::min(size_.x, b.x); ++x)
        if (Distance(image.PixelColor(x, y), kBackground) > 0.3f) ++n;
    return n;
  }

  // Expects a picture just taken of the row, with buttons 1 and 2 still present and absent.
  // Circles are sampled at a fifth of their height, on the vertical axis: 32 units above the lower
  // edge of a circle 160 across.
  void CheckButtons(const render::Image& image, bool management) {
    // Present elements (2 and 4 turns) show the full circle, the others a faded one.
    const Vec4 present =
        ColorAt(image, PixelOf(buttons_[1]->Image_circle()->Object(), Vec2(0.5f, 0.2f)));
    const Vec4 absent =
        ColorAt(image, PixelOf(buttons_[2]->Image_circle()->Object(), Vec2(0.5f, 0.2f)));
    EXPECT_LT(Distance(present, ui_style::kButtonPrimary), 0.25f);
    // Both bounds are needed: the first fails if absent content is drawn at full strength, the
    // second if its circle vanishes altogether.
    EXPECT_GT(Distance(present, kBackground), Distance(absent, kBackground) + 0.3f)
        << "absent content is faded";
    EXPECT_GT(Distance(absent, kBackground), 0.05f) << "but still there";
    for (ButtonContentControl* button : buttons_) {
      EXPECT_GT(Drawn(image, button->Text_description()->Object()), 20) << "the description";
      // The box's corner touches the circle's rect only: its drawing is the box.
      const int boxes = Drawn(image, *button->Button_unchecked_element()) +
                        Drawn(image, *button->Button_checked_element());
      // The counts for both boxes are added above, so it does not matter which of the two a button
      // shows. The limits scale with the box: one of 40 by 40 pixels has an area of 1600, so
      // management mode needs more than 320 drawn pixels and normal mode fewer than 80.
      const engine::IVec2 a = PixelOf(*button->Button_checked_element(), Vec2(0.0f, 1.0f));
      const engine::IVec2 b = PixelOf(*button->Button_checked_element(), Vec2(1.0f, 0.0f));
      const int area = (b.x - a.x) * (b.y - a.y);
      if (management) {
        EXPECT_GT(boxes, area / 5) << "a check box";
      } else {
        EXPECT_LT(boxes, area / 20) << "no check box in normal mode";
      }
    }
  }

  void NormalRow(engine::IVec2 size, const char* name) {
    MakeWorld(size);
    BuildRow();
    canvas_->SetActive(true);
    // One frame passes with the canvas active before the button's state is changed by hand.
    world_->Frame(1.0f / 60.0f);
    // The third element downloads: its circle turns, its download picture blinks.
    buttons_[2]->UpdateButton(true);
    // This is the button CheckButtons samples as absent, so an element still downloading must look
    // faded too.
    buttons_[2]->AnimateButton();
    CheckButtons(Shoot(name), false);
  }

  void ManagementRow(engine::IVec2 size, const char* name) {
    MakeWorld(size);
    BuildRow();
    canvas_->SetActive(true);
    world_->Frame(1.0f / 60.0f);
    // Management mode comes first, because the check boxes clicked below belong to it.
    group_->ActivateContentControl();
    // The same click has opposite meanings: button 0 is not on the device and gets marked for
    // download, button 1 is and gets marked for removal. One of each is needed for both header
    // totals to have something to show.
    buttons_[0]->OnClickCheckbox();  // to download
    buttons_[1]->OnClickCheckbox();  // to free
    const render::Image image = Shoot(name);
    CheckButtons(image, true);
    EXPECT_GT(Drawn(image, buttons_[1]->Text_delete()->Object()), 20) << "the size to free";
    EXPECT_GT(Drawn(image, buttons_[0]->Text_download()->Object()), 20) << "the size to fetch";
    EXPECT_GT(Drawn(image, header_->Text_content_download()->Object()), 100) << "header totals";
    EXPECT_GT(Drawn(image, header_->Text_content_delete()->Object()), 100);
  }

  // Takes three pictures of one world whose state builds up: the plain page, the page with the
  // update notice, and then the warning opened while the notice is still on. The steps therefore
  // can't be reordered freely.
  void Information(engine::IVec2 size, const char* name) {
    MakeWorld(size);
    engine::SceneObject* page = ui_building::Stretch(*world_, "Page", canvas_);
    CanvasMainMenuPanelInformation* info = BuildPanelInformation(*world_, *page);
    canvas_->SetActive(true);
    const render::Image image = Shoot(name);
    EXPECT_GT(Drawn(image, info->button_logo_rect_transform->Object()), 500) << "the logo";
    EXPECT_GT(Drawn(image, info->button_site->Object()), 500);
    EXPECT_GT(Drawn(image, info->button_warning->Object()), 500);
    // Scaled to the page: nothing reaches past its edges.
    EXPECT_GT(PixelOf(info->button_logo_rect_transform->Object(), Vec2(0.5f, 1.0f)).y, 0);
    EXPECT_LT(PixelOf(info->button_warning->Object(), Vec2(0.5f, 0.0f)).y, size_.y - 1);
    EXPECT_GT(PixelOf(info->button_site->Object(), Vec2(0.0f, 0.5f)).x, 0);
    EXPECT_LT(PixelOf(info->button_site->Object(), Vec2(1.0f, 0.5f)).x, size_.x - 1);

    // A newer version: the logo makes room for the notice.
    world_->CreateObject("Versions")
        ->AddComponent<ApplicationVersionsManager>()
        ->Need_to_update_application(true);
    // The version manager was added after the page was shown and no event is raised, so the page
    // is told to look again.
    info->UpdatePanelInformation();
    const render::Image update = Shoot(std::string("update_") + name);
    EXPECT_GT(Drawn(update, info->panel_update_rect_transform->Object()), 300) << "the notice";

    // Calls the click handler directly; there is no real click behind it, hence the null argument.
    info->OnClickWarning(nullptr);
    const render::Image warning = Shoot(std::string("warning_") + name);
    EXPECT_GT(Drawn(warning, info->panel_warning_rect_transform->Object()), 2000);
  }

  // Declared before the world, so the folder outlives whatever in the world uses its files.
  testing::LibraryFolder folder_;
  engine::IVec2 size_{0, 0};
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::World::Scope> scope_;
  // This and the pointers below are borrowed from `world_` and dangle once TearDown has reset it.
  // `group_` and `buttons_` are filled by BuildRow only, so the information tests leave them
  // empty.
  engine::SceneObject* canvas_ = nullptr;
  ButtonContentControlGroup* group_ = nullptr;
  modules::generic::CanvasHeader* header_ = nullptr;
  std::vector<ButtonContentControl*> buttons_;
};

// The file names carry mode and window size, so the tests leave separate pictures in one folder.
TEST_F(ContentButtonsPicture, NormalModeLandscape) {
  NormalRow({1280, 720}, "velmora_library_normal_1280x720.png");
}
TEST_F(ContentButtonsPicture, NormalModePortrait) {
  NormalRow({720, 1280}, "velmora_library_normal_720x1280.png");
}
TEST_F(ContentButtonsPicture, ManagementModeLandscape) {
  ManagementRow({1280, 720}, "velmora_library_management_1280x720.png");
}
TEST_F(ContentButtonsPicture, ManagementModePortrait) {
  ManagementRow({720, 1280}, "velmora_library_management_720x1280.png");
}
TEST_F(ContentButtonsPicture, InformationLandscape) {
  Information({1280, 720}, "velmora_information_1280x720.png");
}
// In the narrow window the checks on the site button's left and right edges matter most: the page
// has to shrink to fit the width.
TEST_F(ContentButtonsPicture, InformationPortrait) {
  Information({720, 1280}, "velmora_information_720x1280.png");
}

}  // namespace
}  // namespace orvant::velmora
