// The dialogs of the update offer drawn on the headless GL context in the window sizes of a
// desktop and of a phone held upright, saved as PNG files under the temporary folder for a
// person to look at, and checked for what that person would see: the whole text inside
// the window, nothing of the window cut off by the screen's edges.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "content/application_versions_setup.h"
#include "content/content_setup.h"
#include "content/folders_manager.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "presentation/localization_manager.h"
#include "tests/content/download_test_support.h"
#include "tests/support/headless_gl_test.h"
#include "ui/canvas_dialog.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
using modules::generic::SystemLanguage;

class ApplicationVersionsPixels : public ::velmora::test::HeadlessGlTest {
 protected:
  struct Picture {
    engine::render::Image image;
    // Pixels whose colour is far from the backdrop's in the box.
    int Marked(int x0, int y0, int x1, int y1, engine::Vec4 backdrop) const {
      int n = 0;
      for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
          const engine::Vec4 c = image.PixelColor(x, y);
          if (std::abs(c.r - backdrop.r) + std::abs(c.g - backdrop.g) + std::abs(c.b - backdrop.b) >
              0.05f)
            ++n;
        }
      }
      return n;
    }
  };

  // The offer of `manager` (or another of its dialogs, by `show`) in `language`.
  Picture Draw(engine::IVec2 size, SystemLanguage language, const std::string& store_link,
               const std::string& file) {
    engine::World world;
    engine::World::Scope scope{world};
    world.Input().window_size = size;
    engine::SceneObject* systems = world.CreateObject("Systems");
    systems->AddComponent<engine::render::RenderSystem>(*renderer_);
    systems->AddComponent<engine::ui::UiSystem>();
    auto* camera = world.CreateObject("Camera")->AddComponent<engine::render::Camera>();
    camera->Clear_mode(engine::render::ClearMode::Solid_color);
    camera->Background_color(engine::Vec4(0.35f, 0.45f, 0.55f, 1.0f));
    auto* localization = world.CreateObject("Localization")
                             ->AddComponent<modules::generic::LocalizationManager>(
                                 std::string(VELMORA_SOURCE_DIR) + "/assets/localization");
    localization->Current_language(language);
    dialog_ = BuildDialogCanvas(world);

    ApplicationConfiguration configuration;
    configuration.store_link = store_link;
    ContentSetupOptions content;
    content.check_on_start = false;
    SetUpContent(world, configuration, folder_.Path(), content);
    ApplicationVersionsOptions options;
    options.application_version = "0.1.0";
    options.check_on_start = false;
    ApplicationVersionsManager* manager =
        SetUpApplicationVersions(world, configuration, options).manager;
    manager->open_url = [](std::string_view) { return false; };
    manager->UpdateApplicationToLatestVersion();
    if (opening_fails_) {
      dialog_->action_images[0]
          ->GetComponentInChildren<engine::ui::Button>(true)
          ->On_click()
          .Invoke();
    }
    for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);
    message_ = dialog_->message_text->Content();
    window_ = dialog_->image_dialog_transform->GetWorldCorners();
    text_box_ = dialog_->text_message_transform->Rect();
    text_size_ = engine::Vec2(dialog_->message_text->PreferredWidth(),
                              dialog_->message_text->PreferredHeight());

    Picture picture{renderer_->ReadPixels()};
    engine::platform::Image png;
    png.width = picture.image.width;
    png.height = picture.image.height;
    png.channels = 4;
    png.pixels = picture.image.pixels;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / file;
    engine::platform::EncodePngFile(png, path);
    RecordProperty(file, path.string());
    return picture;
  }

  testing::TempFolder folder_;
  modules::generic::CanvasDialog* dialog_ = nullptr;
  bool opening_fails_ = false;
  std::string message_;
  std::array<engine::Vec3, 4> window_{};  // canvas pixels: bottom-left, top-left, top-right, …
  engine::ui::Rect text_box_;             // UI units
  engine::Vec2 text_size_{0.0f};          // UI units, unwrapped
};

TEST_F(ApplicationVersionsPixels, TheDialogsFitTheDesktopAndAnUprightPhone) {
  struct Case {
    std::string name;
    SystemLanguage language;
    const char* link;
    bool opening_fails;
  };
  std::vector<Case> cases;
  for (const auto& [code, language] : {std::pair{"en", SystemLanguage::English},
                                       {"de", SystemLanguage::German},
                                       {"es", SystemLanguage::Spanish},
                                       {"fr", SystemLanguage::French},
                                       {"ru", SystemLanguage::Russian}}) {
    for (const auto& [kind, link, fails] :
         {std::tuple{"offer", "https://velmora.example/get", false},
          std::tuple{"no_store", "", false},
          std::tuple{"not_opened", "https://velmora.example/get", true}}) {
      cases.push_back({std::string(kind) + "_" + code, language, link, fails});
    }
  }
  for (const engine::IVec2 size : {engine::IVec2{1280, 720}, engine::IVec2{720, 1280}}) {
    for (const Case& c : cases) {
      opening_fails_ = c.opening_fails;
      const std::string file = "velmora_versions_" + c.name + "_" + std::to_string(size.x) + "x" +
                               std::to_string(size.y) + ".png";
      const Picture p = Draw(size, c.language, c.link, file);
      ASSERT_EQ(p.image.width, size.x) << file;
      // Localized texts, not their ids.
      EXPECT_EQ(message_.find("dialog_"), std::string::npos) << file << ": " << message_;
      // Every line of the message inside its box without wrapping (the window is sized
      // by the count of lines).
      EXPECT_LE(text_size_.x, text_box_.width + 1.0f) << file << ": " << message_;
      EXPECT_LE(text_size_.y, text_box_.height + 1.0f) << file << ": " << message_;
      // Upright, the window designed for a landscape screen shrinks to the screen's width.
      EXPECT_GE(window_[0].x, 0.0f) << file;
      EXPECT_GE(window_[0].y, 0.0f) << file;
      EXPECT_LE(window_[2].x, static_cast<float>(size.x)) << file;
      EXPECT_LE(window_[2].y, static_cast<float>(size.y)) << file;
      // Nothing is drawn beside the window: left and right of it the dimmed view only.
      const engine::Vec4 backdrop = p.image.PixelColor(2, size.y / 2);
      const int left = static_cast<int>(window_[0].x) - 40;
      const int right = static_cast<int>(window_[2].x) + 40;
      EXPECT_EQ(p.Marked(0, 0, left, size.y, backdrop), 0) << file;
      EXPECT_EQ(p.Marked(right, 0, size.x, size.y, backdrop), 0) << file;
      // Text in the window.
      EXPECT_GT(p.Marked(left + 40, 0, right - 40, size.y, backdrop), 1000) << file;
    }
  }
}

}  // namespace
}  // namespace orvant::velmora
