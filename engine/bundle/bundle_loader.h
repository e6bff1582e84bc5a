#pragma once

// BundleLoader: reads a bundle (a self-contained glTF 2.0 binary file) into a
// BundleFile of templates. Content from outside is never trusted: every accessor,
// buffer view, index and joint reference is checked against what the file really
// holds, and a bundle that names an external file (a buffer or image `uri` other
// than embedded data) is refused without opening anything.
//
// Failure texts (fixed, one of):
//   "cannot read file", "file too large", "not a glTF binary file",
//   "unsupported glTF version", "truncated file", "malformed glTF",
//   "external URI not allowed", "missing buffer data", "accessor out of range",
//   "bad accessor", "unsupported sparse accessor", "bad primitive",
//   "unsupported primitive mode", "index out of range", "bad node hierarchy",
//   "bad transform", "bad skin", "joint index out of range", "bad animation",
//   "unsupported interpolation", "bad collider".

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/bundle/bundle_file.h"

namespace velmora::engine::bundle {

struct BundleLoadResult {
  std::unique_ptr<BundleFile> file;  // null on failure
  std::string error;                 // empty on success
  bool Ok() const { return file != nullptr; }
};

class BundleLoader {
 public:
  // Bundles above this size are refused unread.
  static constexpr std::uintmax_t kMaxFileBytes = 512u * 1024u * 1024u;

  static BundleLoadResult LoadFile(const std::string& path);
  static BundleLoadResult LoadBytes(std::span<const std::uint8_t> bytes);
};

}  // namespace velmora::engine::bundle
