#pragma once

// AssetBundlePrefabLoader: loads the model template of an element out of its
// downloaded archive and keeps it for the element. The archive is a password
// protected ZIP of one entry, the element's bundle; the loader reads only that
// entry, straight into memory, and loads the bundle from there, so nothing is
// ever half written on the device and a stale unpacked file is only deleted.
//
// Names come from the element's identity (element_paths.h): the archive is the
// current generation's device folder / bundle name + ".zip"; the entry must be named
// exactly as the bundle of the current generation or, for content published
// earlier, of an older one (newest first). An entry name is taken only when it
// is one plain file name (no "/", "\", "..", NUL or drive prefix). The template
// is the one named like a generation's bundle (newest first), else the
// bundle's default template when its skater configuration names this element.
//
// The password comes from a callback at the moment of use, as a PlainText that
// the loader wipes as soon as the entry is read.
//
// A loaded bundle is kept for study entries (their model is destroyed with
// it) and released right after loading for plain ones; the template stays.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "content/element_paths.h"
#include "core/enumerations.h"
#include "core/model_element.h"
#include "engine/core/instance_component.h"
#include "engine/core/task.h"
#include "services/plain_text.h"

namespace velmora::engine::bundle {
class BundleFile;
struct Template;
}  // namespace velmora::engine::bundle

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// How one published generation of content names its bundles and where its
// archives live on the device.
struct BundleGenerationNaming {
  std::string generation = "1.00";
  std::string asset_bundles_folder = "AssetBundles";
  std::string prefab_suffix;
};

// Why an archive gave no bundle.
enum class ElementArchiveError {
  None,
  Missing,            // no archive file
  Not_an_archive,     // unreadable, not a ZIP, or corrupt
  Wrong_password,     // or no password to be had
  Unsafe_entry,       // an entry would leave the archive's folder, or is a link
  No_expected_entry,  // no entry named as the element's bundle
  Too_large,          // the entry declares more than the cap or the free space
  Corrupt_entry,      // the entry failed its checksum or its declared size
};

std::string_view ElementArchiveErrorText(ElementArchiveError error);

struct UnpackedElementBundle {
  ElementArchiveError error = ElementArchiveError::None;
  std::vector<uint8_t> bytes;  // the bundle; empty on failure
  std::size_t name_index = 0;  // which of the expected names the entry had
  bool Ok() const { return error == ElementArchiveError::None; }
};

// True for one plain file name: not empty, not "." or "..", no "/", "\", NUL,
// ".." or drive prefix ("C:").
bool IsPlainEntryName(std::string_view name);

// Reads the entry named as the first of `expected_names` the archive holds
// (each must be a plain entry name) into memory. Refuses the whole archive when
// any entry's name would leave its folder. `max_bytes` caps the entry's
// declared size; the bytes read must match it.
UnpackedElementBundle UnpackElementArchive(const std::filesystem::path& archive_path,
                                           std::span<const std::string> expected_names,
                                           std::string_view password, uint64_t max_bytes);

// What the last loading task ended with.
enum class PrefabLoadingResult {
  None,
  Loaded,
  Insufficient_space,  // not enough free space to unpack
  Archive_missing,
  Extracting_failed,  // the archive or its entry was refused; both files deleted
  Bundle_not_loaded,  // the entry is no bundle
  No_template,        // no template for any generation's name
  Canceled,
};

class AssetBundlePrefabLoader : public engine::InstanceComponent<AssetBundlePrefabLoader> {
 public:
  // The clear password for one use (ProtectedText::GetDecryptedString).
  using PasswordSource = std::function<PlainText()>;
  using FreeSpaceSource = std::function<std::optional<uint64_t>()>;

  // --- configured by the content delivery ---
  // The persistent data folder.
  std::filesystem::path data_folder;
  // The current generation first, then the older ones, newest first.
  std::vector<BundleGenerationNaming> generations{BundleGenerationNaming{}};
  // The archive password in plain text, asked for at each unpacking.
  PasswordSource asset_bundle_password;
  // Free bytes of the storage holding the data folder; the file system's
  // answer when unset.
  FreeSpaceSource free_space_bytes;
  double decompressed_asset_bundle_size_ratio = 1.05;

  // --- names from the element's identity ---
  // The bundle name in generation `generation_index`; empty when out of range.
  std::string BundleName(const ModelElement& element, std::size_t generation_index = 0) const;
  std::filesystem::path ArchivePath(const ModelElement& element) const;
  std::filesystem::path UnpackedPath(const ModelElement& element) const;
  std::string ArchiveFilename(const ModelElement& element) const;
  bool ArchiveExistsOnDevice(const ModelElement& element) const;

  // --- loading ---
  bool Prefab_is_loading() const { return prefab_is_loading; }
  PrefabLoadingResult Last_result() const { return last_result; }
  // Starts the loading task unless one is running; false when ignored.
  bool LoadPrefabFromAssetBundle(const ModelElement& element,
                                 bool unload_asset_bundle_after_prefab_loading);
  // Makes the running task stop at its next step.
  void CancelToLoadingPrefab() { prefab_is_loading = false; }
  // The whole load at once, without dialogs or waits (the task's steps 1–8):
  // what the benchmark and the task share.
  PrefabLoadingResult LoadNow(const ModelElement& element,
                              bool unload_asset_bundle_after_prefab_loading);

  // A running loading task ends with the component.
  void OnDisabled() override { prefab_is_loading = false; }

  // --- what is held per element ---
  const engine::bundle::Template* Prefab(const ModelElement& element) const;
  bool Holds_bundle(const ModelElement& element) const;
  // Releases the element's bundle; the template stays.
  void UnloadBundle(const ModelElement& element);
  // Releases the bundle and forgets the template.
  void ForgetPrefab(const ModelElement& element);

 private:
  using ElementKey =
      std::tuple<AvatarType, FigureSkatingAction, FigureSkatingFeature, FigureSkatingOption>;
  struct HeldPrefab {
    std::shared_ptr<engine::bundle::BundleFile> bundle;
    // Shares ownership of the bundle file the template lives in.
    std::shared_ptr<const engine::bundle::Template> prefab;
  };
  static ElementKey KeyOf(const ModelElement& element);
  ElementPaths Paths() const;

  engine::Task LoadingTask(ModelElement element, bool unload_after);
  bool HasSpaceFor(uint64_t bytes) const;
  std::optional<uint64_t> FreeBytes() const;
  std::vector<std::string> ExpectedNames(const ModelElement& element) const;
  PrefabLoadingResult Unpack(const ModelElement& element, UnpackedElementBundle& unpacked);
  PrefabLoadingResult LoadUnpacked(const ModelElement& element, UnpackedElementBundle unpacked,
                                   bool unload_after);
  // Shows the dialog kit named `kit` above everything with a button that
  // hides it and the progress overlay; waits until it is answered or hidden.
  engine::Task ShowLoadingDialog(std::string kit);

  bool prefab_is_loading = false;
  PrefabLoadingResult last_result = PrefabLoadingResult::None;
  std::map<ElementKey, HeldPrefab> held;
};

}  // namespace orvant::velmora
