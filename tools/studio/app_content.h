#pragma once

// The bundles the application carries in its own content folder rather than
// downloads: for every default avatar its reference model ("Man-Standard.glb",
// the quality standards) and its idle avatar ("Man-Idle.glb", the avatar screen's
// loop).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/skater_configuration.h"

namespace velmora::studio {

struct AppContentBundle {
  AvatarType avatar = AvatarType::Dummy;
  BundleKind kind = BundleKind::Standard;  // Standard or Avatar

  friend bool operator==(const AppContentBundle&, const AppContentBundle&) = default;
};

// Dummy, Man and Woman, each its reference model then its idle avatar.
std::vector<AppContentBundle> AllAppContentBundles();

// "Man-Standard" / "Man-Idle": the element key of the bundle's model.
std::string AppContentKey(const AppContentBundle& bundle);
// The key and ".glb".
std::string AppContentFilename(const AppContentBundle& bundle);
// AppContentKey's form, case-insensitively; nothing for anything else.
std::optional<AppContentBundle> ParseAppContentKey(std::string_view key);

// The .glb bytes; the avatar must be the bundle's, built with meshes.
std::vector<uint8_t> WriteAppContentGlb(const Avatar& avatar, BundleKind kind);

}  // namespace velmora::studio
