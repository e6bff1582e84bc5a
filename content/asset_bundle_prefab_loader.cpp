/*
 * Turns an element's password-protected archive on the device into a model template held in
 * memory. The element's identity gives the bundle name for each generation, the names give the
 * archive path and the entry to look for, and the entry's bytes are decrypted, parsed as a bundle
 * and searched for the template. LoadNow does this within one call, while
 * LoadPrefabFromAssetBundle starts a task that spreads it over frames, shows dialogs on failures
 * before the bundle is parsed, and can be cancelled. Both store the result in `held`, where Prefab
 * finds it, and both first drop what was held for that element.
 */
#include "content/asset_bundle_prefab_loader.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "content/element_paths.h"
#include "content/files_manager.h"
#include "core/element_names.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/extras_value.h"
#include "engine/bundle/template.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/platform/crypto.h"
#include "engine/platform/zip_archive.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_progress.h"

namespace orvant::velmora {

namespace fs = std::filesystem;
namespace bundle = ::velmora::engine::bundle;
namespace platform = ::velmora::engine::platform;

using modules::generic::CanvasDialog;
using modules::generic::DialogState;
using modules::generic::LocalizedDialogTexts;

namespace {

// Loading dialogs stand above the fade, the progress and the other canvases.
constexpr int kLoadingDialogSortingOrder = 100;

// The bundle name of an element in a generation, from its identity alone;
// empty for an element without downloadable content.
std::string MakeBundleName(const ModelElement& element, const BundleGenerationNaming& naming) {
  // The free BundleName yields no value for an element without downloadable content; that becomes
  // an empty string, which callers test for.
  return BundleName(BundleNaming{naming.generation, naming.prefab_suffix}, element.Avatar_type,
                    element.Action, element.Feature, element.Option)
      .value_or(std::string());
}

// Does the template's skater configuration name this element?
bool NamesElement(const bundle::Template& source, const ModelElement& element) {
  // Only the root node's extras are consulted; a template without nodes or extras names no
  // element.
  if (source.nodes.empty() || !source.nodes.front().extras) return false;
  const bundle::ExtrasValue* skater =
      source.nodes.front().extras->FindPath("velmora/figure_skater");
  if (skater == nullptr || !skater->Is_object()) return false;
  // A missing or non-numeric member reads as -1 and not as 0, which could be mistaken for an
  // enumerator.
  const auto value = [skater](std::string_view key) {
    const bundle::ExtrasValue* member = skater->Find(key);
    return member != nullptr && member->Is_number() ? static_cast<int64_t>(member->number) : -1;
  };
  return value("avatar_type") == static_cast<int64_t>(element.Avatar_type) &&
         value("action") == static_cast<int64_t>(element.Action) &&
         value("feature") == static_cast<int64_t>(element.Feature) &&
         value("option") == static_cast<int64_t>(element.Option);
}

// Does the template's study sequence (docs/study-format.md) name this element?
// Its element is written with the enumerations' member names.
bool NamesStudyElement(const bundle::Template& source, const ModelElement& element) {
  if (source.nodes.empty() || !source.nodes.front().extras) return false;
  const bundle::ExtrasValue* named = source.nodes.front().extras->FindPath("velmora_study/element");
  if (named == nullptr || !named->Is_object()) return false;
  // A missing member reads as empty text, which equals none of the names in the tables below.
  const auto text = [named](std::string_view key) -> std::string_view {
    const bundle::ExtrasValue* member = named->Find(key);
    return member != nullptr ? std::string_view(member->AsString()) : std::string_view();
  };
  static constexpr std::pair<FigureSkatingAction, std::string_view> kActions[] = {
      {FigureSkatingAction::Axel, "Axel"},       {FigureSkatingAction::Flip, "Flip"},
      {FigureSkatingAction::Loop, "Loop"},       {FigureSkatingAction::Lutz, "Lutz"},
      {FigureSkatingAction::Salchow, "Salchow"}, {FigureSkatingAction::ToeLoop, "ToeLoop"}};
  static constexpr std::pair<FigureSkatingFeature, std::string_view> kFeatures[] = {
      {FigureSkatingFeature::Jump_1_Turn, "Jump_1_Turn"},
      {FigureSkatingFeature::Jump_2_Turns, "Jump_2_Turns"},
      {FigureSkatingFeature::Jump_3_Turns, "Jump_3_Turns"},
      {FigureSkatingFeature::Jump_4_Turns, "Jump_4_Turns"}};
  // The first row with the element's value decides, and a value without a row never matches. An
  // action outside the six jumps is therefore refused whatever the text says.
  const auto matches = [](const auto& table, auto value, std::string_view name) {
    for (const auto& [member, member_name] : table)
      if (member == value) return member_name == name;
    return false;
  };
  return element.Option == FigureSkatingOption::Study && text("option") == "Study" &&
         text("avatar") == ElementNames::AvatarTypeName(element.Avatar_type) &&
         matches(kActions, element.Action, text("action")) &&
         matches(kFeatures, element.Feature, text("feature"));
}

// For the kit "dialog_x" the text ids are "dialog_x.message" and "dialog_x.first"; the other
// captions keep their defaults.
LocalizedDialogTexts DialogKit(std::string_view kit) {
  LocalizedDialogTexts texts;
  texts.Message.id = std::string(kit) + ".message";
  texts.Button_caption_first.id = std::string(kit) + ".first";
  return texts;
}

// The error_code overload keeps a failed removal from throwing. A file that does not exist is no
// error, so callers need not test for it first.
void DeleteQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

std::string_view ElementArchiveErrorText(ElementArchiveError error) {
  switch (error) {
    case ElementArchiveError::None:
      return "";
    case ElementArchiveError::Missing:
      return "archive missing";
    case ElementArchiveError::Not_an_archive:
      return "not a readable archive";
    case ElementArchiveError::Wrong_password:
      return "wrong archive password";
    case ElementArchiveError::Unsafe_entry:
      return "unsafe archive entry";
    case ElementArchiveError::No_expected_entry:
      return "archive without the element's bundle";
    case ElementArchiveError::Too_large:
      return "bundle too large";
    case ElementArchiveError::Corrupt_entry:
      return "corrupt bundle entry";
  }
  // Reached only by a value that has no case above.
  return "unknown archive error";
}

bool IsPlainEntryName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 3 is passed explicitly so that the zero byte belongs to the set; a view made from
  // the pointer alone would end before it.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  // Two dots are refused anywhere in the name, so "a..b" fails as well as "../a".
  if (name.find("..") != std::string_view::npos) return false;
  // Refuses a drive prefix such as "c:name", which has no separator for the earlier test to catch.
  if (name.size() >= 2 && name[1] == ':') return false;
  return true;
}

// Reads one entry of the archive into memory and writes nothing to disk. Each failure returns with
// `error` set and `bytes` unfilled. The checks go from cheap to costly: the file, its directory of
// entries, the wanted name and the declared size are settled before anything is decrypted.
UnpackedElementBundle UnpackElementArchive(const fs::path& archive_path,
                                           std::span<const std::string> expected_names,
                                           std::string_view password, uint64_t max_bytes) {
  UnpackedElementBundle result;
  std::error_code ec;
  if (!fs::is_regular_file(archive_path, ec)) {
    result.error = ElementArchiveError::Missing;
    return result;
  }
  platform::ZipStatus status;
  std::unique_ptr<platform::ZipReader> reader = platform::ZipReader::Open(archive_path, &status);
  if (!reader) {
    result.error = ElementArchiveError::Not_an_archive;
    return result;
  }
  // One refused name or symbolic link rejects the whole archive, even when the wanted entry itself
  // is fine.
  for (const platform::ZipEntry& entry : reader->Entries()) {
    if (entry.is_symlink || !platform::IsSafeZipEntryName(entry.name)) {
      result.error = ElementArchiveError::Unsafe_entry;
      return result;
    }
  }
  const platform::ZipEntry* found = nullptr;
  // The outer loop runs over the expected names, so their order decides and not the archive's.
  // With {"b", "a"} expected and an archive listing "a" before "b", "b" is taken and name_index is
  // 0.
  for (std::size_t i = 0; i < expected_names.size() && found == nullptr; ++i) {
    if (!IsPlainEntryName(expected_names[i])) continue;
    for (const platform::ZipEntry& entry : reader->Entries()) {
      if (!entry.is_directory && entry.name == expected_names[i]) {
        found = &entry;
        result.name_index = i;
        break;
      }
    }
  }
  if (found == nullptr) {
    result.error = ElementArchiveError::No_expected_entry;
    return result;
  }
  // Judged on the declared size before inflating; an entry of exactly max_bytes passes.
  if (found->size == 0 || found->size > max_bytes) {
    result.error = ElementArchiveError::Too_large;
    return result;
  }
  const uint64_t declared = found->size;
  const std::string name = found->name;
  // The declared size caps what is inflated: an entry that lies about its size stops there.
  std::optional<std::vector<uint8_t>> bytes = reader->ReadEntry(name, password, &status, declared);
  // Both password errors become one result; any other read error counts as a corrupt entry.
  if (!bytes) {
    switch (status.error) {
      case platform::ZipError::Wrong_password:
      case platform::ZipError::Password_required:
        result.error = ElementArchiveError::Wrong_password;
        break;
      default:
        result.error = ElementArchiveError::Corrupt_entry;
        break;
    }
    return result;
  }
  // The cap only stops an entry that is too long; this test catches one that ends short of its
  // declared size. The decrypted bytes are wiped before they are given up.
  if (bytes->size() != declared) {
    platform::SecureWipe(*bytes);
    result.error = ElementArchiveError::Corrupt_entry;
    return result;
  }
  result.bytes = std::move(*bytes);
  return result;
}

// --- names ---

AssetBundlePrefabLoader::ElementKey AssetBundlePrefabLoader::KeyOf(const ModelElement& element) {
  // Elements with the same four values share one slot in `held`.
  return {element.Avatar_type, element.Action, element.Feature, element.Option};
}

// An index past the last generation gives an empty name, the same answer as for an element without
// downloadable content.
std::string AssetBundlePrefabLoader::BundleName(const ModelElement& element,
                                                std::size_t generation_index) const {
  if (generation_index >= generations.size()) return {};
  return MakeBundleName(element, generations[generation_index]);
}

// An empty name stays empty, so that the extension alone never passes for a file name.
std::string AssetBundlePrefabLoader::ArchiveFilename(const ModelElement& element) const {
  const std::string name = BundleName(element);
  return name.empty() ? name : name + std::string(kArchiveExtension);
}

// Built anew on each call, so a change to data_folder or generations takes effect at the next
// lookup. The first generation is the current one and decides folder and naming; without
// generations, the folder "AssetBundles" and default naming stand in.
ElementPaths AssetBundlePrefabLoader::Paths() const {
  const std::string folder =
      generations.empty() ? std::string("AssetBundles") : generations.front().asset_bundles_folder;
  const BundleGenerationNaming current =
      generations.empty() ? BundleGenerationNaming{} : generations.front();
  return ElementPaths(data_folder / folder, {},
                      BundleNaming{current.generation, current.prefab_suffix});
}

// An element without an archive name gives an empty path, which the file tests below treat as a
// file that does not exist.
fs::path AssetBundlePrefabLoader::ArchivePath(const ModelElement& element) const {
  return Paths().ArchivePath(element).value_or(fs::path());
}

fs::path AssetBundlePrefabLoader::UnpackedPath(const ModelElement& element) const {
  return Paths().BundlePath(element).value_or(fs::path());
}

bool AssetBundlePrefabLoader::ArchiveExistsOnDevice(const ModelElement& element) const {
  std::error_code ec;
  return fs::is_regular_file(ArchivePath(element), ec);
}

// Names come in generation order, each once, so a position here can differ from the generation's
// index: if the first two generations share a name, the third one's is at position 1. An element
// without content yields one empty name, which UnpackElementArchive skips.
std::vector<std::string> AssetBundlePrefabLoader::ExpectedNames(const ModelElement& element) const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < generations.size(); ++i) {
    std::string name = BundleName(element, i);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// --- space ---

std::optional<uint64_t> AssetBundlePrefabLoader::FreeBytes() const {
  // When set, this function replaces the question to the file system entirely.
  if (free_space_bytes) return free_space_bytes();
  // The nearest existing folder on the way to the data folder.
  std::error_code ec;
  fs::path probe = data_folder.empty() ? fs::current_path(ec) : data_folder;
  // fs::space fails on a path that does not exist, and the data folder may not have been created
  // yet. With /a/b/c missing and /a present, the loop stops at /a. The comparison with the parent
  // ends it at a root, whose parent is itself.
  while (!probe.empty() && !fs::exists(probe, ec)) {
    const fs::path parent = probe.parent_path();
    if (parent == probe) break;
    probe = parent;
  }
  const fs::space_info info = fs::space(probe, ec);
  if (ec) return std::nullopt;
  // `available` counts what an unprivileged process may use, which can be less than the free
  // total.
  return static_cast<uint64_t>(info.available);
}

bool AssetBundlePrefabLoader::HasSpaceFor(uint64_t bytes) const {
  const std::optional<uint64_t> free = FreeBytes();
  if (!free) return true;  // the system cannot tell: the unpacking finds out
  // The free space is passed in whole megabytes of 1,000,000 bytes, rounded down: 2,999,999 free
  // bytes count as 2.
  return FilesManager::StorageSuffices(static_cast<int64_t>(bytes),
                                       static_cast<int64_t>(*free / 1'000'000u));
}

// --- loading ---

PrefabLoadingResult AssetBundlePrefabLoader::Unpack(const ModelElement& element,
                                                    UnpackedElementBundle& unpacked) {
  // Loaded as a return value means here only that the bytes are in `unpacked`; LoadUnpacked still
  // has to parse them. On failure `unpacked.error` holds the precise cause, while the return value
  // tells just a missing archive from a failed extraction.
  const fs::path archive = ArchivePath(element);
  const std::vector<std::string> names = ExpectedNames(element);
  PlainText password = asset_bundle_password ? asset_bundle_password() : PlainText();
  if (password.Empty()) {
    // A fault of the configuration, not of the archive, which is kept.
    engine::Log(engine::Severity::Error,
                "No archive password to unpack " + archive.filename().string());
    unpacked.error = ElementArchiveError::Wrong_password;
    return PrefabLoadingResult::Extracting_failed;
  }
  // The entry may be no larger than the bundle loader accepts, nor than the free space when that
  // is known. With 50,000,000 bytes free and a higher loader limit, the cap is 50,000,000.
  const uint64_t cap =
      std::min<uint64_t>(bundle::BundleLoader::kMaxFileBytes,
                         FreeBytes().value_or(bundle::BundleLoader::kMaxFileBytes));
  unpacked = UnpackElementArchive(archive, names, password.View(), cap);
  // Wiped at once, ahead of the returns below, so no outcome leaves the password in this object.
  password.Wipe();
  if (unpacked.Ok()) return PrefabLoadingResult::Loaded;
  // Returns before the deletions: with no archive there is nothing to discard.
  if (unpacked.error == ElementArchiveError::Missing) return PrefabLoadingResult::Archive_missing;
  engine::Log(engine::Severity::Warning, "Cannot unpack " + archive.filename().string() + ": " +
                                             std::string(ElementArchiveErrorText(unpacked.error)));
  // A refused archive is of no use: the next choice downloads it again.
  DeleteQuietly(archive);
  DeleteQuietly(UnpackedPath(element));
  return PrefabLoadingResult::Extracting_failed;
}

PrefabLoadingResult AssetBundlePrefabLoader::LoadUnpacked(const ModelElement& element,
                                                          UnpackedElementBundle unpacked,
                                                          bool unload_after) {
  // The decrypted bytes are wiped straight after parsing and before the result is tested, so a
  // bundle that fails to load is cleared as well.
  bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(unpacked.bytes);
  platform::SecureWipe(unpacked.bytes);
  if (!loaded.Ok()) {
    engine::Log(engine::Severity::Warning,
                "Cannot load the bundle of " + BundleName(element) + ": " + loaded.error);
    return PrefabLoadingResult::Bundle_not_loaded;
  }
  std::shared_ptr<bundle::BundleFile> file(std::move(loaded.file));
  const bundle::Template* found = nullptr;
  // A bundle may carry the template name of another generation than the current one, so each
  // generation's name is tried in order, the current one first.
  for (std::size_t i = 0; i < generations.size() && found == nullptr; ++i) {
    found = file->LoadTemplate(BundleName(element, i));
  }
  // The studio names a bundle's one template after its root node; its skater
  // configuration then says which element it is.
  if (found == nullptr && file->Template_count() == 1 &&
      (NamesElement(*file->Default_template(), element) ||
       NamesStudyElement(*file->Default_template(), element))) {
    found = file->Default_template();
  }
  if (found == nullptr) {
    engine::Log(engine::Severity::Warning,
                "No model template in the bundle of " + BundleName(element));
    return PrefabLoadingResult::No_template;
  }
  // The slot is created only once a template is found; the failures above leave `held` untouched.
  HeldPrefab& slot = held[KeyOf(element)];
  // The aliasing constructor makes a pointer to the template that shares ownership of the whole
  // file, because the template lives inside it. Dropping the slot's `bundle` therefore does not
  // invalidate the prefab; the file goes when its last owner does.
  slot.prefab = std::shared_ptr<const bundle::Template>(file, found);
  slot.bundle = unload_after ? nullptr : std::move(file);
  return PrefabLoadingResult::Loaded;
}

// The same steps as LoadingTask without frames, dialogs or progress. It neither reads nor sets
// prefab_is_loading and last_result; the outcome is the return value alone.
PrefabLoadingResult AssetBundlePrefabLoader::LoadNow(
    const ModelElement& element, bool unload_asset_bundle_after_prefab_loading) {
  ForgetPrefab(element);
  DeleteQuietly(UnpackedPath(element));
  std::error_code ec;
  // A missing archive counts as zero bytes here; its absence is reported by Unpack.
  const uint64_t archive_size = fs::is_regular_file(ArchivePath(element), ec)
                                    ? static_cast<uint64_t>(fs::file_size(ArchivePath(element), ec))
                                    : 0;
  // The needed space is estimated from the archive's size and rounded up: a ratio of 2.5 and 1,001
  // bytes ask for 2,503.
  if (!HasSpaceFor(static_cast<uint64_t>(
          std::ceil(decompressed_asset_bundle_size_ratio * static_cast<double>(archive_size))))) {
    return PrefabLoadingResult::Insufficient_space;
  }
  UnpackedElementBundle unpacked;
  const PrefabLoadingResult unpacking = Unpack(element, unpacked);
  if (unpacking != PrefabLoadingResult::Loaded) return unpacking;
  return LoadUnpacked(element, std::move(unpacked), unload_asset_bundle_after_prefab_loading);
}

// One load runs at a time, whatever the element; a second request is refused with false. True
// means only that the task was started: the outcome is in last_result once prefab_is_loading is
// false again. The flag is set before StartTask because the task clears it when it ends.
bool AssetBundlePrefabLoader::LoadPrefabFromAssetBundle(
    const ModelElement& element, bool unload_asset_bundle_after_prefab_loading) {
  if (prefab_is_loading) return false;
  prefab_is_loading = true;
  last_result = PrefabLoadingResult::None;
  StartTask(LoadingTask(element, unload_asset_bundle_after_prefab_loading));
  return true;
}

// `element` is taken by value because the coroutine outlives the call that starts it, and a
// reference could dangle after the first co_await. Clearing prefab_is_loading from outside is the
// cancel signal, which is acted on only in step 5. Each way out leaves the flag false.
engine::Task AssetBundlePrefabLoader::LoadingTask(ModelElement element, bool unload_after) {
  // 1. Whatever was loaded before goes; a stale unpacked file too.
  ForgetPrefab(element);
  DeleteQuietly(UnpackedPath(element));
  co_await engine::NextFrame();

  // 2. Room to unpack.
  std::error_code ec;
  const bool exists = fs::is_regular_file(ArchivePath(element), ec);
  const uint64_t archive_size =
      exists ? static_cast<uint64_t>(fs::file_size(ArchivePath(element), ec)) : 0;
  if (!HasSpaceFor(static_cast<uint64_t>(
          std::ceil(decompressed_asset_bundle_size_ratio * static_cast<double>(archive_size))))) {
    last_result = PrefabLoadingResult::Insufficient_space;
    // prefab_is_loading stays true until the dialog is answered, so no other load can start behind
    // it; the same holds for the two dialogs below.
    co_await ShowLoadingDialog("dialog_insufficient_space");
    prefab_is_loading = false;
    co_return;
  }
  // 3. The archive itself.
  if (!exists) {
    last_result = PrefabLoadingResult::Archive_missing;
    co_await ShowLoadingDialog("dialog_zip_file_not_exist");
    prefab_is_loading = false;
    co_return;
  }
  // 4. Its one expected entry, into memory.
  UnpackedElementBundle unpacked;
  const PrefabLoadingResult unpacking = Unpack(element, unpacked);
  if (unpacking != PrefabLoadingResult::Loaded) {
    last_result = unpacking;
    co_await ShowLoadingDialog("dialog_extracting_data_error");
    prefab_is_loading = false;
    co_return;
  }
  // 5. Circles while the bundle loads.
  CanvasProgress* progress = CanvasProgress::Instance(World());
  if (progress != nullptr) {
    progress->HideInfo();
    // The flag may have been cleared during the earlier wait, in which case the circles are not
    // shown.
    if (prefab_is_loading) progress->ShowCircles();
  }
  co_await engine::EndOfFrame();
  // Last point at which a cancel takes effect. The bytes are wiped here because they will not
  // reach LoadUnpacked, which otherwise does it, and the flag is already false.
  if (!prefab_is_loading) {
    platform::SecureWipe(unpacked.bytes);
    if (progress != nullptr) progress->Hide();
    last_result = PrefabLoadingResult::Canceled;
    co_return;
  }
  // 6–8. The bundle and its template.
  last_result = LoadUnpacked(element, std::move(unpacked), unload_after);
  DeleteQuietly(UnpackedPath(element));
  // last_result is set before this wait and the flag cleared after it, so code that watches the
  // flag finds the result in place.
  co_await engine::EndOfFrame();
  prefab_is_loading = false;
}

engine::Task AssetBundlePrefabLoader::ShowLoadingDialog(std::string kit) {
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  // Without a canvas the wait is skipped, and the caller goes on to end its load with the result
  // already set.
  if (dialog == nullptr) {
    engine::Log(engine::Severity::Warning, "No dialog canvas for " + kit);
    co_return;
  }
  // The closures capture the world and look the canvases up again when they run, because a canvas
  // may be destroyed while the dialog is open.
  engine::World* world = &World();
  // Set before the wait below, which would otherwise end at once on a state left by an earlier
  // dialog.
  dialog->Dialog_state(DialogState::Waiting);
  dialog->Show(
      DialogKit(kit),
      [world] {
        if (CanvasDialog* shown = CanvasDialog::Instance(*world)) {
          shown->Hide();
          shown->Dialog_state(DialogState::Canceled);
        }
        if (CanvasProgress* progress = CanvasProgress::Instance(*world)) progress->Hide();
      },
      {}, kLoadingDialogSortingOrder);
  // The wait ends when the state changes, but also when the canvas is gone or inactive; without
  // those two, a dialog closed by other means would hold the load forever.
  auto answered = engine::Until([world] {
    CanvasDialog* shown = CanvasDialog::Instance(*world);
    return shown == nullptr || shown->Dialog_state() != DialogState::Waiting || !shown->Is_active();
  });
  co_await std::move(answered);
}

// --- held templates ---

const bundle::Template* AssetBundlePrefabLoader::Prefab(const ModelElement& element) const {
  // Null when nothing is held for the element. The pointer is not an owner: the slot keeps the
  // template alive, so do not use it past ForgetPrefab or a new load of the same element.
  const auto found = held.find(KeyOf(element));
  return found == held.end() ? nullptr : found->second.prefab.get();
}

bool AssetBundlePrefabLoader::Holds_bundle(const ModelElement& element) const {
  const auto found = held.find(KeyOf(element));
  // False also for a held prefab whose bundle handle was dropped, either by unload_after or by
  // UnloadBundle.
  return found != held.end() && found->second.bundle != nullptr;
}

void AssetBundlePrefabLoader::UnloadBundle(const ModelElement& element) {
  const auto found = held.find(KeyOf(element));
  // Only the slot's own handle is released; the prefab stays usable through its shared ownership
  // of the file.
  if (found != held.end()) found->second.bundle.reset();
}

void AssetBundlePrefabLoader::ForgetPrefab(const ModelElement& element) {
  // Erasing a key that is not held does nothing, so the loads can call this unconditionally.
  held.erase(KeyOf(element));
}

}  // namespace orvant::velmora
