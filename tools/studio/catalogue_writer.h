#pragma once

// The bundle catalogue `AssetBundlesList_<platform>.json`: an object whose one member
// `Asset_bundle_files_list` is an array of entries with the members Filename, Time, Length,
// Avatar_type, Action, Feature, Option, Spin in that order, enumerations as their integer
// values, and then Sha256 (hex digest of the archive), which clients that do not know it
// ignore. Indented with two spaces; the same entries give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/studio/element.h"

namespace velmora::studio {

struct CatalogueEntry {
  std::string filename;  // archive file name: bundle name + ".zip"
  std::string time;      // last write time of the archive, informative only
  uint64_t length = 0;   // archive size in bytes
  ElementId element;
  std::string sha256;  // 64 lower-case hex digits of the archive
};

std::string FormatCatalogueJson(const std::vector<CatalogueEntry>& entries);

}  // namespace velmora::studio
