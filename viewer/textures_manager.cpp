/*
 * Makes, stores and shows the strip of small pictures behind the player's frames slider.
 * OpenFramesSliderTexture tries the stored file first; if it is missing, unreadable or of another
 * size, RecordingTask poses the model at each picture's time, draws it into a cell of
 * main_frames_pixels and writes the strip to a file. LoadFramesSliderTexture then reads that file
 * back into main_frames_texture and fills the slider. The CPU pixels and the texture are separate
 * stages, and starting either one drops what was there before. Results are 0 for success and
 * otherwise a signed number whose sign can choose the failure callback.
 */
#include "viewer/textures_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "app/memory_control.h"
#include "camera/recording_camera_control.h"
#include "content/files_manager.h"
#include "content/folders_manager.h"
#include "engine/animation/animator.h"
#include "engine/core/diagnostics.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "model/model.h"
#include "model/model_figure_skater.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"
#include "viewer/canvas_animations.h"

namespace orvant::velmora {

namespace fs = std::filesystem;
namespace render = ::velmora::engine::render;
namespace platform = ::velmora::engine::platform;
using engine::IVec2;
using engine::Vec3;

namespace {

// Used for JPEG strips only; the PNG encoder is not given it.
constexpr int kJpegQuality = 90;

// A failure's magnitude is never 0: 0 is success.
int FailureMagnitude(double estimate) {
  // The negated test also catches NaN, which becomes 1. The cap of 2000000000 stays below the
  // largest int, so the cast cannot overflow.
  const double floored = std::floor(estimate);
  if (!(floored >= 1.0)) return 1;
  return floored > 2.0e9 ? 2000000000 : static_cast<int>(floored);
}

void Call(const TexturesManager::ResultCallback& callback, int result) {
  if (callback) callback(result);
}

// Where the camera stands, seen from the model's centre, for its starting outlook.
Vec3 OutlookDirection(OutlookMode mode) {
  // The vectors are not of unit length; PlaceRecordingCamera normalizes them. Top and Bottom lean
  // by -0.3 in x, because a view straight along y would be parallel to the up vector given to
  // LookAt and leave the camera's roll undefined.
  switch (mode) {
    case OutlookMode::Right:
      return {1.0f, 0.1f, 0.0f};
    case OutlookMode::Front:
      return {0.0f, 0.1f, 1.0f};
    case OutlookMode::Back:
      return {0.0f, 0.1f, -1.0f};
    case OutlookMode::Top:
      return {-0.3f, 1.0f, 0.0f};
    case OutlookMode::Bottom:
      return {-0.3f, -1.0f, 0.0f};
    case OutlookMode::Left_front:
      return {-1.0f, 0.1f, 1.0f};
    case OutlookMode::Left_back:
      return {-1.0f, 0.1f, -1.0f};
    case OutlookMode::Right_front:
      return {1.0f, 0.1f, 1.0f};
    case OutlookMode::Right_back:
      return {1.0f, 0.1f, -1.0f};
    // Random gets the fixed left view as well, so its strips are recorded from the same side each
    // time.
    case OutlookMode::Left:
    case OutlookMode::Random:
      break;
  }
  return {-1.0f, 0.1f, 0.0f};
}

// Shows `kit` as a one-button dialog above the fade and the progress overlay.
using DialogKit = const modules::generic::LocalizedDialogTexts& (
    modules::generic::LocalizationManager::*)() const;

void ShowFailureDialog(engine::World& world, DialogKit kit) {
  namespace generic = modules::generic;
  generic::CanvasDialog* dialog = generic::CanvasDialog::Instance(world);
  const generic::LocalizationManager* localization = generic::LocalizationManager::Instance(world);
  if (dialog == nullptr || localization == nullptr) return;
  // The dialog goes one above the higher of the two overlays: with the fade at 10 and the progress
  // at 20 it is shown at 21. An absent overlay does not count.
  int order = 0;
  if (const auto* fade = generic::CanvasFade::Instance(world))
    order = std::max(order, generic::SortingOrderOf(*fade));
  if (const auto* progress = CanvasProgress::Instance(world))
    order = std::max(order, generic::SortingOrderOf(*progress));
  dialog->Show((localization->*kit)(),
               [dialog] {
                 dialog->Dialog_state(generic::DialogState::Canceled);
                 dialog->Hide();
               },
               {}, order + 1);
}

}  // namespace

TexturesManager::ResultCallback TexturesManager::MemoryFailureDialog(engine::World& world) {
  // The callback keeps a plain pointer to the world, so the world must outlive it.
  engine::World* w = &world;
  return [w](int result) {
    engine::Log(engine::Severity::Warning,
                "not enough memory for the frames strip (" + std::to_string(result) + ")");
    ShowFailureDialog(*w, &modules::generic::LocalizationManager::Dialog_insufficient_memory_error);
  };
}

TexturesManager::ResultCallback TexturesManager::StorageFailureDialog(engine::World& world,
                                                                      bool writing) {
  engine::World* w = &world;
  // `writing` is fixed when the callback is made and picks both the log text and the dialog. As
  // above, the world must outlive the callback.
  return [w, writing](int result) {
    engine::Log(engine::Severity::Warning,
                std::string(writing ? "the frames strip could not be stored ("
                                    : "the frames strip could not be read (") +
                    std::to_string(result) + ")");
    if (writing) {
      ShowFailureDialog(*w,
                        &modules::generic::LocalizationManager::Dialog_writing_to_storage_error);
    } else {
      ShowFailureDialog(*w,
                        &modules::generic::LocalizationManager::Dialog_reading_from_storage_error);
    }
  };
}

// --- strip geometry ---

FramesStripLayout FramesStripLayout::FromSettings(const SettingsControl* settings) {
  // Without settings the layout keeps its default values. With them, each dimension is raised to
  // at least 1, so that no cell or matrix is empty.
  FramesStripLayout layout;
  if (settings == nullptr) return layout;
  layout.cell = IVec2(std::max(1, settings->Slider_cell_width()),
                      std::max(1, settings->Slider_cell_height()));
  layout.matrix = IVec2(std::max(1, settings->Slider_matrix_width()),
                        std::max(1, settings->Slider_matrix_height()));
  return layout;
}

IVec2 FramesStripLayout::StripSize(int frames) const {
  // Starts from the matrix's own size and doubles the width, then the height, only if the frames
  // do not fit. Cells of 100x50 in a 10x10 matrix give 1000x500 for up to 100 frames, 2000x500 for
  // 150 and 2000x1000 for 250. It never grows past four times the matrix, so callers must cap the
  // count. The areas are compared in 64 bits to avoid overflow.
  IVec2 size(cell.x * matrix.x, cell.y * matrix.y);
  const int64_t needed = static_cast<int64_t>(std::max(frames, 0)) * cell.x * cell.y;
  if (static_cast<int64_t>(size.x) * size.y < needed) size.x *= 2;
  if (static_cast<int64_t>(size.x) * size.y < needed) size.y *= 2;
  return size;
}

IVec2 FramesStripLayout::CellPosition(IVec2 strip_size, int index) const {
  if (strip_size.x <= 0 || strip_size.y <= 0 || index < 0) return IVec2(0);
  // Cells run left to right, then on to the next row. In a strip 1000 wide with 100x50 cells,
  // index 23 lies 2300 along: x is 300 and y is 2 * 50 = 100. This relies on the strip's width
  // being a whole number of cells, as StripSize makes it.
  const int64_t along = static_cast<int64_t>(index) * cell.x;
  return IVec2(static_cast<int>(along % strip_size.x),
               static_cast<int>(along / strip_size.x) * cell.y);
}

int FramesSliderFrameCount(float total_time, int frames_rate, int max_frames) {
  // Written as a negation so that a NaN time gives 0 as well. At 10 pictures a second, 2.75
  // seconds give 27 pictures and 0.05 seconds give none, which callers treat as an element without
  // a strip.
  if (!(total_time > 0.0f) || frames_rate <= 0 || max_frames <= 0) return 0;
  const double frames = std::floor(static_cast<double>(total_time) * frames_rate);
  if (!std::isfinite(frames) || frames <= 0.0) return 0;
  return frames >= max_frames ? max_frames : static_cast<int>(frames);
}

// --- life cycle ---

void TexturesManager::OnCreated() { engine::Instance<TexturesManager>::Get(World()); }

void TexturesManager::OnDisabled() {
  // The task is stopped first, so it cannot resume while its state is taken apart. A stopped
  // coroutine does not reach its own closing steps, so the camera and the progress overlay are
  // released here.
  recording_task.Stop();
  if (RecordingCameraControl* camera = recording_camera_in_use.Get()) camera->EndRecording();
  recording_camera_in_use = nullptr;
  ShowProgress(false);
  // A finished texture stays for the slider; only the scratch cell and the half-recorded pixels
  // are dropped.
  DestroyUnusedTexturesInMemory(false);
  main_frames_pixels = engine::render::Image{};
}

void TexturesManager::OnDestroyed() { DestroyUnusedTexturesInMemory(true); }

render::Renderer* TexturesManager::Renderer() const {
  render::RenderSystem* system = engine::Instance<render::RenderSystem>::Get(World());
  return system ? &system->Backend() : nullptr;
}

FramesStripLayout TexturesManager::Layout() const {
  return FramesStripLayout::FromSettings(SettingsControl::Instance(World()));
}

int TexturesManager::FrameCountFor(const Model& model) const {
  const CanvasAnimations* player = CanvasAnimations::Instance(World());
  // Without a player the rate is 10 pictures a second. Recording and loading both count through
  // here, so they agree on the number of pictures as long as the rate and the layout stay the
  // same.
  const int rate = player ? player->slider_frames_rate : 10;
  return FramesSliderFrameCount(model.Total_animation_time(), rate, Layout().Max_frames());
}

bool TexturesManager::Memory_is_low() const {
  // A memory_is_low function, when set, replaces MemoryControl's answer entirely. With neither,
  // memory never counts as low.
  if (memory_is_low) return memory_is_low();
  const MemoryControl* memory = MemoryControl::Instance(World());
  return memory != nullptr && memory->Low_memory();
}

FileEncodingType TexturesManager::Encoding() const {
  const SettingsControl* settings = SettingsControl::Instance(World());
  return settings ? settings->Slider_texture_encoding_file_type() : FileEncodingType::JPG;
}

float TexturesManager::Compression_ratio() const {
  // Serves only the size estimates returned on failure; it does not affect encoding. An encoding
  // beyond the table counts as 0.1.
  const auto index = static_cast<std::size_t>(Encoding());
  return index < kStripCompressionRatio.size() ? kStripCompressionRatio[index] : 0.1f;
}

std::optional<fs::path> TexturesManager::StripPathFor(const Model& model) const {
  // Only a figure skater has the avatar, action, feature and option that make up the path, so any
  // other model has no strip file. Callers take an empty result as "no strip", not as an error in
  // itself.
  const auto* skater = dynamic_cast<const ModelFigureSkater*>(&model);
  const FoldersManager* folders = FoldersManager::Instance(World());
  if (skater == nullptr || folders == nullptr) return std::nullopt;
  const std::string path = folders->GetSliderTexturePathOnDevice(
      skater->Avatar_type(), skater->Action(), skater->Feature(), skater->Option());
  if (path.empty()) return std::nullopt;
  return fs::path(path);
}

// --- positions and times ---

int TexturesManager::GetTexturePositionX(IVec2 texture_size, int frame_index) const {
  return Layout().CellPosition(texture_size, frame_index).x;
}

int TexturesManager::GetTexturePositionY(IVec2 texture_size, int frame_index) const {
  return Layout().CellPosition(texture_size, frame_index).y;
}

float TexturesManager::GetRealCurrentAnimationTime(float total_time, int total_frames,
                                                   int slider_index, float real_time_ratio) {
  // The last picture is pinned to the very end of the animation. With 3 seconds and 30 pictures
  // the step is 0.1: index 28 shows 2.8, but index 29 shows 3.0 rather than 2.9.
  if (slider_index + 1 >= total_frames) return total_time;
  return static_cast<float>(slider_index) * real_time_ratio;
}

// --- textures ---

void TexturesManager::DestroyUnusedTexturesInMemory(bool also_destroy_main_frames_texture) {
  // The scratch cell and its render target go in either case. The strip's width and height are
  // kept even when the strip itself goes, because later failure estimates are worked out from
  // them.
  current_memory_texture = render::Image{};
  current_render_texture.Reset();
  if (!also_destroy_main_frames_texture) return;
  main_frames_pixels = render::Image{};
  main_frames_texture.Reset();
}

int TexturesManager::CreateFramesTextureInMemory(int total_slider_frames) {
  const FramesStripLayout layout = Layout();
  // The caller must cap the count beforehand, as FrameCountFor does.
  VELMORA_CHECK(total_slider_frames <= layout.Max_frames());
  DestroyUnusedTexturesInMemory(true);
  const IVec2 size = layout.StripSize(std::clamp(total_slider_frames, 0, layout.Max_frames()));
  // Set before anything can fail, since SaveFramesTextureToStorage bases its estimate on them and
  // RecordFrameImageToTextureInMemory places its cells by them.
  main_texture_width = size.x;
  main_texture_height = size.y;
  // With a ratio of 0.1, a strip of 2000x500 gives an estimate of 100000. It is returned as a
  // positive number, which the caller passes to the memory failure callback.
  const int estimate = FailureMagnitude(static_cast<double>(Compression_ratio()) * size.x * size.y);
  if (total_slider_frames <= 0) return estimate;
  if (Memory_is_low()) {
    engine::Log(engine::Severity::Warning, "low memory: the frames strip is not made");
    return estimate;
  }
  // Allocated only after the memory check. At four bytes a pixel, a 2000x500 strip takes 4,000,000
  // bytes.
  main_frames_pixels.width = size.x;
  main_frames_pixels.height = size.y;
  // Transparent black until a cell is recorded.
  main_frames_pixels.pixels.assign(static_cast<std::size_t>(size.x) * size.y * 4, 0);
  return 0;
}

void TexturesManager::RecordFrameImageToTextureInMemory(RecordingCameraControl& recording_camera,
                                                        int slider_frame_index) {
  // Empty pixels mean that no strip is being made. The failures below also empty them: this method
  // returns nothing, and RecordingTask tests the pixels after each call to learn that it must
  // stop.
  if (main_frames_pixels.Empty()) return;
  render::Renderer* renderer = Renderer();
  render::Camera* camera = recording_camera.Main_camera();
  if (renderer == nullptr || camera == nullptr) {
    engine::Log(engine::Severity::Error, "no renderer or recording camera for the frames strip");
    DestroyUnusedTexturesInMemory(true);
    return;
  }
  const FramesStripLayout layout = Layout();
  current_render_texture = render::RenderTargetHandle(
      *renderer, renderer->CreateRenderTarget(layout.cell.x, layout.cell.y));
  if (!current_render_texture) {
    DestroyUnusedTexturesInMemory(true);
    return;
  }
  // Kept so that the camera gets its own target back and is not left aimed at the cell's, which is
  // released at the end.
  const render::RenderTargetId previous = camera->Target_texture();
  // Off, so that it never draws by itself; aimed at the cell and drawn once.
  camera->SetEnabled(false);
  camera->Target_texture(current_render_texture.Get());
  camera->Render();
  current_memory_texture = renderer->ReadPixels(current_render_texture.Get());
  camera->Target_texture(previous);
  // The copy below takes whole rows of the expected cell size, so a smaller read-back would make
  // it run past the end of the buffer.
  if (current_memory_texture.width != layout.cell.x ||
      current_memory_texture.height != layout.cell.y ||
      current_memory_texture.pixels.size() !=
          static_cast<std::size_t>(layout.cell.x) * layout.cell.y * 4) {
    engine::Log(engine::Severity::Error, "a frames strip cell could not be read back");
    DestroyUnusedTexturesInMemory(true);
    return;
  }
  // Uses the size set when the strip was created. A cell that would reach outside the strip is
  // skipped rather than copied.
  const IVec2 at = layout.CellPosition(Main_texture_size(), slider_frame_index);
  if (at.x + layout.cell.x <= main_frames_pixels.width &&
      at.y + layout.cell.y <= main_frames_pixels.height) {
    const std::size_t row = static_cast<std::size_t>(layout.cell.x) * 4;
    // Copied row by row, because the strip's rows are longer than the cell's. For a cell at (300,
    // 100) in a strip 1000 wide, the first row starts at byte (100 * 1000 + 300) * 4 = 401200.
    for (int y = 0; y < layout.cell.y; ++y) {
      std::memcpy(
          &main_frames_pixels
               .pixels[(static_cast<std::size_t>(at.y + y) * main_frames_pixels.width + at.x) * 4],
          &current_memory_texture.pixels[y * row], row);
    }
  }
  // Frees the cell and its render target before the next picture; the strip's pixels stay.
  DestroyUnusedTexturesInMemory(false);
}

int TexturesManager::SaveFramesTextureToStorage(const fs::path& path) {
  const int estimate = FailureMagnitude(static_cast<double>(Compression_ratio()) *
                                        main_texture_width * main_texture_height);
  // Recording failed earlier and left no pixels. The result is negative here, while a file that is
  // not there at the end gives a positive one.
  if (main_frames_pixels.Empty()) {
    DestroyUnusedTexturesInMemory(true);
    return -estimate;
  }
  // The old file must go first: the result is read from the file's presence at the end, and a
  // stale strip would pass for a new one.
  FilesManager::DeleteFile(path);
  FoldersManager::CreateFolder(path);
  platform::Image image;
  image.width = main_frames_pixels.width;
  image.height = main_frames_pixels.height;
  image.channels = 4;
  // Moved rather than copied, so that a large strip is not held twice. From here on
  // main_frames_pixels has no usable pixels, and it is cleared below.
  image.pixels = std::move(main_frames_pixels.pixels);
  const platform::FileWriteResult written =
      Encoding() == FileEncodingType::PNG ? platform::EncodePngFile(image, path)
                                          : platform::EncodeJpegFile(image, path, kJpegQuality);
  if (!written) {
    engine::Log(engine::Severity::Error, "the frames strip could not be written: " + written.error);
    // Removes whatever part was written, so that the check at the end reports the failure and no
    // later opening finds a broken strip.
    FilesManager::DeleteFile(path);
  }
  // Read back from the file when it is shown.
  DestroyUnusedTexturesInMemory(true);
  if (Memory_is_low()) {
    engine::Log(engine::Severity::Warning, "low memory: the frames strip file is dropped");
    FilesManager::DeleteFile(path);
  }
  std::error_code error;
  // The file's presence decides the result, which covers both a failed write and a strip dropped
  // for low memory.
  return fs::is_regular_file(path, error) ? 0 : estimate;
}

int TexturesManager::LoadFramesTextureFromStorage(const fs::path& path) {
  // The strip shown before is given up even if this load then fails. A missing or undecodable file
  // returns -1, for storage; failures after decoding return a positive pixel count, for memory.
  DestroyUnusedTexturesInMemory(true);
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return -1;
  platform::ImageResult decoded = platform::DecodeImageFile(path);
  if (!decoded) {
    engine::Log(engine::Severity::Warning, "the frames strip could not be read: " + decoded.error);
    return -1;
  }
  platform::Image& picture = decoded.image;
  if (picture.width <= 0 || picture.height <= 0 || !picture.Valid()) {
    // The picture's own size cannot be used here, so the estimate comes from the last known strip
    // size. It is at least 1 even if no strip has been made yet.
    return FailureMagnitude(static_cast<double>(main_texture_width) * main_texture_height);
  }
  std::vector<uint8_t> rgba;
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  if (picture.channels == 4) {
    rgba = std::move(picture.pixels);
  } else {
    // The texture is created as Rgba8, so three-channel pixels are widened to four with full
    // opacity. JPEG strips carry no alpha and need this.
    rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
      rgba[i * 4 + 0] = picture.pixels[i * 3 + 0];
      rgba[i * 4 + 1] = picture.pixels[i * 3 + 1];
      rgba[i * 4 + 2] = picture.pixels[i * 3 + 2];
      rgba[i * 4 + 3] = 255;
    }
  }
  render::Renderer* renderer = Renderer();
  const int pixels = FailureMagnitude(static_cast<double>(picture.width) * picture.height);
  if (renderer == nullptr) return pixels;
  render::SamplerOptions sampler;
  sampler.linear = true;
  // Mip levels would average neighbouring cells and let one picture bleed into the next.
  sampler.mipmaps = false;
  const render::TextureId texture = renderer->CreateTexture(
      picture.width, picture.height, render::TextureFormat::Rgba8, rgba.data(), sampler);
  // The handle owns the texture from here on, and resetting it in DestroyUnusedTexturesInMemory
  // releases it.
  main_frames_texture = render::TextureHandle(*renderer, texture);
  if (!main_frames_texture) {
    DestroyUnusedTexturesInMemory(true);
    return pixels;
  }
  // Set only on success. LoadFramesSliderTexture compares this size with the one the layout
  // expects.
  main_texture_width = picture.width;
  main_texture_height = picture.height;
  return 0;
}

// --- the player's strip ---

int TexturesManager::LoadFramesSliderTexture(Model& model, ResultCallback memory_failure,
                                             ResultCallback storage_failure) {
  const std::optional<fs::path> path = StripPathFor(model);
  if (!path) {
    // Even without a path the model is put at time 0 and paused, so that a failed load does not
    // leave it in the middle of its animation.
    model.GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
    Call(storage_failure, -1);
    return -1;
  }
  return LoadFramesSliderTexture(model, *path, std::move(memory_failure),
                                 std::move(storage_failure));
}

int TexturesManager::LoadFramesSliderTexture(Model& model, const fs::path& path,
                                             ResultCallback memory_failure,
                                             ResultCallback storage_failure) {
  model.StartLoading(ModelAnimationState::Initialzing);
  CanvasAnimations* player = CanvasAnimations::Instance(World());
  const int frames = FrameCountFor(model);
  if (frames == 0) {
    // Too short for a single picture: the element plays without a strip.
    if (player != nullptr && player->Has_frames_slider()) player->DestroyFramesSlider(true);
    model.StopLoading(ModelAnimationState::Paused);
    return 0;
  }
  int result = LoadFramesTextureFromStorage(path);
  // The file may have been written under other cell or matrix settings, and then CellPosition
  // would cut the wrong areas out of it. With 100x50 cells and a 10x10 matrix, 150 pictures expect
  // 2000x500, so a stored 1000x500 strip is refused. The -1 lets OpenFramesSliderTexture record it
  // again.
  if (result == 0 && Main_texture_size() != Layout().StripSize(frames)) {
    engine::Log(engine::Severity::Warning,
                "the stored frames strip does not fit the element's pictures: " + path.string());
    DestroyUnusedTexturesInMemory(true);
    result = -1;
  }
  if (result != 0) {
    model.GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
    // The sign picks the receiver: negative for the file, positive for memory or the texture.
    Call(result < 0 ? storage_failure : memory_failure, result);
    return result;
  }
  if (player != nullptr) {
    // The slider must exist before its images are set, and it is refreshed once after the last of
    // them.
    player->CreateFramesSlider(&model);
    const float total = model.Total_animation_time();
    const float ratio = total / static_cast<float>(frames);
    // Counts from 1, while cells and times count from 0, hence i - 1. The times come from the same
    // function the recording used, so each picture stands for the moment it shows.
    for (int i = 1; i <= frames; ++i) {
      player->InitializeFramesSliderSpecifiedImage(
          Main_frames_texture(), Main_texture_size(), i - 1,
          GetRealCurrentAnimationTime(total, frames, i - 1, ratio));
    }
    player->UpdateUIFrameSlider();
  }
  engine::Log(engine::Severity::Message,
              "frames strip read: " + std::to_string(frames) + " pictures from " + path.string());
  model.StopLoading(ModelAnimationState::Paused);
  return 0;
}

void TexturesManager::OpenFramesSliderTexture(Model& model, ResultCallback memory_failure,
                                              ResultCallback storage_failure,
                                              std::function<void()> on_done) {
  const std::optional<fs::path> path = StripPathFor(model);
  // Also ends the wait of a caller that depends on on_done, although there is no strip to show.
  if (!path || FrameCountFor(model) == 0) {
    // No element content or no picture: nothing to record or read.
    if (CanvasAnimations* player = CanvasAnimations::Instance(World());
        player != nullptr && player->Has_frames_slider())
      player->DestroyFramesSlider(true);
    model.GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
    if (on_done) on_done();
    return;
  }
  std::error_code error;
  if (fs::is_regular_file(*path, error)) {
    // The storage callback is left empty, because a bad file is not reported but recorded again
    // below. The memory result is caught so that it can be passed on.
    int memory_result = 0;
    const int result =
        LoadFramesSliderTexture(model, *path, [&memory_result](int r) { memory_result = r; }, {});
    if (result == 0) {
      if (on_done) on_done();
      return;
    }
    // A positive result is reported instead of recorded again, and the file stays for a later try.
    if (result > 0) {
      Call(memory_failure, memory_result);
      if (on_done) on_done();
      return;
    }
    // Unreadable or of another size: recorded again.
    FilesManager::DeleteFile(*path);
  }
  // Recording runs over many frames, and the model or this manager may be gone by its end. Weak
  // references let the callback notice that and skip the load.
  engine::WeakRef<Model> weak = model.Weak<Model>();
  engine::WeakRef<TexturesManager> self = Weak<TexturesManager>();
  const fs::path strip = *path;
  // Runs after the strip is written and reads it back through the ordinary load. on_done follows
  // even if that load fails or its objects are gone.
  auto loaded = [self, weak, strip, memory_failure, storage_failure, on_done] {
    TexturesManager* manager = self.Get();
    Model* recorded = weak.Get();
    if (manager != nullptr && recorded != nullptr)
      manager->LoadFramesSliderTexture(*recorded, strip, memory_failure, storage_failure);
    if (on_done) on_done();
  };
  // Wraps a failure callback so that on_done follows it. Without this, a caller waiting for
  // on_done would not learn that a failed recording is over.
  auto failed = [on_done](const ResultCallback& callback) {
    return [callback, on_done](int result) {
      Call(callback, result);
      if (on_done) on_done();
    };
  };
  RecordFramesSliderTexture(model, strip, failed(memory_failure), failed(storage_failure),
                            std::move(loaded));
}

engine::Task TexturesManager::OpenFramesSliderStrip(engine::WeakRef<TexturesManager> manager,
                                                    engine::WeakRef<Model> model) {
  TexturesManager* textures = manager.Get();
  Model* opened = model.Get();
  if (textures == nullptr || opened == nullptr) co_return;
  engine::World& world = textures->World();
  // Shared, because the recording's callback may outlive this coroutine; a flag in its own frame
  // could then be written after it was freed.
  auto done = std::make_shared<bool>(false);
  const ResultCallback memory = MemoryFailureDialog(world);
  const ResultCallback writing = StorageFailureDialog(world, true);
  const ResultCallback reading = StorageFailureDialog(world, false);
  textures->OpenFramesSliderTexture(
      *opened, memory,
      [manager, writing, reading](int result) {
        // Decided when the failure arrives, not when the strip was opened: during a recording the
        // dialog speaks of writing, otherwise of reading.
        const TexturesManager* self = manager.Get();
        (self != nullptr && self->Is_recording() ? writing : reading)(result);
      },
      [done] { *done = true; });
  // Ends with the manager too: a recording cut short calls nothing back.
  auto standing = engine::Until([done, manager] {
    const TexturesManager* self = manager.Get();
    // Also ends when the manager is disabled, because OnDisabled stops the recording and on_done
    // is then not called.
    return *done || self == nullptr || !self->Is_active_and_enabled();
  });
  co_await std::move(standing);
}

std::function<engine::Task(Model&)> TexturesManager::FramesSliderStripBinding(
    engine::World& world) {
  // The binding keeps only the world, which must outlive it, and looks the manager up at each
  // call. With no manager it passes an empty reference, on which OpenFramesSliderStrip returns at
  // once.
  engine::World* w = &world;
  return [w](Model& model) {
    TexturesManager* textures = Instance(*w);
    return OpenFramesSliderStrip(
        textures ? textures->Weak<TexturesManager>() : engine::WeakRef<TexturesManager>(),
        model.Weak<Model>());
  };
}

engine::TaskHandle TexturesManager::RecordFramesSliderTexture(Model& model,
                                                              ResultCallback memory_failure,
                                                              ResultCallback storage_failure,
                                                              std::function<void()> on_recorded) {
  // A model without a strip file is reported as a storage failure of 1 and gets an empty handle,
  // with no task started.
  const std::optional<fs::path> path = StripPathFor(model);
  if (!path) {
    engine::Log(engine::Severity::Warning, "the model has no frames strip file");
    model.GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
    Call(storage_failure, 1);
    return {};
  }
  return RecordFramesSliderTexture(model, *path, std::move(memory_failure),
                                   std::move(storage_failure), std::move(on_recorded));
}

engine::TaskHandle TexturesManager::RecordFramesSliderTexture(Model& model, fs::path path,
                                                              ResultCallback memory_failure,
                                                              ResultCallback storage_failure,
                                                              std::function<void()> on_recorded) {
  // Only one recording runs at a time, because all of them would share main_frames_pixels and the
  // recording camera. The callbacks of the one that is stopped are not called.
  recording_task.Stop();
  recording_task =
      StartTask(RecordingTask(model.Weak<Model>(), std::move(path), std::move(memory_failure),
                              std::move(storage_failure), std::move(on_recorded)));
  return recording_task;
}

void TexturesManager::PlaceRecordingCamera(Model& model, RecordingCameraControl& camera) {
  Vec3 position(0.0f);
  engine::Quat rotation = engine::IdentityQuat();
  // A place_recording_camera function may set the view itself. If it is unset or returns false,
  // the default outlook below applies.
  if (place_recording_camera && place_recording_camera(model, position, rotation)) {
    camera.Place(position, rotation);
    return;
  }
  // Aims at the vertical axle if there is one, then at the model's centre, and last at the model's
  // own position. RecordingTask calls this again for each picture, so the camera follows the axle
  // as the pose changes.
  engine::Transform* axle = model.Model_vertical_axle_transform();
  if (axle == nullptr) axle = model.Model_center_transform();
  if (axle == nullptr) axle = &model.Transform();
  const Vec3 target = axle->Position();
  // For Front at a distance of 5, the direction (0, 0.1, 1) is scaled to unit length and the
  // camera stands about (0, 0.50, 4.98) from the target.
  position =
      target + glm::normalize(OutlookDirection(model.starting_outlook_mode)) * recording_distance;
  engine::Transform& rig = camera.Transform();
  rig.Position(position);
  // LookAt works out the rotation on the rig itself, which is then handed to Place together with
  // the position.
  rig.LookAt(target, Vec3(0.0f, 1.0f, 0.0f));
  camera.Place(position, rig.Rotation());
}

void TexturesManager::ShowProgress(bool show) {
  // progress_shown_here tells whether this manager opened the overlay. One that was already up for
  // someone else is set back to 0 but not hidden afterwards.
  if (!show && !progress_shown_here) return;
  CanvasProgress* progress = CanvasProgress::Instance(World());
  if (progress == nullptr || !show_recording_progress) return;
  if (show) {
    if (!progress->Is_active()) {
      progress->Show(false);
      progress_shown_here = true;
    }
    progress->UpdateProgress(0.0f, false);
  } else if (progress_shown_here) {
    progress->Hide();
    progress_shown_here = false;
  }
}

void TexturesManager::UpdateProgress(float ratio) {
  // Kept as a fraction even when no overlay is shown; the overlay takes percent. After 12 of 48
  // pictures that is 0.25 and 25.
  recording_progress = ratio;
  if (!show_recording_progress) return;
  if (CanvasProgress* progress = CanvasProgress::Instance(World()))
    progress->UpdateProgress(ratio * 100.0f, false);
}

// Takes its arguments by value, because the coroutine outlives the call that starts it.
// on_recorded runs only after the file is written; a failure runs one of the other callbacks
// instead, and a model that disappears ends the task without any callback.
engine::Task TexturesManager::RecordingTask(engine::WeakRef<Model> weak_model, fs::path path,
                                            ResultCallback memory_failure,
                                            ResultCallback storage_failure,
                                            std::function<void()> on_recorded) {
  recording_progress = 0.0f;
  Model* model = weak_model.Get();
  if (model == nullptr) co_return;
  model->StartRecording(ModelAnimationState::Recording);
  const int frames = FrameCountFor(*model);
  const float total = model->Total_animation_time();
  if (frames == 0) {
    // Too short for a single picture: there is nothing to record.
    model->GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
    co_return;
  }
  // From here until the save, non-empty pixels mean that the recording is going well.
  const int created = CreateFramesTextureInMemory(frames);
  if (created != 0) {
    Call(memory_failure, created);
    model->GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
    co_return;
  }
  RecordingCameraControl* camera = RecordingCameraControl::Instance(World());
  if (camera == nullptr || camera->Main_camera() == nullptr) {
    engine::Log(engine::Severity::Error, "no recording camera: the frames strip is not recorded");
    // With the pixels gone no picture can be recorded. The save below then finds nothing to write,
    // and the task ends in storage_failure.
    DestroyUnusedTexturesInMemory(true);
  } else {
    // Placed before recording begins, since BeginModelRecording is given the transform that this
    // sets.
    PlaceRecordingCamera(*model, *camera);
    camera->BeginModelRecording(camera->Transform().Position(), camera->Transform().Rotation());
    // Remembered so that OnDisabled can end the camera's recording if the task is stopped midway.
    recording_camera_in_use = camera;
  }
  ShowProgress(true);
  const CanvasProgress* progress = CanvasProgress::Instance(World());
  const bool progress_shown =
      show_recording_progress && progress != nullptr && progress->Is_active();
  engine::Log(engine::Severity::Message,
              "recording the frames strip: " + std::to_string(frames) + " pictures" +
                  (progress_shown ? ", its progress on the overlay" : ""));
  // The loading side works out the same step, total over frames: 3 seconds in 30 pictures make
  // 0.1.
  const float ratio = total / static_cast<float>(frames);
  for (int k = 0; k < frames && camera != nullptr; ++k) {
    model = weak_model.Get();
    if (model == nullptr) break;
    model->GoToAnimationRealTime(GetRealCurrentAnimationTime(total, frames, k, ratio),
                                 ModelAnimationState::Recording);
    // With pictures_per_frame at 4, the task waits before pictures 0, 4, 8 and so on. The floor of
    // 1 prevents a division by zero.
    if (k % std::max(1, pictures_per_frame) == 0) {
      // A frame now and then: the overlay moves and the application stays alive.
      co_await engine::NextFrame();
      // The model and the camera may have been destroyed during the wait, so the pointers from
      // before it must not be used again.
      model = weak_model.Get();
      camera = RecordingCameraControl::Instance(World());
      if (model == nullptr || camera == nullptr) break;
    }
    // The pose of this picture's time, written now rather than at the next
    // frame's animation stage.
    if (engine::animation::Animator* animator = model->Animator();
        animator != nullptr && animator->Current_state() != nullptr)
      animator->Evaluate();
    if (Memory_is_low()) {
      engine::Log(engine::Severity::Warning, "low memory: the frames strip recording stops");
      // Emptying the pixels makes the save below fail, so a stop for low memory reaches the caller
      // through storage_failure.
      DestroyUnusedTexturesInMemory(true);
      break;
    }
    // Must follow the pose, since the camera aims at where the model's axle is at this picture's
    // time.
    PlaceRecordingCamera(*model, *camera);
    RecordFrameImageToTextureInMemory(*camera, k);
    // Empty pixels are the only sign that the picture failed.
    if (main_frames_pixels.Empty()) break;
    model->IncreaseCurrentSliderFrameIndex(ModelAnimationState::Recording);
    // Counts the picture just finished, so the last one brings the ratio to exactly 1.
    UpdateProgress(static_cast<float>(k + 1) / static_cast<float>(frames));
  }
  // Every way out of the loop comes through here, so the camera and the overlay are released
  // before the slower encoding and on failures too.
  if (camera != nullptr) camera->EndRecording();
  recording_camera_in_use = nullptr;
  ShowProgress(false);
  model = weak_model.Get();
  // Without its model the strip is of no use, so the pixels are dropped and no file is written.
  if (model == nullptr) {
    DestroyUnusedTexturesInMemory(true);
    co_return;
  }
  const int saved = SaveFramesTextureToStorage(path);
  if (saved != 0) {
    model->GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
    // The save returns a negative number when there were no pixels. The sign is dropped here, so
    // storage_failure gets a positive amount in both cases.
    Call(storage_failure, saved > 0 ? saved : -saved);
    co_return;
  }
  engine::Log(engine::Severity::Message, "frames strip recorded: " + path.string());
  // The model goes back to the start in the loading state rather than paused, since on_recorded
  // may go on to load the strip, as it does for OpenFramesSliderTexture.
  model->GoToAnimationRealTime(0.0f, ModelAnimationState::Initialzing);
  if (on_recorded) on_recorded();
}

}  // namespace orvant::velmora
