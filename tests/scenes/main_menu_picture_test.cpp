// Every page of the main menu drawn with the GL renderer at 1280×720 and
// 720×1280, in each of the five languages: the first page, the features of a
// jump, the language list, the information panel and the quit question. On
// each, every text that shows fits
// its box (no word runs out of it, no line falls below it) and every control
// lies on the screen, under the header band; the picture is not the bare
// backdrop. VELMORA_PICTURES_DIR keeps the pictures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/screen_layout.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/image_codec.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/icon.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "menu/canvas_main_menu.h"
#include "presentation/localization_manager.h"
#include "scenes/velmora_levels.h"
#include "tests/support/headless_gl_test.h"
#include "ui/canvas_dialog.h"
#include "ui/multi_action.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
namespace render = ::velmora::engine::render;
namespace eui = ::velmora::engine::ui;
using modules::generic::SystemLanguage;
constexpr float kDt = 1.0f / 60.0f;
// Half a UI unit of rounding either way.
constexpr float kTolerance = 1.0f;

void Keep(const render::Image& image, const std::string& name) {
  const char* folder = std::getenv("VELMORA_PICTURES_DIR");
  if (!folder) return;
  ::velmora::engine::platform::Image png;
  png.width = image.width;
  png.height = image.height;
  png.channels = 4;
  png.pixels = image.pixels;
  ::velmora::engine::platform::EncodePngFile(png, fs::path(folder) / name);
}

struct Bounds {
  float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
};

Bounds BoundsOf(eui::RectTransform& rect) {
  const auto corners = rect.GetWorldCorners();
  return {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
}

bool Inside(const Bounds& inner, const Bounds& outer) {
  return inner.left >= outer.left - kTolerance && inner.right <= outer.right + kTolerance &&
         inner.bottom >= outer.bottom - kTolerance && inner.top <= outer.top + kTolerance;
}

// A line that ends inside a word: the text wrapped where no blank or hyphen is.
bool BreaksAWord(const std::string& content, const eui::TextLayout& layout) {
  for (std::size_t i = 0; i + 1 < layout.lines.size(); ++i) {
    const std::size_t end = layout.lines[i].end_byte;
    if (end == 0 || end >= content.size()) continue;
    const char before = content[end - 1];
    const char after = content[end];
    if (before != ' ' && before != '-' && after != ' ' && after != '\n') return true;
  }
  return false;
}

// What a person would see wrong on the shown part of `root`: texts larger than
// their boxes, and boxes off `area`.
std::vector<std::string> LayoutFaults(engine::SceneObject& root, const Bounds& area) {
  std::vector<std::string> faults;
  for (eui::Text* text : root.GetComponentsInChildren<eui::Text>()) {
    if (!text->Object().Active_in_hierarchy() || text->Content().empty()) continue;
    eui::RectTransform& rect = eui::RequireRectTransform(text->Object());
    const float ppu = text->Pixels_per_unit();
    const engine::Vec2 needed = text->Layout().size / ppu;
    const engine::Vec2 box = rect.Rect().Size();
    const std::string name = text->Object().Name() + " \"" + text->Content() + "\"";
    // An icon is a picture: its glyph's box is larger than the ink it draws.
    const bool icon = dynamic_cast<eui::Icon*>(text) != nullptr;
    if (!icon && (needed.x > box.x + kTolerance || needed.y > box.y + kTolerance)) {
      std::ostringstream line;
      line << name << " needs " << needed.x << "×" << needed.y << " in " << box.x << "×" << box.y;
      faults.push_back(line.str());
    }
    if (BreaksAWord(text->Content(), text->Layout()))
      faults.push_back(name + " breaks a word across lines");
    if (!Inside(BoundsOf(rect), area)) faults.push_back(name + " lies off the menu");
  }
  return faults;
}

// Pixels that differ clearly from the first pixel of the menu's area.
int MarkedPixels(const render::Image& image) {
  const render::Rgba8 ground = image.Pixel(image.width / 2, image.height / 4);
  int count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const render::Rgba8 c = image.Pixel(x, y);
      if (std::abs(c.r - ground.r) + std::abs(c.g - ground.g) + std::abs(c.b - ground.b) > 60)
        ++count;
    }
  }
  return count;
}

class MainMenuPicture : public ::velmora::test::HeadlessGlTest,
                        public ::testing::WithParamInterface<engine::IVec2> {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const engine::IVec2 size = GetParam();
    dir_ =
        fs::temp_directory_path() / ("velmora_main_menu_picture_" + std::to_string(::getpid()) +
                                     "_" + std::to_string(size.x) + "x" + std::to_string(size.y));
    fs::remove_all(dir_);
    configuration_.renderer = renderer_.get();
    configuration_.data_dir = dir_ / "data";
    world_ = std::make_unique<engine::World>();
    world_->Input().window_size = size;
    engine::SceneObject* render = world_->CreateObject("Render System");
    render->AddComponent<render::RenderSystem>(*renderer_);
    world_->KeepAcrossLevels(render);
    RegisterVelmoraLevels(*world_, configuration_);
    ASSERT_TRUE(world_->LoadLevelNow(kMainLevel));
    Run(90);  // the level's fade clears
  }
  void TearDown() override {
    world_.reset();
    renderer_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world_->Frame(kDt);
  }
  CanvasMainMenu& Menu() { return *CanvasMainMenu::Instance(*world_); }
  std::string Name(const std::string& page) const {
    const engine::IVec2 size = GetParam();
    return "main_menu_" + page + "_" + std::to_string(size.x) + "x" + std::to_string(size.y);
  }
  // Draws the page, keeps the picture and checks what shows of the menu.
  void Check(const std::string& page) {
    SCOPED_TRACE(page);
    Run(3);
    const render::Image picture = renderer_->ReadPixels();
    Keep(picture, Name(page) + ".png");
    engine::SceneObject* root = Menu().Panel_general_main_menu();
    ASSERT_NE(root, nullptr);
    const Bounds area = BoundsOf(eui::RequireRectTransform(*root));
    // Under the header band, across the whole width.
    const engine::IVec2 size = GetParam();
    EXPECT_NEAR(area.top, size.y * (1.0f - ScreenLayoutMetrics{}.header), 2.0f);
    EXPECT_NEAR(area.right - area.left, static_cast<float>(size.x), 2.0f);
    for (const std::string& fault : LayoutFaults(Menu().Object(), area)) ADD_FAILURE() << fault;
    EXPECT_GT(MarkedPixels(picture), size.x * size.y / 200) << "the page looks empty";
  }

  fs::path dir_;
  LevelsConfiguration configuration_;
  std::unique_ptr<engine::World> world_;
};

// In every language: the captions differ in length from one to the other.
TEST_P(MainMenuPicture, EveryPageFitsTheScreenInEveryLanguage) {
  auto* localization = modules::generic::LocalizationManager::Instance(*world_);
  auto* back = modules::generic::BackButtonActions::Instance(*world_);
  const auto* dialog = modules::generic::CanvasDialog::Instance(*world_);
  for (const SystemLanguage language :
       {SystemLanguage::English, SystemLanguage::German, SystemLanguage::Spanish,
        SystemLanguage::French, SystemLanguage::Russian}) {
    const std::string code(modules::generic::SystemLanguageCode(language));
    SCOPED_TRACE(code);
    localization->Current_language(language);
    Check("first_page_" + code);
    Menu().OnClickJump(FigureSkatingAction::Axel);  // the jump with the most variants
    Check("features_axel_" + code);
    back->InvokeLastAction();
    Menu().OnClickLanguage();
    Run(30);
    Check("languages_" + code);
    back->InvokeLastAction();
    back->InvokeLastAction();
    Run(3);
    ASSERT_TRUE(dialog->Is_active());
    Check("quit_question_" + code);
    // The dialog inside the screen at both sizes (upright, its window shrinks to fit).
    const Bounds screen{0.0f, 0.0f, static_cast<float>(GetParam().x),
                        static_cast<float>(GetParam().y)};
    for (const std::string& fault : LayoutFaults(dialog->Object(), screen))
      ADD_FAILURE() << "dialog: " << fault;
    // Cancel: the first page again.
    dialog->action_images[1].Get()->GetComponentInChildren<eui::Button>()->On_click().Invoke();
    Run(3);
    ASSERT_FALSE(dialog->Is_active());
  }
}

// The information page, whose content is the element library's.
TEST_P(MainMenuPicture, InformationPageFitsTheScreenInEveryLanguage) {
  auto* localization = modules::generic::LocalizationManager::Instance(*world_);
  Menu().OnClickInformation();
  for (const SystemLanguage language :
       {SystemLanguage::English, SystemLanguage::German, SystemLanguage::Spanish,
        SystemLanguage::French, SystemLanguage::Russian}) {
    const std::string code(modules::generic::SystemLanguageCode(language));
    SCOPED_TRACE(code);
    localization->Current_language(language);
    Check("information_" + code);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainMenuPicture,
                         ::testing::Values(engine::IVec2(1280, 720), engine::IVec2(720, 1280)),
                         [](const ::testing::TestParamInfo<engine::IVec2>& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace orvant::velmora::scenes
