/*
 * Reads and writes the archive catalogue as JSON, builds bundle, archive and server names from an
 * element's identity and a generation, and works out which device archives need a new download.
 * Catalogue text becomes AssetBundleFileInfo entries held by the collector.
 * PlanAssetBundlesToUpdate matches them by file name with what ListDeviceArchives found, and
 * MakeDownloadingData turns a match into a download entry with its names built afresh. The
 * collector's list is the only state changed here; the other functions work from their arguments
 * and the generation's fields.
 */
#include "content/bundle_catalogue.h"

#include <nlohmann/json.hpp>
#include <span>
#include <system_error>

#include "content/file_downloader.h"
#include "engine/platform/atomic_file.h"

namespace orvant::velmora {

namespace platform = ::velmora::engine::platform;
using Json = nlohmann::json;

namespace {

// The type test comes before get, which would throw for a text. A number written with a fraction,
// such as 1.0, is not stored as an integer and gives the fallback too.
template <class T>
T IntegerMember(const Json& object, const char* name, T fallback) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return fallback;
  return it->get<T>();
}

// A missing member and one of another type both read as empty text, so callers cannot tell them
// from a member that is present but empty.
std::string TextMember(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace

void AssetBundlesInfoCollector::SerializeAssetBundlesToJson(
    const std::filesystem::path& json_file_path) const {
  Json list = Json::array();
  for (const AssetBundleFileInfo& info : Asset_bundle_files_list) {
    Json entry = Json::object();
    entry["Filename"] = info.Filename;
    entry["Time"] = info.Time;
    entry["Length"] = info.Length;
    // Enumerations are stored by number, so renumbering an enumerator changes the meaning of
    // catalogues already written.
    entry["Avatar_type"] = static_cast<int32_t>(info.Avatar_type);
    entry["Action"] = static_cast<int32_t>(info.Action);
    entry["Feature"] = static_cast<int32_t>(info.Feature);
    entry["Option"] = static_cast<int32_t>(info.Option);
    entry["Spin"] = static_cast<int32_t>(info.Spin);
    // Left out rather than written empty. TextMember reads the missing member back as empty text,
    // so a round trip keeps the entry the same.
    if (!info.Sha256.empty()) entry["Sha256"] = info.Sha256;
    list.push_back(std::move(entry));
  }
  Json root = Json::object();
  // The list sits under a named member because the reader accepts only an object at the root, not
  // a bare array.
  root["Asset_bundle_files_list"] = std::move(list);
  const std::string text = root.dump(2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  (void)platform::WriteFileAtomically(json_file_path, std::span<const uint8_t>(bytes, text.size()),
                                      0644);
}

bool AssetBundlesInfoCollector::DeserializeAssetBundlesFromJson(
    const std::filesystem::path& json_file_path) {
  const auto bytes = platform::ReadWholeFile(json_file_path);
  if (!bytes) return false;
  return DeserializeAssetBundlesFromText(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool AssetBundlesInfoCollector::DeserializeAssetBundlesFromText(std::string_view json_text) {
  // With exceptions off, a syntax error yields a discarded value. That is not an object either, so
  // the next test covers bad syntax as well as a root of the wrong type.
  const Json root = Json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return false;
  std::vector<AssetBundleFileInfo> parsed;
  const auto list = root.find("Asset_bundle_files_list");
  // An object without this array still counts as a catalogue: the text {} empties the held list
  // and returns true.
  if (list != root.end() && list->is_array()) {
    parsed.reserve(list->size());
    for (const Json& entry : *list) {
      // A malformed entry costs only itself; the entries after it still load.
      if (!entry.is_object()) continue;
      AssetBundleFileInfo info;
      info.Filename = TextMember(entry, "Filename");
      info.Time = TextMember(entry, "Time");
      info.Length = IntegerMember<int64_t>(entry, "Length", 0);
      info.Avatar_type = static_cast<AvatarType>(IntegerMember<int32_t>(entry, "Avatar_type", 0));
      info.Action = static_cast<FigureSkatingAction>(IntegerMember<int32_t>(entry, "Action", 0));
      // The fallback is -1 here, not 0 as for the other enumerations, so an absent feature stays
      // distinct from a stored 0.
      info.Feature =
          static_cast<FigureSkatingFeature>(IntegerMember<int32_t>(entry, "Feature", -1));
      info.Option = static_cast<FigureSkatingOption>(IntegerMember<int32_t>(entry, "Option", 0));
      info.Spin = static_cast<FigureSkatingSpin>(IntegerMember<int32_t>(entry, "Spin", 0));
      info.Sha256 = TextMember(entry, "Sha256");
      parsed.push_back(std::move(info));
    }
  }
  Asset_bundle_files_list = std::move(parsed);
  return true;
}

std::string AssetBundlesGeneration::GetModelBaseName(AvatarType avatar_type,
                                                     FigureSkatingAction action,
                                                     FigureSkatingFeature feature,
                                                     FigureSkatingOption option) {
  return ModelBaseName(avatar_type, action, feature, option).value_or(std::string());
}

std::string AssetBundlesGeneration::GetAssetBundleName(AvatarType avatar_type,
                                                       FigureSkatingAction action,
                                                       FigureSkatingFeature feature,
                                                       FigureSkatingOption option) const {
  // The absence of a name becomes empty text. The archive file name and the update plan both rely
  // on that to recognise an element without an archive.
  return BundleName(Naming(), avatar_type, action, feature, option).value_or(std::string());
}

std::string AssetBundlesGeneration::GetAssetBundleZipFilename(AvatarType avatar_type,
                                                              FigureSkatingAction action,
                                                              FigureSkatingFeature feature,
                                                              FigureSkatingOption option) const {
  std::string name = GetAssetBundleName(avatar_type, action, feature, option);
  // Without this test an element without content would be named by the extension alone, which
  // would pass the plan's check for an empty name.
  if (!name.empty()) name += kArchiveExtension;
  return name;
}

std::string AssetBundlesGeneration::GetAssetBundlesRemoteFolder(
    std::string_view platform_folder) const {
  // The parts are joined as they are, without encoding, and an empty part keeps its slash.
  // AssetBundleRemotePath is the form meant for addresses.
  return asset_bundles_folder + "/" + std::string(platform_folder) + "/" + generation_remote_folder;
}

bool AssetBundlesGeneration::HasModelsThatShouldBeDownloadedAsAssetBundles(
    AvatarType avatar_type) const {
  // The generation is compared as text, not as a number, so "0.9" does not count as "0.90".
  return !(avatar_type == AvatarType::Dummy && generation == "0.90");
}

std::string AssetBundlesGeneration::MakeGenerationSuffix() const {
  // The space is part of the result, so a caller can append it to a name without testing for a
  // suffix first.
  return generation_suffix.empty() ? std::string() : " " + generation_suffix;
}

std::string AssetBundleRemotePath(const AssetBundlesGeneration& generation,
                                  std::string_view platform_folder, std::string_view file_name) {
  std::string path;
  for (const std::string_view part :
       {std::string_view(generation.asset_bundles_folder), platform_folder,
        std::string_view(generation.generation_remote_folder), file_name}) {
    // A skipped part brings no slash: "AssetBundles", "Linux", an empty generation folder and
    // "A.zip" give "AssetBundles/Linux/A.zip".
    if (part.empty()) continue;
    if (!path.empty()) path += '/';
    path += PercentEncodePathSegment(part);
  }
  return path;
}

std::string AssetBundleRemoteUrl(std::string_view base_url,
                                 const AssetBundlesGeneration& generation,
                                 std::string_view platform_folder, std::string_view file_name) {
  return JoinRemoteUrl(base_url, AssetBundleRemotePath(generation, platform_folder, file_name));
}

std::vector<DeviceArchiveFile> ListDeviceArchives(const std::filesystem::path& folder) {
  std::vector<DeviceArchiveFile> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened sets ec instead of throwing.
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return files;
  for (const auto& entry : it) {
    std::error_code entry_ec;
    // A directory named like an archive is passed over, and so is an entry whose type cannot be
    // read.
    if (!entry.is_regular_file(entry_ec)) continue;
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".zip")) continue;
    const auto size = entry.file_size(entry_ec);
    // A file whose size cannot be read is listed with size 0, so it differs from any catalogue
    // entry with a nonzero Length and can still be planned for an update.
    files.push_back({name, entry_ec ? 0 : static_cast<int64_t>(size)});
  }
  return files;
}

AssetBundleDownloadingData MakeDownloadingData(const AssetBundleFileInfo& info,
                                               const AssetBundlesGeneration& generation) {
  AssetBundleDownloadingData data;
  data.Avatar_type = info.Avatar_type;
  data.Action = info.Action;
  data.Feature = info.Feature;
  data.Option = info.Option;
  data.Spin = info.Spin;
  data.Asset_name =
      generation.GetAssetBundleName(info.Avatar_type, info.Action, info.Feature, info.Option);
  data.Filename = generation.GetAssetBundleZipFilename(info.Avatar_type, info.Action, info.Feature,
                                                       info.Option);
  data.File_size_in_bytes = info.Length;
  // The product is made in double and narrowed last, because a float holds every whole byte count
  // exactly only up to 16,777,216. A Length of 25,000,000 gives about 25.
  data.File_size_in_megabytes = static_cast<float>(static_cast<double>(info.Length) * 0.000001);
  data.Sha256 = info.Sha256;
  return data;
}

// The outer loop runs over the device's files, not the catalogue, so the plan only refreshes
// archives already present and never adds an element the device does not have. The result keeps
// the order of the device list.
std::vector<AssetBundleDownloadingData> PlanAssetBundlesToUpdate(
    const std::vector<AssetBundleFileInfo>& catalogue, const AssetBundlesGeneration& generation,
    const std::vector<DeviceArchiveFile>& device_archives) {
  std::vector<AssetBundleDownloadingData> plan;
  if (catalogue.empty()) return plan;
  for (const DeviceArchiveFile& file : device_archives) {
    const AssetBundleFileInfo* match = nullptr;
    for (const AssetBundleFileInfo& info : catalogue) {
      // The first entry with this name decides, even when a later duplicate has the file's size.
      if (info.Filename == file.name) {
        match = &info;
        break;
      }
    }
    // A file the catalogue does not list is left alone. With a Length of 1000, a file of 900 bytes
    // goes on to the identity check and one of 1000 is skipped.
    if (match == nullptr || match->Length == file.size) continue;
    AssetBundleDownloadingData data = MakeDownloadingData(*match, generation);
    // An entry whose identity names another file (or none) is not trusted with this one.
    if (data.Filename.empty() || data.Filename != file.name) continue;
    plan.push_back(std::move(data));
  }
  return plan;
}

}  // namespace orvant::velmora
