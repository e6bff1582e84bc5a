// Pictures of the model_viewer program, rendered headless from a bundle the
// studio writes: what a person would see, not golden bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bundle/bundle_loader.h"
#include "engine/platform/image_codec.h"
#include "tests/support/test_environment.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

RunResult RunCommand(const std::string& command) {
  RunResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Pixels of the skater: neither the solid background nor ice. Ice is always
// bluer than red and bright for its saturation; the skater is dark clothing,
// boots, or skin (redder than blue).
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<char> on;
  int Count() const { return static_cast<int>(std::count(on.begin(), on.end(), 1)); }
  bool At(int x, int y) const { return on[static_cast<size_t>(y * width + x)] != 0; }
};

Mask SkaterMask(const velmora::engine::platform::Image& image) {
  Mask mask{image.width, image.height,
            std::vector<char>(static_cast<size_t>(image.width * image.height), 0)};
  const auto pixel = [&](int x, int y) {
    return &image.pixels[static_cast<size_t>((y * image.width + x) * image.channels)];
  };
  // The background, read where no skater or text can be: the top-right corner.
  const uint8_t* sky = pixel(image.width - 2, 1);
  // The overlay text sits in the top 70 rows; the skater never does at this framing.
  for (int y = 70; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = pixel(x, y);
      const int r = p[0], g = p[1], b = p[2];
      const int from_sky = std::abs(r - sky[0]) + std::abs(g - sky[1]) + std::abs(b - sky[2]);
      const bool dark = std::max({r, g, b}) < 80;
      const bool warm = r > b + 12;
      mask.on[static_cast<size_t>(y * image.width + x)] = from_sky > 40 && (dark || warm) ? 1 : 0;
    }
  }
  return mask;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box Bounds(const Mask& mask) {
  Box box;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (!mask.At(x, y)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The trails' side colours as the viewer picks them (green left, orange right)
// and the anatomy's side colours (yellow left, red right).
bool TrailPixel(const uint8_t* p) {
  const bool orange = p[0] > 170 && p[1] > 80 && p[1] < 170 && p[2] < 60;
  const bool green = p[1] > 110 && p[0] < 90 && p[2] < 60;
  return orange || green;
}
bool AnatomySidePixel(const uint8_t* p) {
  return p[0] > 200 && p[2] < 80 && (p[1] > 200 || p[1] < 60);
}

// Pixels below the overlay text that pass `test`, and their bounds.
template <class Test>
Box CountPixels(const velmora::engine::platform::Image& image, Test test, int* count) {
  Box box;
  *count = 0;
  for (int y = 70; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!test(&image.pixels[static_cast<size_t>((y * image.width + x) * image.channels)]))
        continue;
      ++*count;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class ModelViewerPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("velmora_model_viewer_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // VELMORA_MODEL_VIEWER_BUNDLE names another Man-Axel-2 bundle to look at instead.
    if (const char* given = std::getenv("VELMORA_MODEL_VIEWER_BUNDLE");
        given != nullptr && *given != '\0') {
      bundle_ = given;
      const auto loaded = velmora::engine::bundle::BundleLoader::LoadFile(bundle_.string());
      if (!loaded.Ok()) bundle_problem_ = "the engine refuses the given bundle: " + loaded.error;
      return;
    }
#ifdef VELMORA_STUDIO
    bundle_ = folder_ / "man_axel2.glb";
    const RunResult made =
        RunCommand(std::string(VELMORA_STUDIO) + " bundle Man-Axel-2 --out " + Quote(bundle_));
    if (made.exit_code != 0)
      bundle_problem_ = "the studio did not write the bundle: " + made.output;
    if (bundle_problem_.empty()) {
      const auto loaded = velmora::engine::bundle::BundleLoader::LoadFile(bundle_.string());
      if (!loaded.Ok()) bundle_problem_ = "the engine refuses the studio's bundle: " + loaded.error;
    }
#else
    bundle_problem_ = "the studio program is not part of this build";
#endif
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void SetUp() override {
    if (!bundle_problem_.empty()) VELMORA_REQUIREMENT_MISSING(bundle_problem_);
  }

  // The skater at normalized time `seek`, 640×360, no trails unless `extra`
  // (more viewer options, a script) says otherwise.
  static velmora::engine::platform::Image Shot(float seek, bool mirror,
                                               const std::string& extra = "--no-trails") {
    static int shots = 0;
    const fs::path png = folder_ / ("shot_" + std::to_string(++shots) + ".png");
    std::ostringstream command;
    command << VELMORA_MODEL_VIEWER << " " << Quote(bundle_)
            << " --headless --size 640x360 --frames 3"
            << " --fixed-dt 0.0166 --seek " << seek << (mirror ? " --mirror " : " ") << extra
            << " --screenshot " << Quote(png);
    const RunResult run = RunCommand(command.str());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    auto decoded = velmora::engine::platform::DecodePngFile(png);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    return decoded.image;
  }

  // A script file of `lines` for --script.
  static std::string Script(const std::string& name, const std::string& lines) {
    const fs::path script = folder_ / name;
    std::ofstream(script) << lines;
    return "--script " + Quote(script);
  }

  static inline fs::path folder_;
  static inline fs::path bundle_;
  static inline std::string bundle_problem_;
};

// Man-Axel-2 of the studio: take-off at 2.002 s, landing at 2.522 s of 4.417 s.
TEST_F(ModelViewerPicture, SkaterIsWhollyInsideTheFrameFromTakeOffToLanding) {
  for (const float seek : {0.45f, 0.51f, 0.57f}) {
    const auto image = Shot(seek, false);
    if (!image.Valid()) continue;
    const Mask mask = SkaterMask(image);
    const Box box = Bounds(mask);
    EXPECT_GT(mask.Count(), 1500) << "too few skater pixels at " << seek;
    // Not cut at an edge: a clear band of frame on every side.
    EXPECT_GE(box.left, 8) << seek;
    EXPECT_LE(box.right, image.width - 9) << seek;
    EXPECT_GE(box.top, 70) << seek;
    EXPECT_LE(box.bottom, image.height - 9) << seek;
    // Big enough to read: at least a fifth of the picture's height.
    EXPECT_GT(box.bottom - box.top, image.height / 5) << seek;
  }
}

TEST_F(ModelViewerPicture, MirroredSkaterIsTheHorizontalMirrorImage) {
  for (const float seek : {0.45f, 0.57f}) {  // off the centre line, so a flip shows
    const auto plain = Shot(seek, false);
    const auto mirrored = Shot(seek, true);
    if (!plain.Valid() || !mirrored.Valid()) continue;
    const Mask a = SkaterMask(plain);
    const Mask b = SkaterMask(mirrored);
    int both = 0;
    int either = 0;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const bool in_a = a.At(x, y);
        const bool in_b = b.At(a.width - 1 - x, y);
        both += in_a && in_b ? 1 : 0;
        either += in_a || in_b ? 1 : 0;
      }
    }
    ASSERT_GT(either, 0);
    // Silhouettes flipped left to right overlap almost wholly (rasterisation
    // and shadow-map texels differ a little at the edges).
    EXPECT_GT(static_cast<double>(both) / either, 0.9) << seek;
    // Not a symmetric pose by accident: the unflipped masks differ clearly.
    int same_side = 0;
    for (int i = 0; i < static_cast<int>(a.on.size()); ++i) same_side += a.on[i] && b.on[i] ? 1 : 0;
    EXPECT_LT(static_cast<double>(same_side) / either, 0.5) << seek;
  }
}

// The keys, replayed as scripted input, read back from --dump-state.
TEST_F(ModelViewerPicture, KeysPlaySeekStepTheSpeedMirrorAndSwitchTrailsAndVisibility) {
  const fs::path script = folder_ / "keys.txt";
  const fs::path state = folder_ / "state.json";
  // Paused at 0.5: Right seeks 1/30 on; Up stays at the fastest step; Down twice
  // gives x0.5; M and T flip their switches; V twice goes from the skin to the
  // anatomy and on to both. Space stays off, so the time holds.
  std::ofstream(script) << "1f key right\n2f key up\n3f key down\n4f key down\n5f key m\n6f key t\n"
                           "7f key v\n8f key v\n";
  const RunResult run =
      RunCommand(std::string(VELMORA_MODEL_VIEWER) + " " + Quote(bundle_) +
                 " --headless --size 320x180 --frames 10 --fixed-dt 0.0166 --seek 0.5 --script " +
                 Quote(script) + " --dump-state " + Quote(state));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::ifstream in(state);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(json.find("\"viewer.element\": \"Man-Axel-2\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"viewer.playing\": false"), std::string::npos) << json;
  EXPECT_NE(json.find("\"viewer.speed\": 0.5"), std::string::npos) << json;
  EXPECT_NE(json.find("\"viewer.mirror\": true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"viewer.trails\": false"), std::string::npos) << json;
  EXPECT_NE(json.find("\"viewer.trails_shown\": 0"), std::string::npos) << json;
  EXPECT_NE(json.find("\"viewer.visibility\": \"complex\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"viewer.anatomy\": true"), std::string::npos) << json;
  const size_t at = json.find("\"viewer.normalized_time\": ");
  ASSERT_NE(at, std::string::npos) << json;
  const double normalized = std::strtod(json.c_str() + at + 26, nullptr);
  EXPECT_NEAR(normalized, 0.5 + 1.0 / 30.0, 1e-3);
}

// The recorded trails are drawn up to the time shown: fewer of them early in
// the clip than late, and none once T hides them.
TEST_F(ModelViewerPicture, TrailsGrowWithTheTimeAndTHidesThem) {
  const auto early = Shot(0.30f, false, "");
  const auto late = Shot(0.60f, false, "");
  const auto hidden = Shot(0.60f, false, Script("hide_trails.txt", "1f key t\n"));
  const auto never = Shot(0.60f, false, "--no-trails");
  if (!early.Valid() || !late.Valid() || !hidden.Valid() || !never.Valid()) return;
  int early_count = 0, late_count = 0, hidden_count = 0, never_count = 0;
  CountPixels(early, TrailPixel, &early_count);
  CountPixels(late, TrailPixel, &late_count);
  CountPixels(hidden, TrailPixel, &hidden_count);
  CountPixels(never, TrailPixel, &never_count);
  EXPECT_GT(early_count, 50);
  EXPECT_GT(late_count, early_count * 3 / 2);
  EXPECT_EQ(hidden_count, 0);
  EXPECT_EQ(never_count, 0);
}

// V: the anatomy overlay takes the skin's place, its joints and lines on the
// body the skin showed.
TEST_F(ModelViewerPicture, AnatomyOverlayIsDrawnWhereTheSkinWas) {
  for (const bool mirror : {false, true}) {
    const auto skin = Shot(0.51f, mirror);
    const auto anatomy = Shot(0.51f, mirror, "--no-trails " + Script("anatomy.txt", "1f key v\n"));
    if (!skin.Valid() || !anatomy.Valid()) continue;
    const Mask body = SkaterMask(skin);
    const Box body_box = Bounds(body);
    int lines = 0;
    const Box lines_box = CountPixels(anatomy, AnatomySidePixel, &lines);
    EXPECT_GT(lines, 150) << mirror;
    EXPECT_GE(lines_box.left, body_box.left - 6) << mirror;
    EXPECT_LE(lines_box.right, body_box.right + 6) << mirror;
    EXPECT_GE(lines_box.top, body_box.top - 6) << mirror;
    EXPECT_LE(lines_box.bottom, body_box.bottom + 6) << mirror;
    // The skin itself is gone: what is left of the skater's colours is the overlay.
    int skin_left = 0;
    const Mask after = SkaterMask(anatomy);
    for (int y = 70; y < anatomy.height; ++y) {
      for (int x = 0; x < anatomy.width; ++x) {
        const uint8_t* p =
            &anatomy.pixels[static_cast<size_t>((y * anatomy.width + x) * anatomy.channels)];
        skin_left += after.At(x, y) && !AnatomySidePixel(p) ? 1 : 0;
      }
    }
    EXPECT_LT(skin_left, body.Count() / 5) << mirror;
  }
}

TEST(ModelViewerProgram, BundleItCannotShowGivesExitOneAndAMessage) {
  const fs::path folder =
      fs::temp_directory_path() / ("velmora_model_viewer_bad_" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "garbage.glb") << "this is not a bundle";
  // A glTF binary of `json` and an optional binary chunk.
  const auto write_glb = [](const fs::path& path, std::string json, std::string bin) {
    while (json.size() % 4 != 0) json += ' ';
    while (bin.size() % 4 != 0) bin += '\0';
    const auto word = [](std::ofstream& out, uint32_t v) {
      out.write(reinterpret_cast<const char*>(&v), 4);
    };
    std::ofstream out(path, std::ios::binary);
    word(out, 0x46546C67u);  // "glTF"
    word(out, 2);
    word(out, static_cast<uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    word(out, static_cast<uint32_t>(json.size()));
    word(out, 0x4E4F534Au);  // "JSON"
    out << json;
    if (!bin.empty()) {
      word(out, static_cast<uint32_t>(bin.size()));
      word(out, 0x004E4942u);  // "BIN"
      out.write(bin.data(), static_cast<std::streamsize>(bin.size()));
    }
  };
  // One still node: nothing to play.
  write_glb(
      folder / "still.glb",
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"Still"}]})",
      "");
  // A node that moves for a second, without the skater configuration a skater
  // bundle carries on its root: a clip the engine plays, but no skater model.
  {
    const float data[] = {0.0f, 1.0f, 0.0f, 0.0f,
                          0.0f, 1.0f, 0.0f, 0.0f};  // two times, two positions
    std::string bin(reinterpret_cast<const char*>(data), sizeof data);
    write_glb(
        folder / "plain.glb",
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
        R"("nodes":[{"name":"Box","extras":{"note":"no skater here"}}],)"
        R"("buffers":[{"byteLength":32}],)"
        R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},)"
        R"({"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"}],)"
        R"("animations":[{"name":"Slide","samplers":[{"input":0,"output":1}],)"
        R"("channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}]})",
        bin);
  }
  struct Case {
    fs::path file;
    const char* stage;
    const char* reason;
  };
  for (const Case& c :
       {Case{folder / "missing.glb", "cannot open bundle", "cannot read file"},
        Case{folder / "garbage.glb", "cannot open bundle", "not a glTF binary file"},
        Case{folder / "still.glb", "cannot show bundle", "the bundle has no animation clip"},
        Case{folder / "plain.glb", "cannot show bundle",
             "the bundle has no skater configuration"}}) {
    const RunResult run = RunCommand(std::string(VELMORA_MODEL_VIEWER) + " " + Quote(c.file) +
                                     " --headless --frames 1");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(c.stage), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
