#pragma once

// TexturesManager: the picture strips of the frames slider. The first time an
// element opens, the recording task steps the model through its slider frames
// (slider_frames_rate pictures a second of animation), renders each pose with
// the recording camera into a render target of one cell, reads the cell back
// and copies it into its place in the strip (a picture laid out as a grid of
// cells, row by row from the top left); the strip is then written to the
// sliders folder as the element's image file and read back from it. Later
// openings only read the file.
//
// Results of the storage operations: 0 success; negative a storage failure;
// positive a memory failure. The magnitude is an estimated size in bytes or
// pixels, handed to the failure callbacks.
//
// The strip holds at most four times the grid's cells (256 with the default
// 8 × 8 grid, a 2048 × 2048 strip of 128-pixel cells, within every GLES 3.0
// device's texture limit). A longer animation is not cut short: its pictures
// are spread over the whole of it, FramesSliderFrameCount of them, one every
// total time ÷ count seconds. An animation with no picture at all (shorter
// than one picture's time) has no strip: nothing is recorded, stored or read.
//
// Only one strip is held at a time, and none between saving and reading back;
// the cell's picture and render target live only while one cell is copied.
// One live instance a World, registered when created.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/settings_control.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/render/render_types.h"
#include "engine/render/resource_handle.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class Model;
class RecordingCameraControl;

// The cells of a strip: `cell` pixels each, a grid of `matrix` cells.
struct FramesStripLayout {
  engine::IVec2 cell{128, 128};
  engine::IVec2 matrix{8, 8};

  static FramesStripLayout FromSettings(const SettingsControl* settings);
  // Four times the grid: the grid made twice as wide and twice as high.
  int Max_frames() const { return 4 * matrix.x * matrix.y; }
  // The strip for `frames` cells: the grid, twice as wide when it is too small,
  // and also twice as high when still too small. `frames` is at most Max_frames.
  engine::IVec2 StripSize(int frames) const;
  // Top-left pixel of frame `index`'s cell in a strip of `strip_size`, row by
  // row from the strip's top left; (0, 0) for an empty strip.
  engine::IVec2 CellPosition(engine::IVec2 strip_size, int index) const;
};

// Pictures of an animation of `total_time` seconds at `frames_rate` a second:
// ⌊total_time × frames_rate⌋, at most `max_frames`; 0 for no animation.
int FramesSliderFrameCount(float total_time, int frames_rate, int max_frames);

// File bytes per pixel of a strip encoded as PNG, JPG or EXR (estimates).
inline constexpr std::array<float, 3> kStripCompressionRatio{0.15f, 0.1f, 0.2f};

class TexturesManager : public engine::InstanceComponent<TexturesManager> {
 public:
  using ResultCallback = std::function<void(int result)>;

  // --- configured in the scene ---
  // Puts the recording camera where the animation camera would stand for the
  // model's current pose. Unbound: `recording_distance` metres from the model's
  // centre on the side of its starting outlook, looking at its vertical axle.
  std::function<bool(Model& model, engine::Vec3& position, engine::Quat& rotation)>
      place_recording_camera;
  float recording_distance = 4.5f;
  // Pictures recorded in one frame: each pose is written at once, so a strip of
  // 50 pictures takes 10 frames with 5; the progress overlay moves every frame.
  int pictures_per_frame = 5;
  // The recording's progress on the progress overlay, when there is one.
  bool show_recording_progress = true;
  // Asked while recording and saving; unbound: the memory control's low-memory state.
  std::function<bool()> memory_is_low;

  // --- strip in memory ---
  engine::render::TextureId Main_frames_texture() const { return main_frames_texture.Get(); }
  // Pixels of the strip while it is recorded (empty otherwise).
  const engine::render::Image& Main_frames_pixels() const { return main_frames_pixels; }
  int Main_texture_width() const { return main_texture_width; }
  int Main_texture_height() const { return main_texture_height; }
  engine::IVec2 Main_texture_size() const { return {main_texture_width, main_texture_height}; }
  bool Has_cell_resources() const {
    return static_cast<bool>(current_render_texture) || !current_memory_texture.Empty();
  }
  FramesStripLayout Layout() const;
  // The picture count of `model`'s strip (see FramesSliderFrameCount).
  int FrameCountFor(const Model& model) const;

  // --- recording and reading ---
  bool Is_recording() const { return recording_task.Is_running(); }
  // 0 to 1 of the running recording.
  float Recording_progress() const { return recording_progress; }

  // The element's strip file (through the element paths of the folders
  // manager); nullopt for a model without element content.
  std::optional<std::filesystem::path> StripPathFor(const Model& model) const;

  // Opening an element: reads its stored strip and builds the frames slider
  // from it; records it first when there is none, or when the stored one does
  // not match the element's picture count (a strip of an older recording or
  // of another element). `on_done` runs when the slider stands (or the element
  // stays without pictures after a failure, which the callbacks have shown).
  void OpenFramesSliderTexture(Model& model, ResultCallback call_after_memory_failure,
                               ResultCallback call_after_storage_failure,
                               std::function<void()> on_done = {});

  // The opening as a task that ends when the strip stands, for the element's
  // instantiation to await (AssetsInstantiateControl::frames_slider_strip):
  // failures show MemoryFailureDialog and StorageFailureDialog (writing while
  // recording, reading otherwise). It holds neither the manager nor the model.
  static engine::Task OpenFramesSliderStrip(engine::WeakRef<TexturesManager> manager,
                                            engine::WeakRef<Model> model);
  // The binding for the instantiation control: the World's manager, looked up
  // when an element opens; without one the task does nothing.
  static std::function<engine::Task(Model& model)> FramesSliderStripBinding(engine::World& world);

  // Starts the recording task for the model's strip; `on_recorded` runs after
  // a successful save (the model is then left Initialzing for the loader).
  engine::TaskHandle RecordFramesSliderTexture(Model& model,
                                               ResultCallback call_after_memory_failure,
                                               ResultCallback call_after_storage_failure,
                                               std::function<void()> on_recorded = {});
  engine::TaskHandle RecordFramesSliderTexture(Model& model, std::filesystem::path path,
                                               ResultCallback call_after_memory_failure,
                                               ResultCallback call_after_storage_failure,
                                               std::function<void()> on_recorded = {});
  // Reads the model's strip and builds the player's frames slider from it. The
  // result as LoadFramesTextureFromStorage's; a strip whose size does not fit
  // the model's picture count is refused as a storage failure (−1).
  int LoadFramesSliderTexture(Model& model, ResultCallback call_after_memory_failure,
                              ResultCallback call_after_storage_failure);
  int LoadFramesSliderTexture(Model& model, const std::filesystem::path& path,
                              ResultCallback call_after_memory_failure,
                              ResultCallback call_after_storage_failure);

  // The callbacks that tell the user: "not enough memory" for a memory failure,
  // the writing error (recording) or the reading error (loading) for a storage
  // failure, as one-button dialogs above the progress overlay. The element stays
  // usable without pictures.
  static ResultCallback MemoryFailureDialog(engine::World& world);
  static ResultCallback StorageFailureDialog(engine::World& world, bool writing);

  // --- steps ---
  // A strip for `total_slider_frames` cells (at most Layout().Max_frames()).
  int CreateFramesTextureInMemory(int total_slider_frames);
  int SaveFramesTextureToStorage(const std::filesystem::path& path);
  // Reads the file into the strip texture; on success the strip's size is the
  // file's picture size.
  int LoadFramesTextureFromStorage(const std::filesystem::path& path);
  // Renders `recording_camera` once into a cell and copies it to frame
  // `slider_frame_index`'s place; nothing without a strip.
  void RecordFrameImageToTextureInMemory(RecordingCameraControl& recording_camera,
                                         int slider_frame_index);
  void DestroyUnusedTexturesInMemory(bool also_destroy_main_frames_texture);

  // Pixel positions of frame `frame_index`'s cell in a strip of `texture_size`
  // (0 for an empty strip).
  int GetTexturePositionX(engine::IVec2 texture_size, int frame_index) const;
  int GetTexturePositionY(engine::IVec2 texture_size, int frame_index) const;
  // The animation time of picture `slider_index`: the end for the last picture,
  // else slider_index × real_time_ratio.
  static float GetRealCurrentAnimationTime(float total_time, int total_frames, int slider_index,
                                           float real_time_ratio);

  void OnCreated() override;
  // A recording cut short (the manager disabled or destroyed) leaves no
  // recording camera on, no overlay shown and no strip in memory.
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  engine::Task RecordingTask(engine::WeakRef<Model> model, std::filesystem::path path,
                             ResultCallback call_after_memory_failure,
                             ResultCallback call_after_storage_failure,
                             std::function<void()> on_recorded);
  engine::render::Renderer* Renderer() const;
  bool Memory_is_low() const;
  float Compression_ratio() const;
  FileEncodingType Encoding() const;
  void PlaceRecordingCamera(Model& model, RecordingCameraControl& camera);
  void ShowProgress(bool show);
  void UpdateProgress(float ratio);

  engine::render::TextureHandle main_frames_texture;
  engine::render::Image main_frames_pixels;
  engine::render::Image current_memory_texture;
  engine::render::RenderTargetHandle current_render_texture;
  int main_texture_width = 0;
  int main_texture_height = 0;
  engine::TaskHandle recording_task;
  engine::WeakRef<RecordingCameraControl> recording_camera_in_use;
  float recording_progress = 0.0f;
  bool progress_shown_here = false;
};

}  // namespace orvant::velmora
