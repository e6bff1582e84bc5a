#pragma once

// The application's configuration file (docs/configuration.md): plain key=value lines
// naming where the content comes from and where its secrets are. The file and every file
// it names for a secret must be private to the user: one that its group or other users
// may access is refused, as are relative paths. Secrets are read into protected texts and
// their clear copies wiped at once.
//
//   ApplicationConfigurationResult read = ReadApplicationConfiguration(path);
//   if (!read.configuration) { /* show read.error and stop */ }

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/protected_remote_location_data.h"
#include "services/protected_text.h"

namespace orvant::velmora {

struct ApplicationConfiguration {
  // The content server locations in the order they are tried, which is the order of their
  // lines (content_server_url and content_location). The version file comes from the
  // same list.
  std::vector<ProtectedRemoteLocationData> remote_content_locations;
  // The archive password: the first line of archive_password_file.
  ProtectedText asset_bundle_password;
  // Where the password came from, for messages (the path is no secret).
  std::filesystem::path archive_password_file;
  // The bundles the application carries itself (absolute, an existing folder).
  std::filesystem::path app_content_dir;
  // The web page the update offer opens on desktop Linux, where no store of the
  // platform table sells the application; empty: the offer opens nothing.
  std::string store_link;
};

struct ApplicationConfigurationResult {
  // Empty when the file was refused.
  std::optional<ApplicationConfiguration> configuration;
  // Why it was refused, one sentence for the user naming the file and, for a bad line, its
  // number; empty on success. Never holds a secret.
  std::string error;
};

// Reads and checks the configuration file `path` and the secret files it names.
ApplicationConfigurationResult ReadApplicationConfiguration(const std::filesystem::path& path);

// The checks of ReadApplicationConfiguration on `text`, the file's contents, with
// `file_name` used in messages. The secret files are still read (and their modes checked).
ApplicationConfigurationResult ParseApplicationConfiguration(std::string_view text,
                                                             std::string_view file_name);

// The contents of `path` when it is a regular file that neither its group nor other users
// may access; otherwise nullopt and `error` says why ("… is accessible to other users; make
// it private (chmod 600 …)"). `what` names the file in the message ("the configuration
// file"). The caller wipes the contents when they are secret.
std::optional<std::string> ReadPrivateFile(const std::filesystem::path& path, std::string_view what,
                                           std::string& error);

// The --config option's lines in the program's usage, laid out as the other options there.
inline constexpr std::string_view kConfigOptionHelp =
    "  --config FILE         read the content servers, the archive password file and the\n"
    "                        application's content folder from FILE (private: chmod 600;\n"
    "                        docs/configuration.md)\n";

}  // namespace orvant::velmora
