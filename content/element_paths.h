#pragma once

// ElementPaths: the one place that names an element's files on the device, from the
// element's identity (avatar type, action, feature, option; the spin takes part in no
// name, so one archive serves both directions). Creation and deletion use the same
// builder, so they always agree.
//
//   <asset bundles folder>/<bundle name>.zip   the downloaded archive
//   <asset bundles folder>/<bundle name>       the bundle unpacked from it
//   <slider textures folder>/<strip name>.<strip extension>    the picture strip
//
// The strip name is the element's own name (ModelBaseName, then the suffix as for the
// bundle name): the bundle name wherever bundles are named per element, and one file per
// element in a generation whose bundles are named after the avatar alone.
//
// The bundle name: in generation "0.90" the avatar type's member name alone; otherwise
// "<avatar> <action text> <feature text>", then for an option other than None a space and
// the option text ("Study" for Study, empty for any other); then, when the generation has a
// prefab suffix, a space and the suffix. Examples: "Woman AXEL 2 Turns", "Woman AXEL 2
// Turns Study". The names match the content server's (docs/content-build.md).
//
// An element with no downloadable content has no name: an action or feature without a
// text (None, Idle, Walk; feature None), the avatar type Auto (it plays as Dummy) or one
// outside the enumeration, or a
// suffix that would make the name reach outside its folder ("/", "\", "..", control
// characters). Such elements get nullopt, never a path.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/enumerations.h"
#include "core/model_element.h"

namespace orvant::velmora {

// How a content generation names its bundles.
struct BundleNaming {
  std::string generation = "1.00";
  std::string prefab_suffix;
};

// The bundle name of the element, or nullopt (see above).
std::optional<std::string> BundleName(const BundleNaming& naming, AvatarType avatar_type,
                                      FigureSkatingAction action, FigureSkatingFeature feature,
                                      FigureSkatingOption option);
// The name without generation rules and suffix ("Woman AXEL 2 Turns"), the model's base name.
std::optional<std::string> ModelBaseName(AvatarType avatar_type, FigureSkatingAction action,
                                         FigureSkatingFeature feature, FigureSkatingOption option);

// True when `name` can stand as one file name inside a folder: not empty, not "." or "..",
// no "/", "\", NUL or other control character.
bool IsSafeFileName(std::string_view name);

inline constexpr std::string_view kArchiveExtension = ".zip";

class ElementPaths {
 public:
  // `asset_bundles_folder` and `slider_textures_folder` are the device folders (absolute);
  // `strip_extension` the picture strips' extension without the dot ("jpg").
  ElementPaths(std::filesystem::path asset_bundles_folder,
               std::filesystem::path slider_textures_folder, BundleNaming naming,
               std::string strip_extension = "jpg");

  std::optional<std::string> Bundle_name(AvatarType avatar_type, FigureSkatingAction action,
                                         FigureSkatingFeature feature,
                                         FigureSkatingOption option) const;
  // "<bundle name>.zip", the archive's file name on the device and on the server.
  std::optional<std::string> Archive_filename(AvatarType avatar_type, FigureSkatingAction action,
                                              FigureSkatingFeature feature,
                                              FigureSkatingOption option) const;

  std::optional<std::filesystem::path> ArchivePath(AvatarType avatar_type,
                                                   FigureSkatingAction action,
                                                   FigureSkatingFeature feature,
                                                   FigureSkatingOption option) const;
  std::optional<std::filesystem::path> BundlePath(AvatarType avatar_type,
                                                  FigureSkatingAction action,
                                                  FigureSkatingFeature feature,
                                                  FigureSkatingOption option) const;
  std::optional<std::filesystem::path> StripPath(AvatarType avatar_type, FigureSkatingAction action,
                                                 FigureSkatingFeature feature,
                                                 FigureSkatingOption option) const;

  // The same for a catalogue entry's identity.
  std::optional<std::filesystem::path> ArchivePath(const ModelElement& element) const;
  std::optional<std::filesystem::path> BundlePath(const ModelElement& element) const;
  std::optional<std::filesystem::path> StripPath(const ModelElement& element) const;

  const std::filesystem::path& Asset_bundles_folder() const { return asset_bundles_folder_; }
  const std::filesystem::path& Slider_textures_folder() const { return slider_textures_folder_; }
  const BundleNaming& Naming() const { return naming_; }

 private:
  std::filesystem::path asset_bundles_folder_;
  std::filesystem::path slider_textures_folder_;
  BundleNaming naming_;
  std::string strip_extension_;
};

}  // namespace orvant::velmora
