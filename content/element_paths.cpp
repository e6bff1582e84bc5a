/*
 * Builds the names and paths of an element's archive, bundle and picture strip from its identity.
 * ModelBaseName makes the plain name, BundleName applies the generation's rule and the suffix, and
 * ElementPaths joins the results to its two folders. The work is pure text building that neither
 * reads nor changes the disk, so a returned path does not mean that the file exists. An element
 * without a name travels through the layers as nullopt, and callers have to test for it before
 * using a path.
 */
#include "content/element_paths.h"

#include <utility>

#include "core/element_names.h"

namespace orvant::velmora {

namespace fs = std::filesystem;

namespace {

// The avatar types content is published for; Auto plays as Dummy and has no content.
bool HasContentName(AvatarType avatar_type) {
  return avatar_type != AvatarType::Auto && !ElementNames::AvatarTypeName(avatar_type).empty();
}

}  // namespace

// Only a whole name of "." or ".." is refused; "a..b" passes, because without a separator it
// cannot leave the folder. Spaces are allowed, as the element names contain them.
bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would count as below
    // 0x20; the cast makes them 0x80 or more, so accented names pass.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::optional<std::string> ModelBaseName(AvatarType avatar_type, FigureSkatingAction action,
                                         FigureSkatingFeature feature, FigureSkatingOption option) {
  const std::string_view action_text = ElementNames::ActionText(action);
  const std::string_view feature_text = ElementNames::FeatureText(feature);
  // Without a text two elements would share one name; such elements have no content.
  if (!HasContentName(avatar_type) || action_text.empty() || feature_text.empty()) {
    return std::nullopt;
  }
  std::string name(ElementNames::AvatarTypeName(avatar_type));
  name += ' ';
  name += action_text;
  name += ' ';
  name += feature_text;
  // Woman, AXEL, 2 Turns with Study becomes "Woman AXEL 2 Turns Study". An option with an empty
  // text still adds the space, so its name ends in one and differs from the plain element's.
  if (option != FigureSkatingOption::None) {
    name += ' ';
    name += ElementNames::OptionText(option);
  }
  return name;
}

std::optional<std::string> BundleName(const BundleNaming& naming, AvatarType avatar_type,
                                      FigureSkatingAction action, FigureSkatingFeature feature,
                                      FigureSkatingOption option) {
  std::optional<std::string> name;
  // An exact text comparison: any other generation, even "0.9", takes the per-element rule. In
  // this branch action, feature and option are ignored, so all elements of an avatar share one
  // bundle, and even an action without a text gets a name.
  if (naming.generation == "0.90") {
    if (HasContentName(avatar_type)) name.emplace(ElementNames::AvatarTypeName(avatar_type));
  } else {
    name = ModelBaseName(avatar_type, action, feature, option);
  }
  if (!name) return std::nullopt;
  if (!naming.prefab_suffix.empty()) {
    *name += ' ';
    *name += naming.prefab_suffix;
  }
  // Checked after the suffix has been added, because the suffix is free text: one containing "/"
  // would otherwise put the file in another folder.
  if (!IsSafeFileName(*name)) return std::nullopt;
  return name;
}

// Stores the folders and the naming as given; nothing is checked or created here, and an unusable
// suffix shows up later as nullopt from the name methods.
ElementPaths::ElementPaths(fs::path asset_bundles_folder, fs::path slider_textures_folder,
                           BundleNaming naming, std::string strip_extension)
    : asset_bundles_folder_(std::move(asset_bundles_folder)),
      slider_textures_folder_(std::move(slider_textures_folder)),
      naming_(std::move(naming)),
      strip_extension_(std::move(strip_extension)) {}

std::optional<std::string> ElementPaths::Bundle_name(AvatarType avatar_type,
                                                     FigureSkatingAction action,
                                                     FigureSkatingFeature feature,
                                                     FigureSkatingOption option) const {
  return BundleName(naming_, avatar_type, action, feature, option);
}

std::optional<std::string> ElementPaths::Archive_filename(AvatarType avatar_type,
                                                          FigureSkatingAction action,
                                                          FigureSkatingFeature feature,
                                                          FigureSkatingOption option) const {
  // The extension is added to a name that has already passed the check, so the archive and its
  // bundle differ only by ".zip".
  std::optional<std::string> name = Bundle_name(avatar_type, action, feature, option);
  if (name) *name += kArchiveExtension;
  return name;
}

std::optional<fs::path> ElementPaths::ArchivePath(AvatarType avatar_type,
                                                  FigureSkatingAction action,
                                                  FigureSkatingFeature feature,
                                                  FigureSkatingOption option) const {
  const std::optional<std::string> name = Archive_filename(avatar_type, action, feature, option);
  // Has to end here without a path: joining an empty name would yield the folder itself, and a
  // caller that deletes files would then be pointed at all of them.
  if (!name) return std::nullopt;
  return asset_bundles_folder_ / *name;
}

std::optional<fs::path> ElementPaths::BundlePath(AvatarType avatar_type, FigureSkatingAction action,
                                                 FigureSkatingFeature feature,
                                                 FigureSkatingOption option) const {
  const std::optional<std::string> name = Bundle_name(avatar_type, action, feature, option);
  if (!name) return std::nullopt;
  // The name contains no "/", so it cannot be an absolute path beginning with one, which this
  // operator would take in place of the folder.
  return asset_bundles_folder_ / *name;
}

std::optional<fs::path> ElementPaths::StripPath(AvatarType avatar_type, FigureSkatingAction action,
                                                FigureSkatingFeature feature,
                                                FigureSkatingOption option) const {
  // Named after the element, not the bundle: a generation whose bundles are
  // named after the avatar alone ("0.90") would otherwise give every element of
  // an avatar one strip file. Elsewhere the two names are the same.
  if (!Bundle_name(avatar_type, action, feature, option)) return std::nullopt;
  // In generation "0.90" the bundle may be just "Woman" while the strip is "Woman AXEL 2
  // Turns.jpg".
  std::optional<std::string> name = ModelBaseName(avatar_type, action, feature, option);
  // Needed besides the bundle test above: in "0.90" an element without an action text still has a
  // bundle name but no base name.
  if (!name) return std::nullopt;
  if (!naming_.prefab_suffix.empty()) {
    *name += ' ';
    *name += naming_.prefab_suffix;
  }
  // This name was put together separately from the bundle's, so it needs its own check.
  if (!IsSafeFileName(*name)) return std::nullopt;
  // Only the extension is lower case: the name keeps its case, file systems tell it apart.
  *name += '.';
  *name += strip_extension_;
  return slider_textures_folder_ / *name;
}

// This and the two overloads below pass on the entry's four identity values, so a catalogue entry
// and its separate values lead to the same path.
std::optional<fs::path> ElementPaths::ArchivePath(const ModelElement& element) const {
  return ArchivePath(element.Avatar_type, element.Action, element.Feature, element.Option);
}

std::optional<fs::path> ElementPaths::BundlePath(const ModelElement& element) const {
  return BundlePath(element.Avatar_type, element.Action, element.Feature, element.Option);
}

std::optional<fs::path> ElementPaths::StripPath(const ModelElement& element) const {
  return StripPath(element.Avatar_type, element.Action, element.Feature, element.Option);
}

}  // namespace orvant::velmora
