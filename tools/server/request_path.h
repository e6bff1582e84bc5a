#pragma once

// Turning the target of an HTTP request line into a path relative to the content root.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::server {

// The relative path ("AssetBundles/Linux/Woman AXEL 2 Turns.zip") named by a request target
// ("/AssetBundles/Linux/Woman%20AXEL%202%20Turns.zip?x=1"), or none when the target must be
// refused. The query is dropped before decoding, so an encoded "%3F" stays part of a name.
// Decoding comes first and every check runs on the decoded text, so "%2e%2e" is a "..".
// Refused: a target not starting with "/", a malformed escape, a NUL or other control byte,
// a backslash, and any "." or ".." segment. Empty segments ("//") are skipped, so the result
// never starts with "/". An empty result names the root itself.
std::optional<std::string> DecodeRequestPath(std::string_view target);

}  // namespace velmora::server
