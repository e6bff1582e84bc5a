/*
 * Builds and checks remote addresses, and runs one file transfer per client object on an HTTP
 * client that it borrows by reference. Credentials(), when used, must come before
 * DownloadFileAsync(), which hands the stored texts to the request and wires its callbacks to
 * `events_`. A nonzero `request_` marks a transfer that CancelAsync() can stop and that Dispose()
 * or the destructor must release. The address and the login texts are wiped as soon as the client
 * is done with them.
 */
#include "content/file_downloader.h"

#include <arpa/inet.h>

#include <utility>

#include "engine/platform/crypto.h"

namespace orvant::velmora {

namespace platform = ::velmora::engine::platform;

std::string PercentEncodePathSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and `byte >> 4` would index
    // outside kHex. Unsigned, it gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

// All slashes at the seam are dropped, so "a//" and "/b" give "a/b". An empty remote path leaves
// the base with one trailing slash.
std::string JoinRemoteUrl(std::string_view base_url, std::string_view remote_path) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  while (!remote_path.empty() && remote_path.front() == '/') remote_path.remove_prefix(1);
  std::string url;
  url.reserve(base_url.size() + 1 + remote_path.size());
  url.append(base_url);
  url.push_back('/');
  url.append(remote_path);
  return url;
}

bool IsLoopbackUrl(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return false;
  std::string_view rest = url.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // User information may itself hold ":" so it goes before the port is cut: "me:x@LOCALHOST:8080"
  // becomes "LOCALHOST:8080", then "localhost".
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
    rest = rest.substr(at + 1);
  if (rest.starts_with("[::1]")) return true;
  rest = rest.substr(0, rest.find(':'));
  std::string host(rest);
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (host == "localhost") return true;
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

VelmoraWebClient::VelmoraWebClient(std::string uri, WebClientSettings settings,
                                   platform::HttpClient& http)
    : http_(http), uri_(std::move(uri)), settings_(settings) {
  platform::SecureWipe(uri);  // moved from, but a short text stays in its own buffer
  http_.Max_connections(settings_.connections_limit);
}

VelmoraWebClient::~VelmoraWebClient() {
  if (request_ != 0) http_.Release(request_);
  platform::SecureWipe(uri_);
  platform::SecureWipe(login_);
  platform::SecureWipe(password_);
}

bool VelmoraWebClient::Is_loopback() const { return IsLoopbackUrl(uri_); }

void VelmoraWebClient::Credentials(std::string& login, std::string& password) {
  if (!login.empty() && !password.empty()) {
    login_ = login;
    password_ = password;
  }
  platform::SecureWipe(login);
  platform::SecureWipe(password);
}

void VelmoraWebClient::DownloadFileAsync(const std::filesystem::path& destination, Events events,
                                         const std::string& expected_sha256) {
  // `request_` stays set after a transfer completes, so a client serves one download; a later call
  // is ignored and its events are dropped.
  if (disposed_ || request_ != 0) return;
  events_ = std::move(events);
  platform::HttpRequestOptions options;
  options.low_speed_limit_bytes = settings_.low_speed_limit_bytes;
  options.low_speed_time_seconds = settings_.low_speed_time_seconds;
  options.resume_partial_file = settings_.resume_partial_files;
  options.expected_sha256 = expected_sha256;
  options.user = std::move(login_);
  options.password = std::move(password_);
  platform::SecureWipe(login_);
  platform::SecureWipe(password_);
  options.on_progress = [this](platform::HttpRequestId, const platform::HttpProgress& progress) {
    if (events_.on_progress) events_.on_progress(progress.percent < 0 ? 0 : progress.percent);
  };
  // The results are read through `id` because `request_` is assigned only once GetToFile() has
  // returned.
  options.on_complete = [this](platform::HttpRequestId id, platform::HttpRequestState state) {
    WebClientCompletion completion;
    completion.cancelled = state == platform::HttpRequestState::Cancelled;
    completion.error = http_.Error(id);
    completion.status_code = http_.Status_code(id);
    completion.bytes_received = http_.Progress(id).bytes_received;
    completion.system_error = http_.System_error(id);
    if (events_.on_completed) events_.on_completed(completion);
  };
  request_ = http_.GetToFile(uri_, destination, std::move(options));
}

void VelmoraWebClient::CancelAsync() {
  // The id is kept after cancelling, since the request still has to be released.
  if (request_ != 0) http_.Cancel(request_);
}

void VelmoraWebClient::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (request_ != 0) {
    http_.Release(request_);
    request_ = 0;
  }
  platform::SecureWipe(uri_);
  if (events_.on_released) {
    // The callback is moved out and the events are cleared first, so nothing of this object is
    // touched after the call. A nested Dispose() returns at once because `disposed_` is already
    // set.
    const auto released = std::move(events_.on_released);
    events_ = {};
    released();
  }
}

}  // namespace orvant::velmora
