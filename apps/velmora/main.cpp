// velmora: parses the command line, picks the host and runs the first level —
// the application's "Start" level, or the engine tour with --tour.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/velmora/velmora_setup.h"
#include "content/application_configuration.h"
#include "core/quality_records_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/host/host_options.h"
#include "engine/host/run_chosen_host.h"
#include "engine/platform/assets_folder.h"
#include "model/skater_bundle.h"
#include "presentation/localization_table.h"
#include "samples/engine_tour/engine_tour.h"
#include "ui/debug_manager.h"
#include "velmora_version.h"

namespace {

namespace host = velmora::engine::host;

// The switches of this program on top of the hosts' own ones.
struct ProgramOptions {
  bool tour = false;
  bool version = false;
  // Megabytes the start check sees as available, to try the memory dialog.
  std::optional<long long> imitated_available_memory;
  // A skater bundle to open the player on, given as the one plain argument.
  std::string bundle_file;
  // An element of the catalogue to open, by its name (Man-Lutz-3).
  std::string element;
  // Views into argv, whose strings last for the whole run, so nothing is copied.
  std::vector<std::string_view> host_args;
  // Non-empty once parsing has stopped early; the other fields are then incomplete.
  std::string error;
};

// Splits the command line in one pass: this program's own switches are taken out, and what it does
// not know goes to host_args in its original order. The order of the tests matters: a host switch
// is taken with its value before the test for a plain argument, or the value would be read as a
// bundle file.
ProgramOptions TakeProgramOptions(int argc, char** argv) {
  ProgramOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--tour") {
      options.tour = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg == "--element" || arg.starts_with("--element=")) {
      if (arg == "--element") {
        if (i + 1 >= argc) {
          options.error = "--element needs an element name such as Man-Lutz-3";
          return options;
        }
        options.element = argv[++i];
      } else {
        options.element = std::string(arg.substr(std::string_view("--element=").size()));
      }
      continue;
    }
    // A host switch that ends the line has no value to take; it falls through to the last
    // push_back and is left to the hosts' parser.
    if (host::HostOptionTakesValue(arg) && i + 1 < argc) {
      options.host_args.push_back(arg);
      options.host_args.push_back(argv[++i]);
      continue;
    }
    // An empty argument is not a file name and goes on to the hosts' parser; front() is read only
    // after the empty test.
    if (!arg.empty() && arg.front() != '-') {
      if (!options.bundle_file.empty()) {
        options.error = "only one bundle file can be opened: '" + std::string(arg) + "'";
        return options;
      }
      options.bundle_file = std::string(arg);
      continue;
    }
    constexpr std::string_view kMemory = "--imitate-available-memory";
    // Accepts both "--imitate-available-memory 512" and "--imitate-available-memory=512". The "="
    // in the prefix keeps a longer switch with the same beginning from matching.
    if (arg == kMemory || arg.starts_with(std::string(kMemory) + "=")) {
      std::string_view value;
      if (arg == kMemory) {
        if (i + 1 >= argc) {
          options.error = "--imitate-available-memory needs a number of megabytes";
          return options;
        }
        value = argv[++i];
      } else {
        value = arg.substr(kMemory.size() + 1);
      }
      long long megabytes = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), megabytes);
      // The whole text must be a number: "512MB" parses as 512 but stops at the M, so end falls
      // short and it is refused. An empty value or one too large for long long sets ec, and -1
      // fails the range test.
      if (ec != std::errc() || end != value.data() + value.size() || megabytes < 0) {
        options.error =
            "--imitate-available-memory: '" + std::string(value) + "' is not a number of megabytes";
        return options;
      }
      options.imitated_available_memory = megabytes;
      continue;
    }
    options.host_args.push_back(arg);
  }
  return options;
}

std::string Usage() {
  return host::HostUsage("velmora") +
         "  --tour                run the engine tour instead of the application\n"
         "  --version             print the version and exit\n"
         "  FILE.glb              open the player on this skater bundle\n"
         "  --element NAME        open this element of the catalogue (Man-Lutz-3)\n"
         "  --imitate-available-memory MB\n"
         "                        the start check sees MB megabytes available\n";
}

// The first of the application's read-only files that is missing, with the reason; empty
// when all are there. Without them every dialog would come up blank.
std::string MissingAssets() {
  namespace fs = std::filesystem;
  const auto& lookup = velmora::engine::platform::ProcessAssetsFolder();
  if (lookup.folder.empty()) return lookup.error;
  std::error_code error;
  for (const fs::path& needed : {orvant::velmora::modules::generic::DefaultLocalizationFolder(),
                                 orvant::velmora::QualityRecordsFile::Default_folder(),
                                 orvant::velmora::scenes::DefaultLevelsConfigurationFile()}) {
    // The error_code form does not throw: a path that cannot be examined counts as missing too.
    if (!fs::exists(needed, error)) return "assets incomplete: " + needed.string() + " is missing";
  }
  return {};
}

}  // namespace

// Arguments, read-only files, configuration and bundle are gone through in that order before a
// host runs. The level is not built here: RunOnChosenHost gets a callable for it.
int main(int argc, char** argv) {
  const ProgramOptions program = TakeProgramOptions(argc, argv);
  if (!program.error.empty()) {
    std::fprintf(stderr, "velmora: %s\n%s", program.error.c_str(), Usage().c_str());
    return host::kBadArgumentsExitCode;
  }
  const host::HostOptionsResult parsed = host::ParseHostOptions(program.host_args);
  if (!parsed.ok) {
    std::fprintf(stderr, "velmora: %s\n%s", parsed.error.c_str(), Usage().c_str());
    return host::kBadArgumentsExitCode;
  }
  // Help and version are answered before the files are checked, so both work with incomplete
  // assets; help wins when both are given.
  if (parsed.options.help) {
    std::fputs(Usage().c_str(), stdout);
    return host::kExitOk;
  }
  if (program.version) {
    std::printf("velmora %s\n", velmora::kVersion);
    return host::kExitOk;
  }
  // --debug: every diagnostic goes to standard error (and the console shows them).
  orvant::velmora::DebugManager::EnablePrinting(parsed.options.debug);

  host::LevelSetup level;
  // The tour bypasses the application's file check and configuration, so a bundle file or an
  // imitated memory figure has no effect on it.
  if (program.tour) {
    level = velmora::engine::samples::EngineTourSetup();
  } else {
    if (const std::string missing = MissingAssets(); !missing.empty()) {
      std::fprintf(stderr, "velmora: %s\n", missing.c_str());
      return host::kExitFailure;
    }
    orvant::velmora::scenes::LevelsConfiguration configuration;
    orvant::velmora::scenes::LoadLevelsConfiguration(
        orvant::velmora::scenes::DefaultLevelsConfigurationFile(), configuration);
    // Set after the default configuration is loaded, so the command line decides; without the
    // switch this is nullopt.
    configuration.imitated_available_memory = program.imitated_available_memory;
    if (!parsed.options.config_file.empty()) {
      orvant::velmora::ApplicationConfigurationResult read =
          orvant::velmora::ReadApplicationConfiguration(parsed.options.config_file);
      if (!read.configuration) {
        std::fprintf(stderr, "velmora: %s\n", read.error.c_str());
        return host::kExitFailure;
      }
      // Copied before the next statement moves the configuration away, since the source's content
      // is unspecified after that.
      configuration.app_content_dir = read.configuration->app_content_dir;
      // Shared and const: copies of the levels configuration, such as the lambda's below, refer to
      // one read-only object.
      configuration.application = std::make_shared<const orvant::velmora::ApplicationConfiguration>(
          std::move(*read.configuration));
    }
    if (!program.bundle_file.empty()) {
      // Headless there is no one to read a dialog: a bundle that cannot be opened ends
      // the run with its message; in the window the message shows over the level.
      std::string problem;
      velmora::engine::bundle::BundleLoadResult loaded =
          velmora::engine::bundle::BundleLoader::LoadFile(program.bundle_file);
      // problem stays empty only when the file loads and CheckSkaterBundle accepts it; that
      // emptiness decides below between opening the bundle and reporting.
      if (loaded.file == nullptr) {
        problem = loaded.error.empty() ? "the file cannot be read" : loaded.error;
      } else {
        problem = orvant::velmora::CheckSkaterBundle(*loaded.file);
      }
      if (!problem.empty()) {
        const std::string message = program.bundle_file + " is not a skater bundle: " + problem;
        if (parsed.options.headless) {
          std::fprintf(stderr, "velmora: %s\n", message.c_str());
          return host::kExitFailure;
        }
        std::fprintf(stderr, "velmora: %s\n", message.c_str());
        configuration.opening_error = message;
      } else {
        configuration.opening_bundle = std::move(loaded.file);
        // stem() drops the folder and the last extension: models/Man-Lutz-3.glb gives Man-Lutz-3.
        configuration.opening_bundle_name =
            std::filesystem::path(program.bundle_file).stem().string();
      }
    }
    // Captures a copy, because configuration ends with this block while the callable is run later.
    level = [configuration](host::Host& h, std::string* error) {
      return orvant::velmora::scenes::BuildVelmora(h, configuration, error);
    };
  }
  return host::RunOnChosenHost(parsed.options, level);
}
