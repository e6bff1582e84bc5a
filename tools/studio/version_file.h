#pragma once

// The version file of the content server, `AppVersion_<platform>.txt`: its whole body is the
// latest application version ("0.1.0"), which clients compare with their own part by part
// (content/application_versions_manager.h). No line break follows, since a client reads the
// whole text.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::studio {

// True for one or more groups of decimal digits separated by single dots ("1", "0.90",
// "0.1.0").
bool IsVersionText(std::string_view text);

// The file's bytes; nullopt when `version` is not a version text.
std::optional<std::string> FormatVersionFile(std::string_view version);

}  // namespace velmora::studio
