// velmora-studio: builds the skater content from code.
//   velmora-studio report [--json] [--avatar NAME]
//   velmora-studio preview ELEMENT --out FILE.png     (ELEMENT like Man-Axel-3, Woman-Axel-Waltz)
//   velmora-studio avatar NAME --out FILE.png
//   velmora-studio bundle ELEMENT --out FILE.glb

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_preview.h"
#include "tools/studio/jump_report.h"
#include "tools/studio/jump_synthesis.h"
#include "tools/studio/png_writer.h"

namespace {

using namespace velmora::studio;

int Usage() {
  std::fprintf(stderr,
               "usage: velmora-studio report [--json] [--avatar Dummy|Man|Woman]\n"
               "       velmora-studio preview ELEMENT --out FILE.png   (e.g. Man-Axel-3, Woman-Axel-Waltz)\n"
               "       velmora-studio avatar Dummy|Man|Woman --out FILE.png\n"
               "       velmora-studio bundle ELEMENT --out FILE.glb\n");
  return 2;
}

const char* OptionValue(int argc, char** argv, const char* name) {
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return nullptr;
}

bool HasFlag(int argc, char** argv, const char* name) {
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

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
    const Avatar avatar = BuildAvatar(type, AvatarMeshes::Skip);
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

int Preview(int argc, char** argv) {
  const char* out = OptionValue(argc, argv, "--out");
  if (argc < 3 || out == nullptr) return Usage();
  const auto element = ParseElementKey(argv[2]);
  if (!element) {
    std::fprintf(stderr, "velmora-studio: unknown element \"%s\"\n", argv[2]);
    return 2;
  }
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
  const auto element = ParseElementKey(argv[2]);
  if (!element) {
    std::fprintf(stderr, "velmora-studio: unknown element \"%s\"\n", argv[2]);
    return 2;
  }
  const Avatar avatar = BuildAvatar(element->avatar);
  const std::vector<uint8_t> bytes = WriteJumpGlb(avatar, SynthesizeJump(avatar, *element));
  std::FILE* file = std::fopen(out, "wb");
  const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = file != nullptr && std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "velmora-studio: cannot write \"%s\"\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "report") return Report(argc, argv);
  if (command == "preview") return Preview(argc, argv);
  if (command == "avatar") return AvatarSheet(argc, argv);
  if (command == "bundle") return Bundle(argc, argv);
  return Usage();
}
