// velmora-studio: builds the skater content from code.
//   velmora-studio report [--json] [--avatar NAME]
//   velmora-studio preview ELEMENT --out FILE.png     (ELEMENT like Man-Axel-3, Woman-Axel-Waltz)
//   velmora-studio avatar NAME --out FILE.png
//   velmora-studio bundle ELEMENT --out FILE.glb        (also Man-Standard, Man-Idle)
//   velmora-studio study ACTION --out FILE.glb [--sheet FILE.png [--portrait]] [--pictures DIR]
//       (ACTION Axel, Flip, Loop, Lutz, Salchow or ToeLoop; the sheet shows frames of the
//       sequence through its camera on a landscape or portrait screen, DIR gets the panels'
//       pictures)
//   velmora-studio build --out DIR [--password-file F] [--elements KEY,KEY,...] [--threads N]
//                        [--app-content DIR2]
//       (the archive password comes from F, or else from VELMORA_ARCHIVE_PASSWORD; DIR2 gets
//       each avatar's reference model and idle avatar)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"
#include "tools/studio/app_content.h"
#include "tools/studio/avatar.h"
#include "tools/studio/content_build.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_preview.h"
#include "tools/studio/jump_report.h"
#include "tools/studio/jump_synthesis.h"
#include "tools/studio/png_writer.h"
#include "tools/studio/study_bundle.h"
#include "tools/studio/study_preview.h"
#include "tools/studio/study_sequence.h"
#include "velmora_version.h"

namespace {

using namespace velmora::studio;

// Prints to stderr so that stdout stays free for a command's own output, and returns 2. The
// commands use the same status for arguments they cannot accept, and 1 when the work itself fails,
// such as a file that cannot be written.
int Usage() {
  std::fprintf(
      stderr,
      "usage: velmora-studio report [--json] [--avatar Dummy|Man|Woman]\n"
      "       velmora-studio --version\n"
      "       velmora-studio preview ELEMENT --out FILE.png   (e.g. Man-Axel-3, Woman-Axel-Waltz)\n"
      "       velmora-studio avatar Dummy|Man|Woman --out FILE.png\n"
      "       velmora-studio bundle ELEMENT --out FILE.glb   (also Man-Standard, Man-Idle)\n"
      "       velmora-studio study ACTION --out FILE.glb [--sheet FILE.png [--portrait]]\n"
      "                            [--pictures DIR]\n"
      "         (ACTION: Axel, Flip, Loop, Lutz, Salchow, ToeLoop)\n"
      "       velmora-studio build --out DIR [--password-file FILE] [--elements KEY,...]\n"
      "                            [--threads N] [--app-version X.Y.Z] [--app-content DIR2]\n"
      "         (password from FILE or the environment variable VELMORA_ARCHIVE_PASSWORD)\n");
  return 2;
}

// Returns the argument after the first match of name, or null when the option is absent. Scanning
// starts at 2 because argv[0] and argv[1] are the program and the command. The bound i + 1 < argc
// means an option given last, without a value, counts as absent. The pointer goes into argv, so
// nothing needs freeing.
const char* OptionValue(int argc, char** argv, const char* name) {
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return nullptr;
}

// Unlike OptionValue this looks at the last argument too, since a flag needs no value after it.
bool HasFlag(int argc, char** argv, const char* name) {
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

// Measures every catalogue element of the chosen avatars before printing anything, so an unknown
// avatar name leaves stdout empty.
int Report(int argc, char** argv) {
  std::vector<AvatarType> avatars = DefaultAvatars();
  if (const char* name = OptionValue(argc, argv, "--avatar")) {
    const auto avatar = ParseAvatarName(name);
    if (!avatar) {
      std::fprintf(stderr, "velmora-studio: unknown avatar \"%s\"\n", name);
      return 2;
    }
    avatars = {*avatar};
  }
  std::vector<JumpReport> reports;
  for (AvatarType type : avatars) {
    // Built once per avatar and shared by its whole catalogue.
    const Avatar avatar = BuildAvatar(type, AvatarMeshes::Skates);
    for (const ElementId& element : DefaultCatalogue(type)) {
      reports.push_back(MeasureJump(avatar, SynthesizeJump(avatar, element)));
    }
  }
  const std::string text =
      HasFlag(argc, argv, "--json") ? FormatReportJson(reports) : FormatReportText(reports);
  std::fputs(text.c_str(), stdout);
  return 0;
}

int WriteSheet(const SoftwareRasterizer& sheet, const char* out) {
  if (!WritePng(out, sheet.Width(), sheet.Height(), sheet.Pixels())) {
    std::fprintf(stderr, "velmora-studio: cannot write \"%s\"\n", out);
    return 1;
  }
  return 0;
}

// The element named by argv[2], or nothing after saying why.
std::optional<ElementId> ElementArgument(char** argv) {
  // Reads argv[2] without a check, so callers must first make sure that argc is at least 3.
  const auto element = ParseElementKey(argv[2]);
  if (!element) std::fprintf(stderr, "velmora-studio: unknown element \"%s\"\n", argv[2]);
  return element;
}

int Preview(int argc, char** argv) {
  const char* out = OptionValue(argc, argv, "--out");
  if (argc < 3 || out == nullptr) return Usage();
  const auto element = ElementArgument(argv);
  if (!element) return 2;
  // The figure has to be built from the element's own avatar, because SynthesizeJump ignores that
  // field and would animate whichever figure it is given.
  const Avatar avatar = BuildAvatar(element->avatar);
  return WriteSheet(DrawJumpSheet(avatar, SynthesizeJump(avatar, *element)), out);
}

int AvatarSheet(int argc, char** argv) {
  const char* out = OptionValue(argc, argv, "--out");
  if (argc < 3 || out == nullptr) return Usage();
  const auto type = ParseAvatarName(argv[2]);
  if (!type) {
    std::fprintf(stderr, "velmora-studio: unknown avatar \"%s\"\n", argv[2]);
    return 2;
  }
  return WriteSheet(DrawAvatarSheet(BuildAvatar(*type)), out);
}

int Bundle(int argc, char** argv) {
  const char* out = OptionValue(argc, argv, "--out");
  if (argc < 3 || out == nullptr) return Usage();
  std::vector<uint8_t> bytes;
  // Companion keys such as Man-Idle are tried first; only a key that is not one of them goes to
  // the element parser, which then reports an unknown name.
  if (const auto companion = ParseAppContentKey(argv[2])) {
    bytes = WriteAppContentGlb(BuildAvatar(companion->avatar), companion->kind);
  } else {
    const auto element = ElementArgument(argv);
    if (!element) return 2;
    const Avatar avatar = BuildAvatar(element->avatar);
    bytes = WriteJumpGlb(avatar, SynthesizeJump(avatar, *element));
  }
  const auto written = velmora::engine::platform::WriteFileAtomically(out, bytes, 0644);
  if (!written) {
    std::fprintf(stderr, "velmora-studio: cannot write \"%s\": %s\n", out, written.error.c_str());
    return 1;
  }
  return 0;
}

// Writes the bundle first, then the optional sheet and pictures from the same sequence. A failure
// in a later step returns 1 but leaves the files already written in place.
int Study(int argc, char** argv) {
  const char* out = OptionValue(argc, argv, "--out");
  if (argc < 3 || out == nullptr) return Usage();
  const auto action = ParseStudyAction(argv[2]);
  if (!action) {
    std::fprintf(stderr,
                 "velmora-studio: no study sequence for \"%s\" (Axel, Flip, Loop, Lutz, Salchow, "
                 "ToeLoop)\n",
                 argv[2]);
    return 2;
  }
  const Avatar avatar = BuildAvatar(AvatarType::Dummy);
  const StudySequence sequence = BuildStudySequence(avatar, *action);
  const std::vector<uint8_t> bytes = WriteStudyGlb(avatar, sequence);
  // An empty buffer means failure here, and it has to be caught before the write, or an empty file
  // would be written as the output.
  if (bytes.empty()) {
    std::fprintf(stderr, "velmora-studio: cannot encode the pictures of the sequence\n");
    return 1;
  }
  const auto written = velmora::engine::platform::WriteFileAtomically(out, bytes, 0644);
  if (!written) {
    std::fprintf(stderr, "velmora-studio: cannot write \"%s\": %s\n", out, written.error.c_str());
    return 1;
  }
  if (const char* sheet = OptionValue(argc, argv, "--sheet")) {
    // A frame in the middle of every stretch of the time line (each hold, each slowed
    // part), and the last.
    std::vector<float> times;
    // start is the running sum of the earlier lengths. Stretches of 2 s and 1 s give frames at 1.0
    // and 2.5, and the sequence's duration is added after them.
    float start = 0.0f;
    for (const StudyStretch& stretch : sequence.timeline.stretches) {
      times.push_back(start + 0.5f * stretch.length);
      start += stretch.length;
    }
    times.push_back(sequence.Duration());
    const bool portrait = HasFlag(argc, argv, "--portrait");
    const SoftwareRasterizer frames = portrait
                                          ? DrawStudySheet(avatar, sequence, times, 6, 270, 480)
                                          : DrawStudySheet(avatar, sequence, times, 4, 480, 270);
    if (const int status = WriteSheet(frames, sheet)) return status;
  }
  if (const char* folder = OptionValue(argc, argv, "--pictures")) {
    std::error_code ec;
    // The error_code overload reports a failure without throwing, and an existing folder is no
    // error. If the folder cannot be made, WritePng fails on the first picture and its path is
    // printed.
    std::filesystem::create_directories(folder, ec);
    for (const StudyPicture& picture : sequence.pictures) {
      std::string name = picture.name;
      std::replace(name.begin(), name.end(), ' ', '-');
      const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
      if (!WritePng(path, picture.image.width, picture.image.height, picture.image.pixels)) {
        std::fprintf(stderr, "velmora-studio: cannot write \"%s\"\n", path.c_str());
        return 1;
      }
    }
  }
  std::printf("%s: %.1f s, %zu camera keys, %zu panels, %zu pictures, %zu bytes\n", out,
              sequence.Duration(), sequence.camera.size(), sequence.panels.size(),
              sequence.pictures.size(), bytes.size());
  return 0;
}

// Fills the build options from the arguments, runs BuildContent and prints a summary. The password
// is required and is checked before the elements are parsed; once it is in the options, both the
// early return and the normal path wipe it.
int Build(int argc, char** argv) {
  const char* out = OptionValue(argc, argv, "--out");
  if (out == nullptr) return Usage();
  ContentBuildOptions options;
  ArchivePassword password =
      ReadArchivePassword(OptionValue(argc, argv, "--password-file"),
                          std::getenv("VELMORA_ARCHIVE_PASSWORD"), VELMORA_SOURCE_DIR);
  if (password.password.empty()) {
    std::fprintf(stderr, "velmora-studio: %s\n", password.error.c_str());
    return 2;
  }
  options.password = std::move(password.password);
  options.out = out;
  const char* version = OptionValue(argc, argv, "--app-version");
  options.app_version = version != nullptr ? version : VELMORA_APP_VERSION;
  if (const char* list = OptionValue(argc, argv, "--elements")) {
    std::string keys = list;
    // For "A,B" the passes start at 0 and 2: find gives 1 and then npos, which min turns into the
    // size 3, so the keys are A and B, and at becomes 4 and ends the loop. The <= allows one more
    // pass when at equals the size, so the empty piece after a trailing comma is parsed as a key
    // too.
    for (size_t at = 0; at <= keys.size();) {
      const size_t comma = std::min(keys.find(',', at), keys.size());
      const std::string key = keys.substr(at, comma - at);
      const auto element = ParseContentKey(key);
      if (!element) {
        std::fprintf(stderr, "velmora-studio: unknown element \"%s\"\n", key.c_str());
        // This return bypasses the wipe after BuildContent, so the password is wiped here.
        velmora::engine::platform::SecureWipe(options.password);
        return 2;
      }
      options.elements.push_back(*element);
      at = comma + 1;
    }
  } else {
    options.elements = AllContentElements();
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  options.threads = std::max(1u, std::thread::hardware_concurrency());
  if (const char* threads = OptionValue(argc, argv, "--threads")) {
    // atoi gives 0 for text that is not a number, so such a value, like 0 or a negative count,
    // ends up as one thread.
    options.threads = static_cast<unsigned>(std::max(1, std::atoi(threads)));
  }
  if (const char* app_content = OptionValue(argc, argv, "--app-content")) {
    options.app_content = app_content;
  }
  // Both callbacks below capture this counter by reference and number their lines in one series,
  // so it has to outlive the BuildContent call.
  size_t finished = 0;
  // Companion bundles count only when a folder for them was given, which keeps the total in step
  // with the lines the two callbacks print.
  const size_t total =
      options.elements.size() + (options.app_content.empty() ? 0 : AllAppContentBundles().size());
  options.progress = [&](const ElementId&, const std::string& name, uint64_t bytes) {
    std::printf("[%zu/%zu] %s.zip %llu bytes\n", ++finished, total, name.c_str(),
                static_cast<unsigned long long>(bytes));
    // Flushed per line so that progress shows at once even when stdout is a pipe and fully
    // buffered.
    std::fflush(stdout);
  };
  options.companion_progress = [&](const std::string& filename, uint64_t bytes) {
    std::printf("[%zu/%zu] %s %llu bytes\n", ++finished, total, filename.c_str(),
                static_cast<unsigned long long>(bytes));
    std::fflush(stdout);
  };
  const auto start = std::chrono::steady_clock::now();
  const ContentBuildResult result = BuildContent(options);
  // Wiped before the result is examined, so a failed and a successful build both pass through it.
  velmora::engine::platform::SecureWipe(options.password);
  if (!result.ok) {
    std::fprintf(stderr, "velmora-studio: build failed: %s\n", result.error.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "built %zu archives for %zu platform folders into %s in %.1f s (largest %llu bytes)\n",
      result.catalogue.size(), ContentPlatforms().size(), out, seconds,
      static_cast<unsigned long long>(result.largest_archive));
  if (!options.app_content.empty()) {
    std::printf("wrote %zu application bundles into %s\n", result.app_content_files.size(),
                options.app_content.c_str());
  }
  return 0;
}

}  // namespace

// Dispatches on argv[1] and returns the command's status as the exit code. A missing or unknown
// command prints the usage and gives 2.
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--version") {
    std::printf("velmora-studio %s\n", ::velmora::kVersion);
    return 0;
  }
  if (command == "report") return Report(argc, argv);
  if (command == "preview") return Preview(argc, argv);
  if (command == "avatar") return AvatarSheet(argc, argv);
  if (command == "bundle") return Bundle(argc, argv);
  if (command == "study") return Study(argc, argv);
  if (command == "build") return Build(argc, argv);
  return Usage();
}
