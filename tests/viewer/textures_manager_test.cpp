// The picture strip of an element: its geometry, and on the headless GL
// context the recording of a studio skater's strip, its file, the reading on
// the next opening and the faults (long and empty animations, a strip of
// another size, low memory).

#include "viewer/textures_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camera/recording_camera_control.h"
#include "content/folders_manager.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_system.h"
#include "model/model.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "presentation/localization_manager.h"
#include "tests/support/headless_gl_test.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_progress.h"
#include "ui/overlay_builder.h"
#include "viewer/canvas_animation_button_frame.h"
#include "viewer/canvas_animations.h"
#include "viewer/player_screen_builder.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
namespace bundle = ::velmora::engine::bundle;
namespace render = ::velmora::engine::render;
namespace platform = ::velmora::engine::platform;
namespace studio = ::velmora::studio;
using engine::IVec2;

TEST(FramesStripLayout, CellsAndStripSizes) {
  const FramesStripLayout layout;
  struct Case {
    int frames;
    IVec2 size;
  };
  for (const Case& c : {Case{1, {1024, 1024}}, Case{40, {1024, 1024}}, Case{64, {1024, 1024}},
                        Case{65, {2048, 1024}}, Case{128, {2048, 1024}}, Case{129, {2048, 2048}},
                        Case{256, {2048, 2048}}}) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(layout.StripSize(c.frames), c.size);
  }
  EXPECT_EQ(layout.CellPosition({1024, 1024}, 8), IVec2(0, 128));
  EXPECT_EQ(layout.CellPosition({2048, 1024}, 8), IVec2(1024, 0));
  EXPECT_EQ(layout.CellPosition({2048, 1024}, 16), IVec2(0, 128));
  EXPECT_EQ(layout.CellPosition({0, 0}, 5), IVec2(0, 0));
  // Every cell of the largest strip lies inside it.
  const IVec2 largest = layout.StripSize(layout.Max_frames());
  for (int i = 0; i < layout.Max_frames(); ++i) {
    const IVec2 at = layout.CellPosition(largest, i);
    ASSERT_LE(at.x + 128, largest.x) << i;
    ASSERT_LE(at.y + 128, largest.y) << i;
  }
}

TEST(FramesStripLayout, PictureCountsOfShortAndLongAnimations) {
  struct Case {
    float seconds;
    int pictures;
  };
  // A 30 s animation would need 300 cells: it gets the strip's 256, spread over it.
  for (const Case& c : {Case{4.0f, 40}, Case{5.0f, 50}, Case{25.6f, 256}, Case{30.0f, 256},
                        Case{0.09f, 0}, Case{0.0f, 0}, Case{-1.0f, 0}, Case{NAN, 0}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(FramesSliderFrameCount(c.seconds, 10, 256), c.pictures);
  }
  EXPECT_EQ(TexturesManager::GetRealCurrentAnimationTime(30.0f, 256, 255, 30.0f / 256), 30.0f);
  EXPECT_FLOAT_EQ(TexturesManager::GetRealCurrentAnimationTime(30.0f, 256, 128, 30.0f / 256),
                  15.0f);
}

// A studio skater on the ice with the recording camera, the player, the folders
// in a throw-away data folder and the textures manager.
class StripRecording : public ::velmora::test::HeadlessGlTest {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    data_ = fs::temp_directory_path() /
            ("velmora_strip_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_);
    world_ = std::make_unique<engine::World>();
    scope_ = std::make_unique<engine::World::Scope>(*world_);
    world_->Input().window_size = {320, 180};
    engine::SceneObject* systems = world_->CreateObject("Systems");
    systems->AddComponent<render::RenderSystem>(*renderer_)->Framebuffer_size({320, 180});
    systems->AddComponent<engine::ui::UiSystem>()->SetRenderer(renderer_.get());
    auto* light = world_->CreateObject("Light")->AddComponent<render::Light>();
    light->Type(render::LightType::Directional);
    light->Transform().LookAt(engine::Vec3(1.0f, -1.0f, 0.5f), engine::Vec3(0.0f, 1.0f, 0.0f));
    folders_ = world_->CreateObject("Folders")->AddComponent<FoldersManager>();
    folders_->persistent_data_folder = data_;
    engine::SceneObject* rig = world_->CreateObject("Recording Camera");
    auto* camera = rig->AddComponent<render::Camera>();
    camera->Clear_mode(render::ClearMode::Solid_color);
    camera->Background_color({0.55f, 0.66f, 0.78f, 1.0f});
    auto* recording = rig->AddComponent<RecordingCameraControl>();
    recording->main_camera = camera;
    recording_ = recording;
    control_ = world_->CreateObject("Models Control")->AddComponent<ModelsControl>();
    progress_ = BuildProgressCanvas(*world_);
    const PlayerScreen built = BuildPlayerScreen(*world_);
    player_ = built.player;
    textures_ = built.textures;
    world_->Frame(1.0f / 60.0f);
  }

  void TearDown() override {
    scope_.reset();
    world_.reset();
    file_.reset();
    renderer_.reset();
    if (!data_.empty()) fs::remove_all(data_);
  }

  Model* LoadSkater(const char* key) {
    const auto element = studio::ParseElementKey(key);
    EXPECT_TRUE(element.has_value());
    if (!element) return nullptr;
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
        studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    EXPECT_TRUE(loaded.Ok()) << loaded.error;
    file_ = std::move(loaded.file);
    const bundle::Template& source = *file_->Default_template();
    control_->model_extras_handler = SkaterExtrasHandler(source);
    EXPECT_NE(control_->InstantiateModel(&source), nullptr);
    world_->Frame(1.0f / 60.0f);
    world_->Frame(1.0f / 60.0f);
    return control_->Current_model();
  }

  // Opens the element and runs frames until the strip stands; the failures it reported.
  struct Opening {
    bool done = false;
    std::vector<int> memory_failures;
    std::vector<int> storage_failures;
    bool recorded = false;
    int frames = 0;
    // The progress overlay: frames it was shown while recording, and the
    // recording's progress those frames (never going back).
    int progress_frames = 0;
    bool progress_rose = true;
  };
  Opening Open(Model& model) {
    Opening opening;
    textures_->OpenFramesSliderTexture(
        model, [&opening](int r) { opening.memory_failures.push_back(r); },
        [&opening](int r) { opening.storage_failures.push_back(r); },
        [&opening] { opening.done = true; });
    opening.recorded = textures_->Is_recording();
    float last = -1.0f;
    for (; !opening.done && opening.frames < 400; ++opening.frames) {
      world_->Frame(1.0f / 60.0f);
      if (textures_->Is_recording() && progress_->Is_active()) {
        ++opening.progress_frames;
        opening.progress_rose = opening.progress_rose && textures_->Recording_progress() >= last;
        last = textures_->Recording_progress();
      }
    }
    return opening;
  }

  // Mean difference of two cells of a picture, 0 to 255.
  static double CellDifference(const platform::Image& strip, IVec2 a, IVec2 b) {
    double sum = 0.0;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        for (int c = 0; c < 3; ++c) {
          const auto at = [&](IVec2 cell) {
            return strip.pixels[((cell.y + y) * strip.width + cell.x + x) * strip.channels + c];
          };
          sum += std::abs(int(at(a)) - int(at(b)));
        }
      }
    }
    return sum / (128.0 * 128.0 * 3.0);
  }

  // Pixels of the cell far from the sky: the skater.
  static int SkaterPixels(const platform::Image& strip, IVec2 cell) {
    int n = 0;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        const uint8_t* p =
            &strip.pixels[((cell.y + y) * strip.width + cell.x + x) * strip.channels];
        if (std::abs(p[0] - 140) + std::abs(p[1] - 168) + std::abs(p[2] - 199) > 60) ++n;
      }
    }
    return n;
  }

  fs::path data_;
  std::unique_ptr<bundle::BundleFile> file_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::World::Scope> scope_;
  FoldersManager* folders_ = nullptr;
  RecordingCameraControl* recording_ = nullptr;
  ModelsControl* control_ = nullptr;
  CanvasAnimations* player_ = nullptr;
  TexturesManager* textures_ = nullptr;
  CanvasProgress* progress_ = nullptr;
};

TEST_F(StripRecording, FirstOpeningRecordsTheSkaterAndTheNextReadsTheFile) {
  Model* model = LoadSkater("Woman-Flip-2");
  ASSERT_NE(model, nullptr);
  const auto path = textures_->StripPathFor(*model);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->filename(), "Woman FLIP 2 Turns.jpg");
  const int n = textures_->FrameCountFor(*model);
  ASSERT_GT(n, 10);
  EXPECT_FALSE(RecordingCameraControl::RecordingInProgress(*world_));

  const Opening first = Open(*model);
  EXPECT_TRUE(first.recorded);
  ASSERT_TRUE(first.done);
  EXPECT_TRUE(first.memory_failures.empty());
  EXPECT_TRUE(first.storage_failures.empty());
  EXPECT_GE(first.frames, n / textures_->pictures_per_frame) << "a few pictures a frame";
  EXPECT_FALSE(recording_->Is_recording()) << "the recording camera is off again";
  EXPECT_FALSE(textures_->Has_cell_resources());
  // The progress overlay showed the recording going on, and went away after it.
  EXPECT_GE(first.progress_frames, n / textures_->pictures_per_frame - 1);
  EXPECT_TRUE(first.progress_rose);
  EXPECT_FALSE(progress_->Is_active());

  ASSERT_TRUE(fs::is_regular_file(*path));
  platform::ImageResult stored = platform::DecodeImageFile(*path);
  ASSERT_TRUE(stored.ok) << stored.error;
  const FramesStripLayout layout;
  EXPECT_EQ(IVec2(stored.image.width, stored.image.height), layout.StripSize(n));
  // Every picture shows the skater; the poses differ along the jump.
  const IVec2 size(stored.image.width, stored.image.height);
  for (int i : {0, n / 2, n - 1})
    EXPECT_GT(SkaterPixels(stored.image, layout.CellPosition(size, i)), 300) << "picture " << i;
  EXPECT_GT(
      CellDifference(stored.image, layout.CellPosition(size, 0), layout.CellPosition(size, n / 2)),
      2.0);
  // Neighbours differ too, those recorded in one frame included.
  for (int i = 15; i < 19; ++i) {
    EXPECT_GT(CellDifference(stored.image, layout.CellPosition(size, i),
                             layout.CellPosition(size, i + 1)),
              0.2)
        << "pictures " << i << " and " << i + 1;
  }
  // The cells past the last picture stay empty (black).
  const IVec2 unused = layout.CellPosition(size, n);
  const uint8_t* corner =
      &stored.image
           .pixels[((unused.y + 64) * stored.image.width + unused.x + 64) * stored.image.channels];
  EXPECT_LT(corner[0] + corner[1] + corner[2], 30);
  // For a person to look at.
  if (const char* folder = std::getenv("VELMORA_PICTURES_DIR"))
    platform::EncodePngFile(stored.image, fs::path(folder) / "velmora_strip_woman_flip_2.png");

  // The player's strip shows the texture read back from the file.
  EXPECT_EQ(player_->Frames_count(), n);
  EXPECT_NE(textures_->Main_frames_texture(), render::TextureId::Null);
  EXPECT_EQ(textures_->Main_texture_size(), layout.StripSize(n));
  const auto* last = player_->Image_frames().back().Get();
  EXPECT_EQ(last->Frame_raw_image.Get()->texture, textures_->Main_frames_texture());
  EXPECT_FLOAT_EQ(last->Animation_real_time, model->Total_animation_time());
  EXPECT_TRUE(model->Is_paused());
  EXPECT_EQ(model->Real_animation_time(), 0.0f);

  // The next opening reads the file at once, without recording.
  const auto written = fs::last_write_time(*path);
  const Opening second = Open(*model);
  EXPECT_FALSE(second.recorded);
  EXPECT_TRUE(second.done);
  EXPECT_EQ(second.frames, 0);
  EXPECT_EQ(fs::last_write_time(*path), written);
  EXPECT_EQ(player_->Frames_count(), n);
  EXPECT_TRUE(second.storage_failures.empty());
  // The pictures show the strip read this time.
  ASSERT_NE(textures_->Main_frames_texture(), render::TextureId::Null);
  for (int i : {0, n - 1}) {
    EXPECT_EQ(player_->Image_frames()[std::size_t(i)].Get()->Frame_raw_image.Get()->texture,
              textures_->Main_frames_texture());
  }
}

// What the element's instantiation does: it awaits the strip's task in its own.
class AwaitingStrip : public engine::Component {
 public:
  std::function<engine::Task(Model&)> strip;
  engine::WeakRef<Model> model;
  bool done = false;
  engine::Task Open() {
    if (Model* m = model.Get()) co_await strip(*m);
    done = true;
  }
};

TEST_F(StripRecording, TheInstantiationAwaitsTheStripAndTheUserSeesFailures) {
  Model* model = LoadSkater("Woman-Flip-2");
  ASSERT_NE(model, nullptr);
  world_->CreateObject("Localization")
      ->AddComponent<modules::generic::LocalizationManager>(modules::generic::LocalizationTable{});
  modules::generic::CanvasDialog* dialog = BuildDialogCanvas(*world_);
  auto* opening = world_->CreateObject("Opening")->AddComponent<AwaitingStrip>();
  opening->strip = TexturesManager::FramesSliderStripBinding(*world_);
  opening->model = model->Weak<Model>();
  opening->StartTask(opening->Open());
  EXPECT_FALSE(opening->done);
  for (int i = 0; i < 100 && !opening->done; ++i) world_->Frame(1.0f / 60.0f);
  EXPECT_TRUE(opening->done);
  EXPECT_TRUE(player_->Has_frames_slider());
  EXPECT_FALSE(dialog->Is_active());

  // Storage that cannot be written: the writing error is shown, the element stays.
  fs::remove_all(data_ / "Sliders");
  fs::create_directories(data_);
  {
    std::FILE* blocker = std::fopen((data_ / "Sliders").c_str(), "wb");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
  }
  player_->DestroyFramesSlider(true);
  opening->done = false;
  opening->StartTask(opening->Open());
  for (int i = 0; i < 100 && !opening->done; ++i) world_->Frame(1.0f / 60.0f);
  EXPECT_TRUE(opening->done);
  EXPECT_TRUE(dialog->Is_active());
  EXPECT_FALSE(player_->Has_frames_slider());
  EXPECT_TRUE(model->Is_paused());
}

TEST_F(StripRecording, StoredStripEqualsTheRecordedOne) {
  Model* model = LoadSkater("Man-Axel-1");
  ASSERT_NE(model, nullptr);
  const int n = 6;
  ASSERT_EQ(textures_->CreateFramesTextureInMemory(n), 0);
  recording_->BeginModelRecording({-7.5f, 1.5f, 0.0f}, engine::IdentityQuat());
  recording_->Transform().LookAt(model->Model_center_transform()->Position());
  recording_->Place(recording_->Transform().Position(), recording_->Transform().Rotation());
  for (int i = 0; i < n; ++i) {
    model->GoToAnimationRealTime(model->Total_animation_time() * float(i) / float(n),
                                 ModelAnimationState::Recording);
    world_->Frame(1.0f / 60.0f);
    textures_->RecordFrameImageToTextureInMemory(*recording_, i);
  }
  recording_->EndRecording();
  const render::Image recorded = textures_->Main_frames_pixels();
  ASSERT_EQ(recorded.width, 1024);
  const fs::path path = data_ / "Sliders" / "strip.jpg";
  EXPECT_EQ(textures_->SaveFramesTextureToStorage(path), 0);
  EXPECT_TRUE(textures_->Main_frames_pixels().Empty()) << "freed once stored";
  EXPECT_EQ(textures_->Main_frames_texture(), render::TextureId::Null);

  platform::ImageResult stored = platform::DecodeImageFile(path);
  ASSERT_TRUE(stored.ok);
  ASSERT_EQ(stored.image.width, recorded.width);
  ASSERT_EQ(stored.image.height, recorded.height);
  double difference = 0.0;
  const std::size_t count = std::size_t(recorded.width) * recorded.height;
  for (std::size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c)
      difference += std::abs(int(recorded.pixels[i * 4 + c]) -
                             int(stored.image.pixels[i * stored.image.channels + c]));
  EXPECT_LT(difference / (double(count) * 3.0), 2.0) << "the JPEG keeps the pictures";

  EXPECT_EQ(textures_->LoadFramesTextureFromStorage(path), 0);
  EXPECT_EQ(textures_->Main_texture_size(), IVec2(1024, 1024));
  EXPECT_NE(textures_->Main_frames_texture(), render::TextureId::Null);
  // A missing or damaged file is a storage failure and leaves nothing in memory.
  EXPECT_EQ(textures_->LoadFramesTextureFromStorage(data_ / "none.jpg"), -1);
  EXPECT_EQ(textures_->Main_frames_texture(), render::TextureId::Null);
  {
    std::FILE* broken = std::fopen((data_ / "broken.jpg").c_str(), "wb");
    ASSERT_NE(broken, nullptr);
    std::fputs("no picture", broken);
    std::fclose(broken);
  }
  EXPECT_EQ(textures_->LoadFramesTextureFromStorage(data_ / "broken.jpg"), -1);
}

TEST_F(StripRecording, AStripOfAnotherSizeIsRecordedAgain) {
  Model* model = LoadSkater("Woman-Flip-2");
  ASSERT_NE(model, nullptr);
  const auto path = textures_->StripPathFor(*model);
  ASSERT_TRUE(path.has_value());
  // What an older content generation left: one avatar's strip of other pictures.
  platform::Image other;
  other.width = 2048;
  other.height = 1024;
  other.channels = 3;
  other.pixels.assign(std::size_t(other.width) * other.height * 3, 40);
  fs::create_directories(path->parent_path());
  ASSERT_TRUE(platform::EncodeJpegFile(other, *path));
  const Opening opening = Open(*model);
  EXPECT_TRUE(opening.recorded);
  ASSERT_TRUE(opening.done);
  EXPECT_TRUE(opening.storage_failures.empty());
  platform::ImageResult stored = platform::DecodeImageFile(*path);
  ASSERT_TRUE(stored.ok);
  EXPECT_EQ(IVec2(stored.image.width, stored.image.height),
            FramesStripLayout{}.StripSize(textures_->FrameCountFor(*model)));
  EXPECT_EQ(player_->Frames_count(), textures_->FrameCountFor(*model));
}

TEST_F(StripRecording, LowMemoryWhileRecordingLeavesNoFileAndReportsStorage) {
  Model* model = LoadSkater("Woman-Flip-2");
  ASSERT_NE(model, nullptr);
  const auto path = textures_->StripPathFor(*model);
  int asked = 0;
  textures_->memory_is_low = [&asked] { return ++asked > 5; };
  const Opening opening = Open(*model);
  ASSERT_TRUE(opening.done);
  EXPECT_FALSE(fs::exists(*path));
  ASSERT_EQ(opening.storage_failures.size(), 1u);
  EXPECT_GT(opening.storage_failures[0], 0) << "the estimated size";
  EXPECT_TRUE(opening.memory_failures.empty());
  EXPECT_FALSE(player_->Has_frames_slider());
  EXPECT_FALSE(recording_->Is_recording());
  EXPECT_TRUE(model->Is_paused());
  EXPECT_EQ(model->Real_animation_time(), 0.0f);
  EXPECT_EQ(textures_->Main_frames_texture(), render::TextureId::Null);

  // The user is told through the dialogs, above the progress overlay.
  world_->CreateObject("Localization")
      ->AddComponent<modules::generic::LocalizationManager>(modules::generic::LocalizationTable{});
  modules::generic::CanvasDialog* dialog = BuildDialogCanvas(*world_);
  world_->Frame(1.0f / 60.0f);
  ASSERT_FALSE(dialog->Is_active());
  TexturesManager::StorageFailureDialog(*world_, true)(opening.storage_failures[0]);
  EXPECT_TRUE(dialog->Is_active());
  EXPECT_GT(modules::generic::SortingOrderOf(*dialog),
            modules::generic::SortingOrderOf(*progress_));
  dialog->Hide();
  TexturesManager::MemoryFailureDialog (*world_)(4096);
  EXPECT_TRUE(dialog->Is_active());
}

TEST_F(StripRecording, ARecordingCutShortLeavesNothingOn) {
  Model* model = LoadSkater("Woman-Flip-2");
  ASSERT_NE(model, nullptr);
  textures_->RecordFramesSliderTexture(*model, {}, {});
  for (int i = 0; i < 5; ++i) world_->Frame(1.0f / 60.0f);
  ASSERT_TRUE(textures_->Is_recording());
  ASSERT_TRUE(recording_->Is_recording());
  ASSERT_TRUE(progress_->Is_active());
  textures_->SetEnabled(false);
  EXPECT_FALSE(textures_->Is_recording());
  EXPECT_FALSE(recording_->Is_recording());
  EXPECT_FALSE(progress_->Is_active());
  EXPECT_TRUE(textures_->Main_frames_pixels().Empty());
  EXPECT_FALSE(fs::exists(*textures_->StripPathFor(*model)));
}

TEST_F(StripRecording, AModelWithoutPicturesHasNoStrip) {
  // A skater whose template lost its animation: no time, no picture.
  Model* model = LoadSkater("Woman-Flip-2");
  ASSERT_NE(model, nullptr);
  auto* still = world_->CreateObject("Still Skater")->AddComponent<ModelFigureSkater>();
  still->animation_type = ModelAnimationType::None;
  still->action = FigureSkatingAction::Flip;
  still->feature = FigureSkatingFeature::Jump_3_Turns;
  world_->Frame(1.0f / 60.0f);
  ASSERT_EQ(still->Total_animation_time(), 0.0f);
  EXPECT_EQ(textures_->FrameCountFor(*still), 0);
  const Opening opening = Open(*still);
  EXPECT_TRUE(opening.done);
  EXPECT_FALSE(opening.recorded);
  EXPECT_TRUE(opening.memory_failures.empty());
  EXPECT_TRUE(opening.storage_failures.empty());
  EXPECT_FALSE(player_->Has_frames_slider());
  const auto path = textures_->StripPathFor(*still);
  ASSERT_TRUE(path.has_value());
  EXPECT_FALSE(fs::exists(*path));
  // The recording task itself also leaves such a model alone.
  textures_->RecordFramesSliderTexture(*still, {}, {});
  world_->Frame(1.0f / 60.0f);
  EXPECT_FALSE(textures_->Is_recording());
  EXPECT_FALSE(fs::exists(*path));
  EXPECT_EQ(textures_->LoadFramesSliderTexture(*still, {}, {}), 0);
  EXPECT_FALSE(player_->Has_frames_slider());
}

TEST_F(StripRecording, TheLargestStripTakesItsLastCell) {
  Model* model = LoadSkater("Woman-Flip-2");
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(textures_->CreateFramesTextureInMemory(256), 0);
  EXPECT_EQ(textures_->Main_texture_size(), IVec2(2048, 2048));
  recording_->BeginModelRecording({-7.5f, 1.2f, 0.0f}, engine::IdentityQuat());
  recording_->Transform().LookAt(model->Model_center_transform()->Position());
  recording_->Place(recording_->Transform().Position(), recording_->Transform().Rotation());
  textures_->RecordFrameImageToTextureInMemory(*recording_, 255);
  recording_->EndRecording();
  const render::Image& strip = textures_->Main_frames_pixels();
  ASSERT_FALSE(strip.Empty());
  // The bottom right cell holds the picture; the top left one is still empty.
  EXPECT_GT(strip.Pixel(2047 - 64, 2047 - 64).a, 0);
  EXPECT_EQ(strip.Pixel(64, 64).a, 0);
  textures_->DestroyUnusedTexturesInMemory(true);
  EXPECT_TRUE(textures_->Main_frames_pixels().Empty());
}

}  // namespace
}  // namespace orvant::velmora
