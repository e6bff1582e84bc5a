/*
 * Turns a key=value text file into an ApplicationConfiguration or an error message.
 * ReadApplicationConfiguration loads the file through ReadPrivateFile,
 * ParseApplicationConfiguration cuts it into lines, and ApplyLine handles one key at a time, with
 * ParseState carrying what earlier lines gave. Credentials and password files named in it are
 * loaded through the same ReadPrivateFile checks. The first refused line ends the parse, and
 * missing keys are looked for only after the last line.
 */
#include "content/application_configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "engine/platform/open_url.h"
#include "services/security_manager.h"

namespace orvant::velmora {

namespace fs = std::filesystem;

namespace {

// Larger files are not configuration files; reading stops there.
constexpr std::size_t kLargestPrivateFile = 1 << 20;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Wipes a string holding a secret when it goes out of scope.
class WipedString {
 public:
  explicit WipedString(std::string text) : text_(std::move(text)) {}
  ~WipedString() { SecurityManager::ClearString(text_); }
  // Copying is barred so that the secret does not spread into a second buffer.
  WipedString(const WipedString&) = delete;
  WipedString& operator=(const WipedString&) = delete;
  std::string_view View() const { return text_; }

 private:
  std::string text_;
};

// "http://…" or "https://…" with a host, no blanks or control characters and no user
// name in it; trailing slashes dropped. Empty with `error` set when refused.
std::string CheckedUrl(std::string_view value, std::string& error) {
  std::string_view rest;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (value.size() > scheme.size() && value.substr(0, scheme.size()) == scheme) {
      rest = value.substr(scheme.size());
    }
  }
  if (rest.empty()) {
    error = "is not an http:// or https:// address";
    return {};
  }
  for (const char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the <= 0x20 test; the
    // cast lets them through.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
      error = "holds a blank or a control character";
      return {};
    }
  }
  const std::string_view authority = rest.substr(0, rest.find('/'));
  if (authority.empty()) {
    error = "names no host";
    return {};
  }
  if (authority.find('@') != std::string_view::npos) {
    error = "holds a user name; give it in a content_location_credentials_file instead";
    return {};
  }
  std::string url(value);
  while (url.back() == '/') url.pop_back();
  return url;
}

// The first line of `text` without its line break.
std::string_view FirstLine(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// What must be remembered from line to line. The has_ flags catch a repeated key, and those for
// the password and the content folder also show at the end whether a required key was given.
struct ParseState {
  ApplicationConfiguration configuration;
  bool has_password = false;
  bool has_app_content = false;
  bool has_server_url = false;
  bool has_store_link = false;
  // The location the next credentials line belongs to, and whether it has some already.
  bool last_location_has_credentials = false;
};

// Reads "login:password" from the credentials file `path` into the location.
bool ReadCredentials(const fs::path& path, ProtectedRemoteLocationData& location,
                     std::string& error) {
  std::optional<std::string> contents = ReadPrivateFile(path, "the credentials file", error);
  if (!contents) return false;
  const WipedString text(std::move(*contents));
  std::string_view rest = text.View();
  while (!rest.empty()) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    // Steps over the line and its break. A last line "ab" without a break would ask for 3
    // characters, and min holds that to the 2 there are.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t colon = line.find(':');
    // The first colon splits the line, so a password may hold more of them: "u:a:b" gives login
    // "u" and password "a:b".
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == line.size()) {
      error = "the credentials file " + path.string() +
              " does not hold a line user:password (with neither empty)";
      return false;
    }
    location.Login = ProtectedText::Protect(line.substr(0, colon));
    location.Password = ProtectedText::Protect(line.substr(colon + 1));
    if (!location.Login.Is_encrypted() || !location.Password.Is_encrypted()) {
      error = "the credentials file " + path.string() + " is not UTF-8 text";
      return false;
    }
    // The first line that is neither empty nor a comment decides; later lines are not read.
    return true;
  }
  error = "the credentials file " + path.string() + " holds no user:password line";
  return false;
}

// Applies one key=value line; false with `error` set when it is refused.
bool ApplyLine(ParseState& state, std::string_view key, std::string_view value,
               std::string& error) {
  ApplicationConfiguration& configuration = state.configuration;
  // Counts on error being empty on entry, which holds because the parse loop makes a new string
  // for each line.
  const auto once = [&](bool& seen) {
    if (seen) error = Quoted(key) + " is given twice";
    seen = true;
    return error.empty();
  };
  // The path is stored even when it is refused; the parser then returns a result without this
  // configuration.
  const auto absolute = [&](fs::path& path) {
    path = fs::path(std::string(value));
    if (value.empty() || !path.is_absolute()) {
      error = Quoted(key) + " must be an absolute path";
      return false;
    }
    return true;
  };

  if (key == "content_server_url" || key == "content_location") {
    // Only content_server_url is limited to one. content_location may repeat, and both keys append
    // to the same list, so locations keep the order of their lines.
    if (key == "content_server_url" && !once(state.has_server_url)) return false;
    std::string reason;
    std::string url = CheckedUrl(value, reason);
    if (url.empty()) {
      error = "the address of " + Quoted(key) + " " + reason;
      return false;
    }
    ProtectedRemoteLocationData location;
    location.URL = ProtectedText::Protect(url);
    SecurityManager::ClearString(url);
    configuration.remote_content_locations.push_back(std::move(location));
    // Without this reset, a location added after one with credentials could not be given its own
    // file.
    state.last_location_has_credentials = false;
    return true;
  }
  if (key == "content_location_credentials_file") {
    // Credentials go to the location added last, and back() on an empty list would be undefined
    // behaviour.
    if (configuration.remote_content_locations.empty()) {
      error = Quoted(key) + " must follow the content_location line it belongs to";
      return false;
    }
    if (state.last_location_has_credentials) {
      error = "the location above has a credentials file already";
      return false;
    }
    fs::path path;
    if (!absolute(path)) return false;
    if (!ReadCredentials(path, configuration.remote_content_locations.back(), error)) {
      return false;
    }
    state.last_location_has_credentials = true;
    return true;
  }
  if (key == "archive_password_file") {
    // A repeated key stops at once(), so absolute() does not replace the path or the error already
    // set.
    if (!once(state.has_password) || !absolute(configuration.archive_password_file)) {
      return false;
    }
    std::optional<std::string> contents =
        ReadPrivateFile(configuration.archive_password_file, "the archive password file", error);
    if (!contents) return false;
    const WipedString text(std::move(*contents));
    // This is a view into text, which therefore has to live until Protect has run. Blanks in the
    // line count as part of the password.
    const std::string_view password = FirstLine(text.View());
    if (password.empty()) {
      error = "the archive password file " + configuration.archive_password_file.string() +
              " holds no password on its first line";
      return false;
    }
    configuration.asset_bundle_password = ProtectedText::Protect(password);
    if (!configuration.asset_bundle_password.Is_encrypted()) {
      error = "the archive password file " + configuration.archive_password_file.string() +
              " is not UTF-8 text";
      return false;
    }
    return true;
  }
  if (key == "app_content_dir") {
    if (!once(state.has_app_content) || !absolute(configuration.app_content_dir)) return false;
    std::error_code status_error;
    // This overload reports through the error code instead of throwing, so a path that cannot be
    // examined is refused like one that is no folder.
    if (!fs::is_directory(configuration.app_content_dir, status_error)) {
      error = "the application's content folder " + configuration.app_content_dir.string() +
              " is not a folder";
      return false;
    }
    return true;
  }
  if (key == "store_link") {
    if (!once(state.has_store_link)) return false;
    if (value.empty()) return true;  // no store page: the offer says so
    // Handed to the user's opener as it stands: only a web address is accepted.
    const bool web = value.substr(0, 7) == "http://" || value.substr(0, 8) == "https://";
    if (!web || !::velmora::engine::platform::IsOpenableUrl(value)) {
      error =
          "the address of " + Quoted(key) + " is not an http:// or https:// address without blanks";
      return false;
    }
    configuration.store_link = std::string(value);
    return true;
  }
  // A misspelt key ends up here and stops the parse instead of being skipped silently.
  error = "unknown key " + Quoted(key);
  return false;
}

}  // namespace

std::optional<std::string> ReadPrivateFile(const fs::path& path, std::string_view what,
                                           std::string& error) {
  const std::string name = std::string(what) + " " + path.string();
  // Non-blocking, so that a FIFO put in its place cannot hold the program; only a regular
  // file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = name + " cannot be read: " + std::generic_category().message(errno);
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  // The checks use the open descriptor, not the path, so they describe the very file that is read
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = name + " is not a regular file";
    return std::nullopt;
  }
  // Any group or other bit refuses the file: mode 0600 passes, 0640 does not.
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    error =
        name + " is accessible to other users; make it private (chmod 600 " + path.string() + ")";
    return std::nullopt;
  }
  if (static_cast<std::size_t>(status.st_size) > kLargestPrivateFile) {
    error = name + " is too large";
    return std::nullopt;
  }
  // Sized once from the file's length, so the buffer does not move (leaving copies) while
  // it is filled.
  std::string contents(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t filled = 0;
  // One read may return fewer bytes than asked for, so the loop continues at filled; a call
  // interrupted by a signal is repeated.
  while (filled < contents.size()) {
    const ssize_t got = ::read(fd, contents.data() + filled, contents.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SecurityManager::ClearString(contents);
      error = name + " cannot be read: " + std::generic_category().message(errno);
      return std::nullopt;
    }
    if (got == 0) break;  // shrank while read
    filled += static_cast<std::size_t>(got);
  }
  // Cuts off the zero bytes left at the end when the file shrank during reading.
  contents.resize(filled);
  return contents;
}

ApplicationConfigurationResult ParseApplicationConfiguration(std::string_view text,
                                                             std::string_view file_name) {
  ParseState state;
  std::size_t line_number = 0;
  std::string_view rest = text;
  const auto refuse = [&](const std::string& why) {
    ApplicationConfigurationResult result;
    result.error = std::string(file_name) + ": " + why;
    return result;
  };
  while (!rest.empty()) {
    // Counted before empty lines and comments are skipped, so the number in a message matches the
    // file.
    ++line_number;
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::string at = "line " + std::to_string(line_number) + ": ";
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      return refuse(at + "not a key=value line");
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    // The key has at least one character here, so back() is valid. Only blanks next to the = are
    // refused; blanks at the end of a value stay part of it.
    if (key.back() == ' ' || key.back() == '\t' ||
        (!value.empty() && (value.front() == ' ' || value.front() == '\t'))) {
      return refuse(at + "no blanks around \"=\" (key=value)");
    }
    std::string error;
    if (!ApplyLine(state, key, value, error)) return refuse(at + error);
  }
  // store_link and credentials files are optional, so their absence is not reported.
  if (state.configuration.remote_content_locations.empty()) {
    return refuse("no content server: give content_server_url or content_location");
  }
  if (!state.has_password) return refuse("archive_password_file is missing");
  if (!state.has_app_content) return refuse("app_content_dir is missing");
  ApplicationConfigurationResult result;
  result.configuration = std::move(state.configuration);
  return result;
}

ApplicationConfigurationResult ReadApplicationConfiguration(const fs::path& path) {
  ApplicationConfigurationResult result;
  if (path.empty()) {
    result.error = "no configuration file given";
    return result;
  }
  // The reason for a failed read goes straight into result.error, so returning result hands it on.
  std::optional<std::string> text = ReadPrivateFile(path, "the configuration file", result.error);
  if (!text) return result;
  // The addresses are kept protected from here on.
  const WipedString contents(std::move(*text));
  return ParseApplicationConfiguration(contents.View(), path.string());
}

}  // namespace orvant::velmora
