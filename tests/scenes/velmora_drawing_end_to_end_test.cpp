// Runs the real velmora binary headless on a skater bundle made by the studio and
// drives the drawing mode with the scripted mouse and keys: every tool draws (a note
// is typed into the text), undo and redo take it all back and bring it again, the
// saved picture in the gallery shows the strokes and the note over the skater, and a
// later run on the same element at the same frame opens the drawing again.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/platform/image_codec.h"
#include "tests/scenes/player_runs.h"
#include "tests/support/test_environment.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
namespace engine = ::velmora::engine;

// Frames at 60 a second: the short introduction of the test's levels file and the
// main level's fade are over by this frame, and the player shows the element.
constexpr int kPlayerReady = 240;
// Where the controls stand in a 1280 × 720 window: the player's draw button, the
// drawing screen's tools down the left side (in their order: line, arrow, angle,
// measured angle, rectangle, ellipse, curve, eraser, text) and its save button.
constexpr const char* kDrawButton = "1228 672";
constexpr const char* kSaveButton = "1225 36";
int ToolY(int index) { return 110 + index * 72; }

class VelmoraDrawing : public PlayerRuns<VelmoraDrawing> {
 public:
  static constexpr const char* kFolderPrefix = "velmora_drawing_";
};

// A pixel of the default stroke grey (0.5, 0.5, 0.5) within `radius` of (x, y).
bool GreyNear(const engine::platform::Image& image, int x, int y, int radius = 3) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
      const uint8_t* p =
          &image.pixels[(static_cast<size_t>(py) * image.width + px) * image.channels];
      if (std::abs(p[0] - 128) < 20 && std::abs(p[1] - 128) < 20 && std::abs(p[2] - 128) < 20)
        return true;
    }
  }
  return false;
}

// The skater's dark blue top fills part of the picture's middle.
int SkaterPixels(const engine::platform::Image& image) {
  int count = 0;
  for (int y = 250; y < 400; ++y) {
    for (int x = 560; x < 720; ++x) {
      const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
      if (p[2] > 60 && p[0] < 40 && p[1] < 40) ++count;
    }
  }
  return count;
}

engine::platform::Image Picture(const fs::path& path) {
  engine::platform::ImageResult read = engine::platform::DecodeImageFile(path);
  EXPECT_TRUE(read.ok) << path << ": " << read.error;
  return read.image;
}

// Each tool draws one element by a drag (the text by a tap, then typing); every stroke
// starts at a point of its own, listed here with the point the check looks at.
struct Stroke {
  int tool;
  const char* drag;  // "x1 y1 x2 y2" or empty for a tap at `probe`
  int probe_x, probe_y;
};
const Stroke kStrokes[] = {
    {0, "300 150 500 150", 400, 150},  // line
    {1, "300 220 500 220", 400, 220},  // arrow
    {2, "250 520 400 520", 325, 520},  // angle
    {3, "250 640 400 640", 325, 640},  // measured angle
    {4, "800 150 950 250", 800, 200},  // rectangle
    {5, "850 450 950 550", 0, 0},      // ellipse
    {6, "950 600 1100 650", 0, 0},     // curve
    {7, "600 690 700 690", 0, 0},      // eraser, over nothing
    {8, "", 0, 0},                     // text, a tap at kTextCorner
};

// The new text's left-top corner and the note typed into it. The note reaches past the
// placeholder's width: the box below shows its later letters only.
constexpr const char* kTextCorner = "150 380";
constexpr const char* kNote = "Take-off edge";
constexpr int kNoteBox[4] = {300, 385, 440, 425};  // x0, y0, x1, y1, from the top left
// The commands of DrawEveryTool: one per element (the eraser met nothing) and the note.
constexpr int kCommands = 9;

// Pixels of the stroke grey in a box (x0, y0, x1, y1).
int GreyIn(const engine::platform::Image& image, const int (&box)[4]) {
  int count = 0;
  for (int y = box[1]; y < box[3]; ++y) {
    for (int x = box[0]; x < box[2]; ++x) {
      const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
      if (std::abs(p[0] - 128) < 20 && std::abs(p[1] - 128) < 20 && std::abs(p[2] - 128) < 20)
        ++count;
    }
  }
  return count;
}

std::string ScriptAt(int frame, const std::string& event) {
  return std::to_string(frame) + "f " + event + "\n";
}

// The script from `frame` on; `frame` ends a little after the last element is drawn.
std::string DrawEveryTool(int& frame) {
  std::string script = ScriptAt(frame, std::string("click ") + kDrawButton);
  frame += 20;
  for (const Stroke& stroke : kStrokes) {
    script += ScriptAt(frame, "click 40 " + std::to_string(ToolY(stroke.tool)));
    frame += 5;
    if (stroke.drag[0] != '\0') {
      // A drag of 0.15 s: 9 frames, then the release.
      script += ScriptAt(frame, std::string("drag ") + stroke.drag + " 0.15");
      frame += 15;
    } else {
      // The writing field opens at once with the placeholder chosen: the note replaces it.
      script += ScriptAt(frame, std::string("click ") + kTextCorner);
      frame += 6;
      script += ScriptAt(frame, std::string("text \"") + kNote + "\"");
      frame += 6;
      // Away from the new text: the note is kept, the text deselected.
      script += ScriptAt(frame, "click 1000 380");
      frame += 6;
    }
  }
  frame += 10;
  return script;
}

TEST_F(VelmoraDrawing, EveryToolDrawsUndoRedoAndTheSavedPictureShowsTheStrokesOverTheSkater) {
  int frame = kPlayerReady;
  std::string script = DrawEveryTool(frame);
  script += At(frame, "screenshot " + (dir_ / "drawn.png").string());
  frame += 2;
  script += At(frame, "key_down ctrl");
  for (int i = 0; i < kCommands; ++i) script += At(frame + 1 + 2 * i, "key z");
  frame += 2 * kCommands + 4;
  script += At(frame, "screenshot " + (dir_ / "undone.png").string());
  frame += 2;
  for (int i = 0; i < kCommands; ++i) script += At(frame + 1 + 2 * i, "key y");
  frame += 2 * kCommands + 4;
  script += At(frame, "key_up ctrl");
  script += At(frame + 2, "screenshot " + (dir_ / "redone.png").string());
  frame += 4;
  script += At(frame, std::string("click ") + kSaveButton);
  frame += 20;
  ASSERT_EQ(Run(frame, script), 0) << Errors();

  const engine::platform::Image drawn = Picture(dir_ / "drawn.png");
  const engine::platform::Image undone = Picture(dir_ / "undone.png");
  const engine::platform::Image redone = Picture(dir_ / "redone.png");
  for (const Stroke& stroke : kStrokes) {
    if (stroke.probe_x == 0) continue;
    EXPECT_TRUE(GreyNear(drawn, stroke.probe_x, stroke.probe_y)) << "tool " << stroke.tool;
    EXPECT_FALSE(GreyNear(undone, stroke.probe_x, stroke.probe_y)) << "tool " << stroke.tool;
    EXPECT_TRUE(GreyNear(redone, stroke.probe_x, stroke.probe_y)) << "tool " << stroke.tool;
  }
  // The typed note shows, goes with its undo and comes back.
  EXPECT_GT(GreyIn(drawn, kNoteBox), 60);
  EXPECT_EQ(GreyIn(undone, kNoteBox), 0);
  EXPECT_GT(GreyIn(redone, kNoteBox), 60);

  // The gallery holds the capture: the strokes over the skater.
  const fs::path album = dir_ / "data" / "pictures" / "Velmora Captures";
  fs::path saved;
  for (const auto& entry : fs::directory_iterator(album)) {
    if (entry.path().extension() == ".jpg") saved = entry.path();
  }
  ASSERT_FALSE(saved.empty()) << "no picture in " << album;
  const engine::platform::Image picture = Picture(saved);
  EXPECT_EQ(picture.width, 1280);
  EXPECT_EQ(picture.height, 720);
  EXPECT_GT(SkaterPixels(picture), 200);
  EXPECT_TRUE(GreyNear(picture, 400, 150));
  EXPECT_TRUE(GreyNear(picture, 400, 220));
  EXPECT_GT(GreyIn(picture, kNoteBox), 60);
  // The drawing kept beside the picture holds the note as typed.
  fs::path document;
  for (const auto& entry : fs::directory_iterator(album)) {
    if (entry.path().extension() == ".vdrawing") document = entry.path();
  }
  ASSERT_FALSE(document.empty()) << "no drawing beside the picture in " << album;
  std::ifstream file(document);
  const std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(kept.find(std::string("text \"") + kNote + "\""), std::string::npos) << kept;
}

TEST_F(VelmoraDrawing, TheSameElementAtTheSameFrameOpensItsDrawingAgainEditable) {
  std::string script = At(kPlayerReady, std::string("click ") + kDrawButton);
  script += At(kPlayerReady + 20, "click 40 " + std::to_string(ToolY(0)));
  script += At(kPlayerReady + 30, "drag 300 150 500 150 0.3");
  script += At(kPlayerReady + 70, std::string("click ") + kSaveButton);
  ASSERT_EQ(Run(kPlayerReady + 100, script), 0) << Errors();

  // A new run of the program on the same element, paused at the same frame.
  script = At(kPlayerReady, std::string("click ") + kDrawButton);
  script += At(kPlayerReady + 20, "screenshot " + (dir_ / "reopened.png").string());
  // Editable: a tap selects the line, Delete removes it.
  script += At(kPlayerReady + 22, "click 400 150");
  script += At(kPlayerReady + 30, "key delete");
  // The player's keys rest while the drawing is open: Space does not play the skater.
  script += At(kPlayerReady + 32, "key space");
  ASSERT_EQ(Run(kPlayerReady + 40, script), 0) << Errors();
  EXPECT_TRUE(GreyNear(Picture(dir_ / "reopened.png"), 400, 150));
  EXPECT_FALSE(GreyNear(Picture(dir_ / "last.png"), 400, 150));
  EXPECT_EQ(Player()["playing"], false);
}

}  // namespace
}  // namespace orvant::velmora::scenes
