/*
 * Builds the requested elements' encrypted archives and the application's own bundles, then
 * publishes them with a catalogue and version file for each platform. Worker threads take jobs
 * from a shared counter and fill one slot each, while the calling thread also builds and is the
 * only one to write files, in job order. Input is checked and folders and avatars are prepared
 * before any thread starts. Catalogues and version files follow once all archives are out, so a
 * failed archive leaves them unwritten. The archive password is read separately, from a file or an
 * environment value.
 */
#include "tools/studio/content_build.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <thread>

#include "core/target_platform_feature.h"
#include "engine/core/check.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"
#include "tools/studio/app_content.h"
#include "tools/studio/archive_writer.h"
#include "tools/studio/avatar.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "tools/studio/study_bundle.h"
#include "tools/studio/study_sequence.h"
#include "tools/studio/version_file.h"

namespace velmora::studio {

namespace fs = std::filesystem;
namespace platform = ::velmora::engine::platform;

const std::vector<ContentPlatform>& ContentPlatforms() {
  // Filled on the first call and constant afterwards, so callers may keep the reference.
  static const std::vector<ContentPlatform> platforms = [] {
    // The application's own table: one row a folder, in the table's order.
    std::vector<ContentPlatform> rows;
    for (const orvant::velmora::TargetPlatformFeature& feature :
         orvant::velmora::DefaultTargetPlatformFeatures()) {
      // Several features can share a runtime folder; the first one supplies the file names, and
      // later ones are dropped so that no folder is published twice.
      const bool known = std::any_of(rows.begin(), rows.end(), [&](const ContentPlatform& row) {
        return row.runtime_folder == feature.Runtime_folder;
      });
      if (!known) {
        rows.push_back({feature.Runtime_folder, feature.Version_filename,
                        feature.Asset_bundles_json_filename});
      }
    }
    return rows;
  }();
  return platforms;
}

std::string BundleName(const ElementId& element, const ContentGeneration& generation) {
  std::string name(AvatarName(element.avatar));
  // In this generation the name holds just the avatar and the optional suffix, without action,
  // feature or option.
  if (generation.generation != "0.90") {
    name += ' ';
    name += ActionText(element.action);
    name += ' ';
    name += FeatureText(element.feature);
    if (element.option != FigureSkatingOption::None) {
      name += ' ';
      if (element.option == FigureSkatingOption::Study) name += "Study";
    }
  }
  if (!generation.prefab_suffix.empty()) name += ' ' + generation.prefab_suffix;
  return name;
}

fs::path RemoteFolder(const ContentPlatform& platform, const ContentGeneration& generation) {
  fs::path folder = fs::path(generation.asset_bundles_folder) / platform.runtime_folder;
  // Appending an empty path would add a trailing separator, so the step is skipped.
  if (!generation.generation_remote_folder.empty()) folder /= generation.generation_remote_folder;
  return folder;
}

std::vector<ElementId> AllContentElements() {
  std::vector<ElementId> elements;
  for (AvatarType avatar : DefaultAvatars()) {
    const std::vector<ElementId> catalogue = DefaultCatalogue(avatar);
    elements.insert(elements.end(), catalogue.begin(), catalogue.end());
  }
  for (FigureSkatingAction action : StudyActions()) elements.push_back(StudyElement(action));
  return elements;
}

std::optional<ElementId> ParseContentKey(std::string_view key) {
  // Jump keys are tried first; a key that parses as one is not tried as a study.
  if (const auto element = ParseElementKey(key)) return element;
  return ParseStudyKey(key);
}

namespace {

// One job of the build: an element's archive, or (past the elements) one of the
// application's own bundles.
struct BuiltArchive {
  std::string bundle_name;
  std::optional<std::vector<uint8_t>> bytes;
};

platform::FileWriteResult Publish(const fs::path& target, std::span<const uint8_t> bytes) {
  return platform::WriteFileAtomically(target, bytes, 0644);
}

std::span<const uint8_t> AsBytes(const std::string& text) {
  // This is a view, so the string has to outlive every use of the bytes.
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

ContentBuildResult Failure(std::string error) {
  ContentBuildResult result;
  result.error = std::move(error);
  return result;
}

bool IsStudy(const ElementId& element) { return element.option == FigureSkatingOption::Study; }

}  // namespace

ContentBuildResult BuildContent(const ContentBuildOptions& options) {
  VELMORA_CHECK_OR_RETURN(!options.password.empty(), Failure("no archive password"));
  for (const ElementId& element : options.elements) {
    // Only studies are checked here. The whole element is compared, not just its action, so a
    // study with other fields altered is refused too.
    const bool known = !IsStudy(element) ||
                       std::any_of(StudyActions().begin(), StudyActions().end(),
                                   [&](auto action) { return StudyElement(action) == element; });
    VELMORA_CHECK_OR_RETURN(known, Failure("no study sequence for " + ElementKey(element)));
  }
  const std::optional<std::string> version_file = FormatVersionFile(options.app_version);
  if (!version_file) return Failure("not a version number: \"" + options.app_version + "\"");

  std::error_code ec;
  for (const ContentPlatform& row : ContentPlatforms()) {
    fs::create_directories(options.out / RemoteFolder(row, options.generation), ec);
    if (ec) {
      return Failure("cannot create folder " +
                     (options.out / RemoteFolder(row, options.generation)).string() + ": " +
                     ec.message());
    }
  }

  // An empty folder option switches the application's own bundles off altogether, including their
  // avatars.
  const std::vector<AppContentBundle> companions =
      options.app_content.empty() ? std::vector<AppContentBundle>{} : AllAppContentBundles();
  if (!companions.empty()) {
    fs::create_directories(options.app_content, ec);
    if (ec)
      return Failure("cannot create folder " + options.app_content.string() + ": " + ec.message());
  }

  // Avatars are built once, with meshes, and only read afterwards.
  std::map<AvatarType, Avatar> avatars;
  const auto need_avatar = [&](AvatarType type) {
    // The lookup comes first because emplace's argument would be evaluated even when the key
    // exists, building the avatar again for nothing.
    if (!avatars.contains(type)) avatars.emplace(type, BuildAvatar(type));
  };
  for (const ElementId& element : options.elements) need_avatar(element.avatar);
  for (const AppContentBundle& companion : companions) need_avatar(companion.avatar);

  const size_t element_count = options.elements.size();
  const size_t count = element_count + companions.size();
  // Sized up front and never resized, so threads can write to different slots without a lock.
  std::vector<BuiltArchive> built(count);
  std::vector<std::atomic<bool>> done(count);
  std::atomic<size_t> next{0};
  const auto build_one = [&](size_t i) {
    if (i < element_count) {
      const ElementId& element = options.elements[i];
      const Avatar& avatar = avatars.at(element.avatar);
      built[i].bundle_name = BundleName(element, options.generation);
      const std::vector<uint8_t> glb =
          IsStudy(element) ? WriteStudyGlb(avatar, BuildStudySequence(avatar, element.action))
                           : WriteJumpGlb(avatar, SynthesizeJump(avatar, element));
      // An empty model leaves the bytes unset, and the publishing step reports that as a failure
      // instead of the worker doing so.
      if (!glb.empty()) built[i].bytes = WriteAesZip(built[i].bundle_name, glb, options.password);
    } else {
      const AppContentBundle& companion = companions[i - element_count];
      built[i].bundle_name = AppContentFilename(companion);
      built[i].bytes = WriteAppContentGlb(avatars.at(companion.avatar), companion.kind);
    }
    // Must stay the last step: the release store pairs with the acquire load in publish_ready,
    // which makes the name and bytes visible to the calling thread.
    done[i].store(true, std::memory_order_release);
  };
  const auto worker = [&] {
    // Each index is handed out once. The counter runs past count as the threads finish, and those
    // values are discarded.
    for (size_t i = next++; i < count; i = next++) build_one(i);
  };
  // At least one thread and no more than there are jobs: 8 threads for 3 jobs gives 3, a request
  // for 0 gives 1. The calling thread counts as one, so the loop below starts at 1.
  const unsigned thread_count = static_cast<unsigned>(
      std::min<size_t>(std::max(1u, options.threads), std::max<size_t>(count, 1)));
  std::vector<std::jthread> threads;
  for (unsigned t = 1; t < thread_count; ++t) threads.emplace_back(worker);

  // The calling thread works too and publishes archives in element order as they finish.
  ContentBuildResult result;
  result.ok = true;
  // A constant moment instead of the clock, so file times do not depend on when the build ran.
  const auto archive_time =
      std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(
          std::chrono::sys_days{std::chrono::year{2020} / 1 / 1}));
  size_t published = 0;
  // Runs on the calling thread only, so the result and the progress callbacks need no lock. It
  // stops at the first unfinished job: with jobs 0 and 2 done but not 1, just job 0 goes out and
  // job 2 waits.
  const auto publish_ready = [&] {
    while (published < count && done[published].load(std::memory_order_acquire)) {
      BuiltArchive& archive = built[published];
      const size_t index = published++;
      // After a failure the remaining jobs are still stepped over but not written, so the first
      // error is the one reported.
      if (!result.ok) continue;
      if (index >= element_count) {
        const fs::path target = options.app_content / archive.bundle_name;
        if (const auto written = Publish(target, *archive.bytes); !written) {
          result.ok = false;
          result.error = "cannot write " + target.string() + ": " + written.error;
          continue;
        }
        result.app_content_files.push_back(archive.bundle_name);
        if (options.companion_progress)
          options.companion_progress(archive.bundle_name, archive.bytes->size());
        archive.bytes.reset();
        continue;
      }
      const ElementId& element = options.elements[index];
      if (!archive.bytes) {
        result.ok = false;
        result.error = "cannot compress or encrypt " + archive.bundle_name;
        continue;
      }
      const std::string filename = archive.bundle_name + ".zip";
      for (const ContentPlatform& row : ContentPlatforms()) {
        const fs::path target = options.out / RemoteFolder(row, options.generation) / filename;
        if (const auto written = Publish(target, *archive.bytes); !written) {
          result.ok = false;
          result.error = "cannot write " + target.string() + ": " + written.error;
          // Leaves only the platform loop; the check after it then keeps a partly published
          // archive out of the catalogue.
          break;
        }
        // The catalogue's Time names this moment, so it must hold.
        fs::last_write_time(target, archive_time, ec);
        if (ec) {
          result.ok = false;
          result.error = "cannot set the time of " + target.string() + ": " + ec.message();
          break;
        }
      }
      if (!result.ok) continue;
      result.catalogue.push_back({filename, std::string(kArchiveTimeText), archive.bytes->size(),
                                  element, platform::Sha256Hex(*archive.bytes)});
      result.largest_archive = std::max<uint64_t>(result.largest_archive, archive.bytes->size());
      if (options.progress) options.progress(element, archive.bundle_name, archive.bytes->size());
      // Frees the archive once every platform has it, so memory holds mainly those still waiting
      // for their turn.
      archive.bytes.reset();
    }
  };
  for (size_t i = next++; i < count; i = next++) {
    build_one(i);
    publish_ready();
  }
  // The calling thread can run out of jobs while others are still building. After the join every
  // done flag is set, so one more call publishes all that is left.
  for (std::jthread& thread : threads) thread.join();
  publish_ready();
  // Archives already written stay on disk after a failure, but no catalogue or version file is
  // written for this build.
  if (!result.ok) return result;

  const std::string catalogue = FormatCatalogueJson(result.catalogue);
  // All platforms get the same catalogue text under their own file names. It goes into the
  // platform's folder before the version file, which sits directly in the output root.
  for (const ContentPlatform& row : ContentPlatforms()) {
    const fs::path folder = options.out / RemoteFolder(row, options.generation);
    const fs::path catalogue_path = folder / (row.catalogue_filename + ".json");
    if (const auto written = Publish(catalogue_path, AsBytes(catalogue)); !written) {
      return Failure("cannot write " + catalogue_path.string() + ": " + written.error);
    }
    const fs::path version_path = options.out / (row.version_filename + ".txt");
    if (const auto written = Publish(version_path, AsBytes(*version_file)); !written) {
      return Failure("cannot write " + version_path.string() + ": " + written.error);
    }
  }
  return result;
}

ArchivePassword ReadArchivePassword(const char* password_file, const char* environment_value,
                                    const fs::path& source_tree) {
  ArchivePassword result;
  // A given file takes precedence, and if it fails the environment value is not used as a
  // fallback.
  if (password_file != nullptr) {
    std::error_code ec;
    // Resolves links and dot-dot parts, so the comparison below works on real locations and not on
    // how the path was typed.
    const fs::path file = fs::weakly_canonical(password_file, ec);
    const fs::path source = fs::weakly_canonical(source_tree, ec);
    // Compares whole path components. With a source tree of /work/app, the file /work/app/key is
    // inside it but /work/app-keys/key is not, though a plain text prefix would match both.
    const auto mismatch = std::mismatch(source.begin(), source.end(), file.begin(), file.end());
    if (!source.empty() && mismatch.first == source.end()) {
      result.error = "the archive password must not be kept in the source tree";
      return result;
    }
    std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(password_file);
    if (!bytes) {
      result.error = std::string("cannot read the password file \"") + password_file + "\"";
      return result;
    }
    result.password.assign(bytes->begin(), bytes->end());
    platform::SecureWipe(*bytes);
    // Only the first line is the password, so an editor's final newline does no harm: "abc\n"
    // gives "abc".
    const size_t line_end = result.password.find_first_of("\r\n");
    if (line_end != std::string::npos) {
      // Wiped before the resize, because shortening a string can leave the old characters in its
      // buffer.
      platform::SecureWipe(result.password.data() + line_end, result.password.size() - line_end);
      result.password.resize(line_end);
    }
    // Also reached when the file begins with a line break, since nothing is left after the cut.
    if (result.password.empty()) result.error = "the password file is empty";
    return result;
  }
  // A variable set to nothing counts as not set, as BuildContent refuses an empty password.
  if (environment_value == nullptr || *environment_value == '\0') {
    result.error = "no archive password: give --password-file FILE or set VELMORA_ARCHIVE_PASSWORD";
    return result;
  }
  // Taken whole, without the cut at a line break that a file gets.
  result.password = environment_value;
  return result;
}

}  // namespace velmora::studio
