// The header bar drawn on the headless GL context at a landscape and a portrait
// window, kept as PNG files under the temporary folder (or VELMORA_PICTURES_DIR)
// for a person to look at, and checked for what that person would see: a dark
// band across the top as tall as the layout's header, the back button at its
// left, the element's hashtags beside it on as many lines as fit, the search and
// help buttons at its right, the 3D view untouched below; with the library's
// sizes, the content panel under the band.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/dictionary_actions.h"
#include "core/dictionary_features.h"
#include "core/dictionary_spins.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "presentation/localization_manager.h"
#include "tests/support/headless_gl_test.h"
#include "ui/canvas_header.h"
#include "ui/multi_action.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"

namespace orvant::velmora::modules::generic {
namespace {

constexpr float kHeaderFraction = 0.09f;
constexpr engine::Vec4 kView{0.35f, 0.45f, 0.55f, 1.0f};

struct Picture {
  engine::render::Image image;
  engine::Vec4 At(int x, int y) const { return image.PixelColor(x, y); }
  // Pixels in the box [x0, x1) × [y0, y1) (y down) whose colour is far from `base`.
  int Differing(int x0, int y0, int x1, int y1, engine::Vec4 base, float threshold = 0.25f) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const engine::Vec4 c = At(x, y);
        if (std::abs(c.r - base.r) + std::abs(c.g - base.g) + std::abs(c.b - base.b) > threshold)
          ++n;
      }
    }
    return n;
  }
};

bool Near(engine::Vec4 a, engine::Vec4 b, float tolerance = 0.04f) {
  return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
         std::abs(a.b - b.b) < tolerance;
}

class HeaderPicture : public ::velmora::test::HeadlessGlTest {
 protected:
  void Build(engine::IVec2 window, SystemLanguage language) {
    window_ = window;
    world_ = std::make_unique<engine::World>();
    world_->Input().window_size = window;
    engine::SceneObject* systems = world_->CreateObject("Systems");
    systems->AddComponent<engine::render::RenderSystem>(*renderer_);
    systems->AddComponent<engine::ui::UiSystem>();
    auto* camera = world_->CreateObject("Camera")->AddComponent<engine::render::Camera>();
    camera->Clear_mode(engine::render::ClearMode::Solid_color);
    camera->Background_color(kView);
    auto* localization = world_->CreateObject("Localization")->AddComponent<LocalizationManager>();
    localization->Current_language(language);
    world_->CreateObject("Back Actions")->AddComponent<BackButtonActions>();
    engine::SceneObject* canvas = ui_building::MakeCanvasObject(*world_, "Canvas Header", 50);
    header_ = BuildCanvasHeader(*world_, canvas, kHeaderFraction);
    canvas->SetActive(true);
    header_->SetHelpAction([] {});
    header_->ReplaceHashtag(
        DictionaryActions::Instance(*world_)->GetHashtag(FigureSkatingAction::Lutz));
    header_->AddHashtag(
        DictionaryFeatures::Instance(*world_)->GetHashtag(FigureSkatingFeature::Jump_3_Turns));
    header_->AddHashtag(
        DictionarySpins::Instance(*world_)->GetHashtag(FigureSkatingSpin::Counterclockwise));
    header_->ConvertHashtagsToLowerCase();
  }

  Picture Render(const std::string& file) {
    for (int i = 0; i < 3; ++i) world_->Frame(1.0f / 60.0f);
    Picture picture{renderer_->ReadPixels()};
    engine::platform::Image png;
    png.width = picture.image.width;
    png.height = picture.image.height;
    png.channels = 4;
    png.pixels = picture.image.pixels;
    const char* folder = std::getenv("VELMORA_PICTURES_DIR");
    const std::filesystem::path path =
        (folder ? std::filesystem::path(folder) : std::filesystem::temp_directory_path()) / file;
    engine::platform::EncodePngFile(png, path);
    RecordProperty("picture", path.string());
    return picture;
  }

  int BandHeight() const { return static_cast<int>(kHeaderFraction * window_.y); }
  // The pixel box of a control, y down.
  struct Box {
    int x0, y0, x1, y1;
  };
  Box PixelBox(engine::SceneObject* object) const {
    auto& rect = ui_building::Rect(object);
    const auto corners = rect.GetWorldCorners();  // canvas pixels, y up
    return {static_cast<int>(corners[0].x), window_.y - static_cast<int>(corners[1].y),
            static_cast<int>(corners[2].x), window_.y - static_cast<int>(corners[0].y)};
  }

  // What every picture of the bar shows.
  void ExpectTheBar(const Picture& p, int view_from = 0) {
    const int band = BandHeight();
    if (view_from == 0) view_from = band + 3;
    // Band and view: the bar's colour along its top, the view's just below it.
    EXPECT_TRUE(Near(p.At(window_.x / 2, 2), ui_style::kWindow)) << "the band at the top";
    EXPECT_TRUE(Near(p.At(window_.x / 2, view_from), kView)) << "the view from " << view_from;
    EXPECT_TRUE(Near(p.At(3, window_.y - 3), kView));
    // The back icon in the left square, the help icon in the right one.
    EXPECT_GT(p.Differing(0, 0, band, band, ui_style::kWindow), 60) << "back";
    EXPECT_GT(p.Differing(window_.x - band, 0, window_.x, band, ui_style::kWindow), 60) << "help";
  }

  engine::IVec2 window_{0, 0};
  std::unique_ptr<engine::World> world_;
  CanvasHeader* header_ = nullptr;
};

TEST_F(HeaderPicture, LandscapeBarShowsHashtagsAndTheSearchFieldSideBySide) {
  Build({1280, 720}, SystemLanguage::English);
  const Picture p = Render("velmora_header_1280x720.png");
  ASSERT_EQ(p.image.width, 1280);
  ExpectTheBar(p);
  EXPECT_FALSE(header_->Search_is_compact());
  const Box hashtags = PixelBox(header_->Panel_hashtags());
  const Box field = PixelBox(header_->search_field_frame.Get());
  EXPECT_LT(hashtags.x1, field.x0) << "the hashtags end before the field";
  EXPECT_GT(p.Differing(hashtags.x0, hashtags.y0, hashtags.x1, hashtags.y1, ui_style::kWindow), 400)
      << "the hashtags";
  EXPECT_TRUE(Near(p.At(field.x0 + 4, (field.y0 + field.y1) / 2), ui_style::kButtonSecondary))
      << "the field's frame";
  // The whole line fits on one line of the panel.
  engine::ui::Text* text = header_->Hashtags_text_field();
  EXPECT_LE(text->PreferredWidth(), ui_building::Rect(&text->Object()).Rect().width);
}

// How bright the back arrow is: the sum over its square of how far each pixel
// is above the bar's colour.
float BackArrowBrightness(const Picture& p, int band) {
  float sum = 0.0f;
  for (int y = 0; y < band; ++y) {
    for (int x = 0; x < band; ++x) sum += std::max(p.At(x, y).g - ui_style::kWindow.g, 0.0f);
  }
  return sum;
}

TEST_F(HeaderPicture, SuspendedBackButtonIsVisiblyDimmed) {
  Build({1280, 720}, SystemLanguage::English);
  const float usable = BackArrowBrightness(Render("velmora_header_back.png"), BandHeight());
  header_->SuspendBackButtonActivity();
  const float suspended =
      BackArrowBrightness(Render("velmora_header_back_suspended.png"), BandHeight());
  EXPECT_GT(usable, 0.0f);
  EXPECT_LT(suspended, usable * 0.75f) << "a back button that does nothing looks it";
}

TEST_F(HeaderPicture, PortraitBarWrapsTheHashtagsAndFoldsTheSearch) {
  Build({720, 1280}, SystemLanguage::Russian);
  Picture p = Render("velmora_header_720x1280.png");
  ASSERT_EQ(p.image.width, 720);
  ExpectTheBar(p);
  EXPECT_TRUE(header_->Search_is_compact());
  EXPECT_EQ(header_->Hashtags_text_field()->Content(), "Лутц 3 оборота против часовой стрелки");
  // Every line of the hashtags inside its panel: none dropped for want of height.
  engine::ui::Text* text = header_->Hashtags_text_field();
  const float height = ui_building::Rect(&text->Object()).Rect().height;
  const auto& layout = text->Layout();
  ASSERT_FALSE(layout.lines.empty());
  EXPECT_EQ(layout.lines.back().end_byte, text->Content().size()) << "the last words were cut";
  EXPECT_EQ(layout.missing_glyphs, 0);
  EXPECT_LE(static_cast<float>(layout.lines.size()) * text->Line_height(), height);

  // Searching: the field across the bar instead of the hashtags.
  header_->OnClickStartSearch();
  header_->Search_input_field()->Content("лут");
  p = Render("velmora_header_720x1280_search.png");
  const Box field = PixelBox(header_->search_field_frame.Get());
  EXPECT_GT(field.x1 - field.x0, 720 / 2) << "the field takes the bar";
  EXPECT_GT(p.Differing(field.x0, field.y0, field.x1, field.y1, ui_style::kButtonSecondary), 60)
      << "the typed text";
}

TEST_F(HeaderPicture, ContentPanelHangsUnderTheBandWithBothSizes) {
  for (const engine::IVec2 window : {engine::IVec2{1280, 720}, engine::IVec2{720, 1280}}) {
    SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
    Build(window, SystemLanguage::German);
    header_->Text_content_download()->Content(header_->Text_content_download()->Content() +
                                              ": 12 MB");
    header_->Text_content_delete()->Content(header_->Text_content_delete()->Content() + ": 3.4 MB");
    header_->Panel_content_control()->SetActive(true);
    const Picture p = Render("velmora_header_content_" + std::to_string(window.x) + "x" +
                             std::to_string(window.y) + ".png");
    const Box panel = PixelBox(header_->Panel_content_control());
    ExpectTheBar(p, panel.y1 + 2);
    EXPECT_NEAR(panel.y0, BandHeight(), 2) << "right under the band";
    for (engine::ui::Text* text :
         {header_->Text_content_download(), header_->Text_content_delete()}) {
      const Box box = PixelBox(&text->Object());
      EXPECT_GT(p.Differing(box.x0, box.y0, box.x1, box.y1, p.At(box.x0 + 1, box.y0 + 1)), 100);
      EXPECT_LE(text->PreferredWidth(), ui_building::Rect(&text->Object()).Rect().width)
          << text->Content() << " fits on its line";
    }
  }
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
