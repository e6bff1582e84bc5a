/*
 * Lists the bundles the application carries, names them and produces their bytes. All naming rests
 * on AppContentKey: the filename extends it and the parser compares against it, so a change to the
 * key form carries over to both.
 */
#include "tools/studio/app_content.h"

#include <algorithm>
#include <cctype>

#include "engine/core/check.h"
#include "tools/studio/idle_synthesis.h"
#include "tools/studio/jump_bundle.h"

namespace velmora::studio {

std::vector<AppContentBundle> AllAppContentBundles() {
  std::vector<AppContentBundle> bundles;
  for (AvatarType avatar : DefaultAvatars()) {
    bundles.push_back({avatar, BundleKind::Standard});
    bundles.push_back({avatar, BundleKind::Avatar});
  }
  return bundles;
}

std::string AppContentKey(const AppContentBundle& bundle) {
  return ElementKey(bundle.kind == BundleKind::Standard ? StandardElement(bundle.avatar)
                                                        : IdleElement(bundle.avatar));
}

std::string AppContentFilename(const AppContentBundle& bundle) {
  return AppContentKey(bundle) + ".glb";
}

// Compares with the key of each listed bundle instead of taking the text apart, so a bundle added
// to AllAppContentBundles is recognized without a change here.
std::optional<AppContentBundle> ParseAppContentKey(std::string_view key) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters, because tolower is undefined for negative values other
    // than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
  };
  for (const AppContentBundle& bundle : AllAppContentBundles()) {
    if (lower(AppContentKey(bundle)) == lower(key)) return bundle;
  }
  return std::nullopt;
}

std::vector<uint8_t> WriteAppContentGlb(const Avatar& avatar, BundleKind kind) {
  // Without this check any other kind would fall through to the idle writer below.
  VELMORA_CHECK(kind == BundleKind::Standard || kind == BundleKind::Avatar);
  if (kind == BundleKind::Standard) return WriteStandardGlb(avatar);
  return WriteIdleGlb(avatar, SynthesizeIdle(avatar));
}

}  // namespace velmora::studio
