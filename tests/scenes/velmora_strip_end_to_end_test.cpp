// Runs the real velmora binary headless on a skater bundle made by the studio and
// drives the frames strip of the expanded window: its recording on the first
// opening, its reading on the next, a drag that coasts and snaps under the
// marker, the wheel and the arrow keys. The state dump, the log and the
// pictures show what a user would see.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/platform/image_codec.h"
#include "tests/scenes/player_runs.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
namespace engine = ::velmora::engine;

// Frames at 60 a second: the element is open and the player takes input.
constexpr int kPlayerReady = 240;
// The strip's pictures: ten a second of animation.
constexpr int kPicturesPerSecond = 10;

// --debug prints the log to standard error, which Errors() reads. Its panel
// covers part of the picture, so runs that are looked at go without it.
std::string WithLog(const std::string& size) { return size + " --debug"; }

// Pixels of a box, x0 ≤ x < x1, y0 ≤ y < y1, from the top left.
struct Box {
  int x0, y0, x1, y1;
};

// Where the strip stands in the expanded window at one size.
struct StripScreen {
  const char* name;
  const char* size;
  int width, height;
  const char* curtain;   // the handle that expands the window
  const char* on_strip;  // a point on the picture under the marker
  // A fling along the strip towards later pictures: up in landscape, where
  // they stand above the marker, left in portrait, where they stand to its right.
  const char* fling;
  Box inside_marker;  // inside the marker's frame
  bool vertical;      // the strip runs up the screen
};

constexpr StripScreen kLandscape{
    "landscape",           "1280x720", 1280, 720, "1164 392", "979 392", "979 300 979 500 0.4",
    {900, 300, 1060, 485}, true};
constexpr StripScreen kPortrait{
    "portrait",           "720x1280", 720, 1280, "360 1068", "360 920", "500 920 300 920 0.4",
    {290, 855, 430, 985}, false};

// Lines across the inside of the marker, square to the strip, that are dark:
// the gap between two pictures. A picture that stands exactly under the
// marker fills it to its frame and leaves none.
int DarkLinesUnderTheMarker(const engine::platform::Image& image, const StripScreen& screen) {
  const Box& b = screen.inside_marker;
  auto grey = [&image](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(x)) *
                          static_cast<std::size_t>(image.channels);
    return (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2]) / 3.0;
  };
  int dark = 0;
  const int lines = screen.vertical ? b.y1 - b.y0 : b.x1 - b.x0;
  const int length = screen.vertical ? b.x1 - b.x0 : b.y1 - b.y0;
  for (int line = 0; line < lines; ++line) {
    double sum = 0.0;
    for (int along = 0; along < length; ++along) {
      sum += screen.vertical ? grey(b.x0 + along, b.y0 + line) : grey(b.x0 + line, b.y0 + along);
    }
    if (sum / length < 60.0) ++dark;
  }
  return dark;
}

class VelmoraStrip : public PlayerRuns<VelmoraStrip> {
 public:
  static constexpr const char* kFolderPrefix = "velmora_strip_";

 protected:
  // The element's picture count, from the dumped animation length.
  int Pictures() const {
    return static_cast<int>(std::floor(Player()["total_time"].get<double>() * kPicturesPerSecond));
  }
  // The picture whose time the model stands at; -1 between two pictures' times.
  int PictureOfTime() const {
    const double total = Player()["total_time"].get<double>();
    const double time = Player()["time"].get<double>();
    const int pictures = Pictures();
    if (std::abs(time - total) < 1e-4) return pictures - 1;
    const double index = time / (total / pictures);
    return std::abs(index - std::round(index)) < 1e-3 ? static_cast<int>(std::round(index)) : -1;
  }
  // The stored strip: the one picture file in the sliders folder of the data.
  fs::path StripFile() const {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_ / "data")) {
      if (entry.path().parent_path().filename() == "Sliders") return entry.path();
    }
    return {};
  }
  // The last picture of the run, kept beside the runs' folders for a look.
  engine::platform::Image LastPicture(const std::string& keep_as) {
    fs::copy_file(dir_ / "last.png", dir_.parent_path() / (keep_as + ".png"),
                  fs::copy_options::overwrite_existing);
    engine::platform::ImageResult decoded = engine::platform::DecodePngFile(dir_ / "last.png");
    EXPECT_TRUE(decoded.ok) << keep_as;
    return decoded.image;
  }
  // Expands the window, plays, and flings the strip; the run ends once the
  // strip has coasted and snapped.
  int RunFling(const StripScreen& screen) {
    const std::string script = At(kPlayerReady, std::string("click ") + screen.curtain) +
                               At(kPlayerReady + 40, "key space") +
                               At(kPlayerReady + 50, std::string("drag ") + screen.fling);
    return Run(kPlayerReady + 170, script, "Man-Lutz-3.glb", screen.size);
  }
  void ExpectSnappedAndPaused(const StripScreen& screen, const std::string& keep_as) {
    EXPECT_EQ(state_["velmora.screen_mode"], "Expanded_window") << screen.name;
    EXPECT_EQ(Player()["playing"], false) << screen.name;
    const engine::platform::Image picture = LastPicture(keep_as);
    ASSERT_EQ(picture.width, screen.width);
    ASSERT_EQ(picture.height, screen.height);
    EXPECT_EQ(DarkLinesUnderTheMarker(picture, screen), 0) << screen.name;
  }
};

TEST_F(VelmoraStrip, TheFirstOpeningRecordsTheStripAndTheNextReadsItThenAFlingSnapsPaused) {
  ASSERT_EQ(Run(200, "", "Man-Lutz-3.glb", WithLog(kLandscape.size)), 0) << Errors();
  const int pictures = Pictures();
  ASSERT_GT(pictures, 10);
  const std::string log = Errors();
  EXPECT_NE(log.find("recording the frames strip: " + std::to_string(pictures) +
                     " pictures, its progress on the overlay"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("frames strip recorded: "), std::string::npos) << log;
  EXPECT_NE(log.find("frames strip read: " + std::to_string(pictures) + " pictures"),
            std::string::npos)
      << log;
  const fs::path strip = StripFile();
  ASSERT_FALSE(strip.empty());
  const fs::file_time_type recorded_at = fs::last_write_time(strip);

  // The second opening reads the stored strip, which stays as it was; the
  // fling while playing pauses the model at the time of the picture it
  // snapped to, a few pictures on.
  ASSERT_EQ(RunFling(kLandscape), 0) << Errors();
  EXPECT_EQ(StripFile(), strip);
  EXPECT_EQ(fs::last_write_time(strip), recorded_at) << "recorded again";
  ExpectSnappedAndPaused(kLandscape, "strip_fling_landscape");
  const int index = PictureOfTime();
  EXPECT_GE(index, 2) << Player()["time"];
  EXPECT_LT(index, pictures - 1) << Player()["time"];
}

TEST_F(VelmoraStrip, APortraitFlingRunsAlongTheBottomAndSnaps) {
  ASSERT_EQ(RunFling(kPortrait), 0) << Errors();
  ExpectSnappedAndPaused(kPortrait, "strip_fling_portrait");
  EXPECT_GE(PictureOfTime(), 2) << Player()["time"];
}

TEST_F(VelmoraStrip, TheWheelOverTheStripAndTheArrowKeysStepOnePicture) {
  // Two wheel steps towards the user, two right arrows and one left: picture 3.
  // A wheel that went the other way would stop at picture 0 and end at 1.
  const int at = kPlayerReady + 40;
  const std::string script = At(kPlayerReady, std::string("click ") + kLandscape.curtain) +
                             At(at, std::string("mouse_move ") + kLandscape.on_strip) +
                             At(at + 2, "wheel 0 -1") + At(at + 8, "wheel 0 -1") +
                             At(at + 14, "key right") + At(at + 20, "key right") +
                             At(at + 26, "key left");
  ASSERT_EQ(Run(at + 40, script), 0) << Errors();
  EXPECT_EQ(PictureOfTime(), 3) << Player()["time"];
  ExpectSnappedAndPaused(kLandscape, "strip_steps_landscape");
}

}  // namespace
}  // namespace orvant::velmora::scenes
