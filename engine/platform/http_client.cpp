/*
 * Runs HTTP downloads and posts over curl's multi interface without blocking the caller. The Get
 * and Post methods only queue a request and return its id; Poll() starts queued requests, lets
 * curl move bytes, ends stalled ones, completes finished ones and then calls the user's callbacks.
 * Requests stay in a map until Release(), so their state, body and headers remain readable after
 * they end. A file download is written to a ".part" file and renamed to its destination once its
 * checks pass; a broken one may be resumed later. Nothing here locks, so a client and its
 * callbacks belong to one thread.
 */
#include "engine/platform/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>

#include "engine/core/check.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"

namespace velmora::engine::platform {
namespace {

using Clock = std::chrono::steady_clock;

// File streams the body to disk, while the other three collect it in memory. Form and Multipart
// are posts.
enum class RequestKind { File, Memory, Form, Multipart };

// Why a callback stopped the transfer; curl itself only sees "write error".
// `Restart`: a resumed answer did not continue the partial file; the request starts over.
enum class Abort { None, Http_status, Too_large, Disk, Restart };

// What `<destination>.part.meta` records about the answer a partial file came from.
struct PartialFileRecord {
  std::string etag;           // strong ETag, or empty
  std::string last_modified;  // used when there is no ETag
  int64_t length = -1;        // the whole file's size
};

// Doubles as a format mark: a record that does not begin with this exact line is treated as no
// record.
constexpr std::string_view kPartialRecordHeader = "velmora-partial 1\n";

// Writes one field per line, each ended by a newline, which lets the reader tell a whole record
// from one cut short.
std::string FormatPartialRecord(const PartialFileRecord& record) {
  return std::string(kPartialRecordHeader) + "etag " + record.etag + "\nlast-modified " +
         record.last_modified + "\nlength " + std::to_string(record.length) + "\n";
}

// Parses what FormatPartialRecord writes. A nullopt result makes OpenPartialFile start the
// download from its first byte, so every doubt is settled by refusing the record.
std::optional<PartialFileRecord> ReadPartialRecord(const std::filesystem::path& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes || bytes->size() > 4096) return std::nullopt;
  const std::string text(bytes->begin(), bytes->end());
  if (!text.starts_with(kPartialRecordHeader)) return std::nullopt;
  PartialFileRecord record;
  bool has_length = false;
  std::size_t start = kPartialRecordHeader.size();
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;  // cut short: not a whole record
    const std::string_view line(text.data() + start, end - start);
    if (line.starts_with("etag ")) {
      record.etag = std::string(line.substr(5));
    } else if (line.starts_with("last-modified ")) {
      record.last_modified = std::string(line.substr(14));
    } else if (line.starts_with("length ")) {
      char* parse_end = nullptr;
      const std::string digits(line.substr(7));
      record.length = std::strtoll(digits.c_str(), &parse_end, 10);
      // The number must fill the rest of the line and be positive: "length 1000" is accepted,
      // "length 10x0", "length " and "length -1" are not.
      has_length = parse_end != digits.c_str() && *parse_end == '\0' && record.length > 0;
    }
    start = end + 1;
  }
  // A resumed answer is compared with the total size and with the ETag or date, so a record
  // lacking either side cannot be used.
  if (!has_length || (record.etag.empty() && record.last_modified.empty())) return std::nullopt;
  return record;
}

// The record beside a partial file, whole or not at all for a killed process (a temporary
// file renamed into place). It is not flushed to the disk: it only spares bytes already
// fetched, a record lost in a power cut means starting over, and a partial file that does
// not continue the recorded answer is caught by the length and checksum checks.
bool WritePartialRecord(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fwrite may only fill the buffer, so a full disk can first show up in fclose. Both results must
  // be good before the rename.
  const bool closed = std::fclose(file) == 0;
  std::error_code ec;
  if (written && closed) std::filesystem::rename(temporary, path, ec);
  if (!written || !closed || ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

// Flushes the folder entry of a rename or a new file; failures are not the caller's concern.
void SyncFolder(const std::filesystem::path& folder) {
  // A destination without a folder part lies in the current folder, which has to be opened as ".".
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool IsHttpsUrl(std::string_view url) {
  if (url.size() < 8) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c =
        (url[i] >= 'A' && url[i] <= 'Z') ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
    if (c != "https://"[i]) return false;
  }
  return true;
}

void InitialiseCurlOnce() {
  // A function-local static is initialised once, so later clients do not run the global setup
  // again.
  static const bool initialised = [] {
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }();
  (void)initialised;
}

bool IsSuccessStatus(long code) { return code >= 200 && code < 300; }

// Changes ASCII letters only, whatever the locale, which is what header names and hex digits need.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Drops line ends at the back too, since curl hands over header lines with their CR LF.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// application/x-www-form-urlencoded: alphanumerics and "*-._" stay, space is "+",
// every other byte is %XX.
void AppendFormEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // "a&b c" becomes "a%26b+c", and "é" (bytes C3 A9) becomes "%C3%A9", one escape for each byte.
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_') {
      out.push_back(c);
    } else if (byte == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

// Used by Complete() only when no callback set an abort reason. A write error caused on purpose by
// OnBody is therefore reported under its real cause and does not reach this table.
HttpError ErrorOfCurlCode(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return HttpError::Connection_refused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpError::Host_not_found;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Timed_out;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return HttpError::Tls_error;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpError::Too_many_redirects;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpError::Bad_address;
    case CURLE_PARTIAL_FILE:
      return HttpError::Incomplete;
    case CURLE_WRITE_ERROR:
      return HttpError::Disk_error;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpError::Too_large;
    default:
      return HttpError::Network_error;
  }
}

// Overwrites the header texts curl copied, which may hold an Authorization value.
void WipeAndFreeHeaderList(curl_slist* list) {
  // The texts must be overwritten before the list is freed, as their memory cannot be reached
  // afterwards.
  for (curl_slist* item = list; item != nullptr; item = item->next) {
    if (item->data != nullptr) SecureWipe(item->data, std::char_traits<char>::length(item->data));
  }
  curl_slist_free_all(list);
}

// A moved-from short string keeps its characters in its own small buffer.
void WipeMovedFrom(HttpRequestOptions& options) {
  SecureWipe(options.user);
  SecureWipe(options.password);
  for (auto& header : options.headers) SecureWipe(header.value);
}

}  // namespace

void ReadResponseHeaderLine(std::string_view text, int& status_code,
                            std::vector<HttpHeader>& headers) {
  const std::string_view line = Trim(text);
  if (line.starts_with("HTTP/")) {
    // A new answer (redirect, 100 Continue): only the final one's headers are kept.
    headers.clear();
    // In "HTTP/1.1 404 Not Found" the first space is at 8 and the three characters after it give
    // 404. "HTTP/2 200" works the same way.
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos)
      status_code = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    // Split at the first colon, so the colons inside a URL or a time stay in the value. The blank
    // line that ends the headers has no colon and is ignored.
    headers.push_back(
        {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
  }
}

// `status_code` matters for Http_status only; for the other errors the text depends on the error
// alone.
std::string HttpErrorText(HttpError error, int status_code) {
  switch (error) {
    case HttpError::None:
      return {};
    case HttpError::Connection_refused:
      return "connection refused";
    case HttpError::Host_not_found:
      return "host not found";
    case HttpError::Timed_out:
      return "timed out";
    case HttpError::Tls_error:
      return "TLS error";
    case HttpError::Http_status:
      return status_code == 401 ? "HTTP 401 unauthorized" : "HTTP " + std::to_string(status_code);
    case HttpError::Too_large:
      return "response too large";
    case HttpError::Incomplete:
      return "incomplete transfer";
    case HttpError::Too_many_redirects:
      return "too many redirects";
    case HttpError::Bad_address:
      return "bad address";
    case HttpError::Disk_error:
      return "disk error";
    case HttpError::Network_error:
      return "network error";
    case HttpError::Cancelled:
      return "cancelled";
    case HttpError::Checksum_mismatch:
      return "checksum mismatch";
    case HttpError::Insecure_credentials:
      return "credentials need TLS";
  }
  // Reached only by a value outside the enumeration. Without a default case in the switch, the
  // compiler can warn when a new error has no text.
  return "network error";
}

// Holds the requests and drives curl. Requests sit behind unique_ptr because curl keeps raw
// pointers to them for its callbacks, so their addresses must not change while a transfer runs. A
// request goes from Queued to In_progress in Start() and to a final state in Finish(); user code
// runs only from Deliver().
struct HttpClient::Impl {
  struct Request {
    HttpRequestId id = 0;
    RequestKind kind = RequestKind::Memory;
    std::string url;
    std::filesystem::path destination;
    std::filesystem::path part_path;
    std::filesystem::path record_path;  // <destination>.part.meta
    HttpRequestOptions options;
    // Caps a body collected in memory; OnBody does not apply it to file downloads.
    std::size_t max_bytes = 0;
    std::string post_body;
    std::vector<HttpMultipartPart> parts;
    std::string range_text;

    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    curl_mime* mime = nullptr;
    std::FILE* file = nullptr;
    // Set by a callback just before it stops the transfer, and read by Complete() to find the real
    // cause.
    Abort abort = Abort::None;
    // Resuming: the bytes already in the partial file and what they came from.
    int64_t resume_offset = 0;
    PartialFileRecord resume_record;
    bool body_started = false;
    bool keep_partial = false;  // a resumable partial file is worth keeping on a break
    // Fed as the bytes arrive, so the finished file need not be read again for its checksum.
    EVP_MD_CTX* digest = nullptr;

    HttpRequestState state = HttpRequestState::Queued;
    HttpError error = HttpError::None;
    std::string error_text;
    int status_code = 0;
    // The errno or error code behind a disk failure, where one was recorded.
    int system_error = 0;
    int64_t bytes_received = 0;
    // -1 until the answer's length is known; for a resumed file this is the size of the whole
    // file.
    int64_t total_bytes = -1;
    curl_off_t last_upload_bytes = 0;
    // Last sign of life in either direction, compared with the stall limit in CheckStalls().
    Clock::time_point last_activity{};
    std::vector<uint8_t> body;
    std::vector<HttpHeader> response_headers;

    // What on_progress was last told; Deliver() calls it again only when one of these two has
    // changed.
    int64_t reported_bytes = 0;
    int reported_percent = -1;
    // Set by Finish() and cleared by Deliver(), so each ending is announced once, even when it
    // came from Cancel().
    bool completion_pending = false;

    // A request released while still queued never reached Start(), which wipes these.
    ~Request() {
      if (digest != nullptr) EVP_MD_CTX_free(digest);
      SecureWipe(url);
      SecureWipe(options.user);
      SecureWipe(options.password);
      for (auto& header : options.headers) SecureWipe(header.value);
      SecureWipe(post_body);
      for (auto& part : parts) SecureWipe(part.value);
    }
  };

  HttpClientOptions options;
  CURLM* multi = nullptr;
  std::map<HttpRequestId, std::unique_ptr<Request>> requests;  // ordered: callbacks go by id
  // Ids waiting for a free slot, oldest first.
  std::deque<HttpRequestId> queue;
  // Goes up in Start() once a handle exists and down wherever that handle is cleaned up. The two
  // must stay paired, or StartQueued() would exceed the limit or stop starting requests.
  int running = 0;  // requests handed to curl
  HttpRequestId next_id = 1;

  explicit Impl(HttpClientOptions client_options) : options(std::move(client_options)) {
    InitialiseCurlOnce();
    multi = curl_multi_init();
    VELMORA_CHECK(multi != nullptr);
    // A limit of zero would leave StartQueued() waiting for ever.
    if (options.max_connections < 1) options.max_connections = 1;
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS,
                      static_cast<long>(options.max_connections));
  }

  ~Impl() {
    // Every easy handle has to leave the multi handle before that is cleaned up. Unfinished
    // downloads lose their partial files here, and no callbacks run.
    for (auto& [id, request] : requests) {
      if (request->state == HttpRequestState::In_progress) Detach(*request, /*keep_file=*/false);
    }
    curl_multi_cleanup(multi);
  }

  Request* Find(HttpRequestId id) const {
    const auto it = requests.find(id);
    return it == requests.end() ? nullptr : it->second.get();
  }

  // The accessors hand out references into a request, so the fallback is a static object that
  // outlives the call.
  const Request& FindOrEmpty(HttpRequestId id) const {
    static const Request kUnknown = [] {
      Request r;
      r.state = HttpRequestState::Failed;
      r.error = HttpError::Bad_address;
      r.error_text = HttpErrorText(HttpError::Bad_address);
      return r;
    }();
    const Request* request = Find(id);
    VELMORA_CHECK(request != nullptr);
    return request != nullptr ? *request : kUnknown;
  }

  // Ids rise from 1 and are not reused, so the map's order is the order of the calls. Nothing
  // touches the network until the next Poll().
  HttpRequestId Enqueue(std::unique_ptr<Request> request) {
    const HttpRequestId id = next_id++;
    request->id = id;
    requests.emplace(id, std::move(request));
    queue.push_back(id);
    return id;
  }

  static HttpProgress ProgressOf(const Request& r) {
    HttpProgress progress;
    progress.bytes_received = r.bytes_received;
    progress.total_bytes = r.total_bytes;
    if (r.state == HttpRequestState::Succeeded) {
      progress.percent = 100;
    } else if (r.total_bytes > 0) {
      // 400 of 1000 bytes gives 40, and 999 of 1000 still gives 99 because the division truncates.
      // The cap keeps a body longer than announced from showing more than 100.
      progress.percent =
          static_cast<int>(std::min<int64_t>(100, r.bytes_received * 100 / r.total_bytes));
    } else if (r.total_bytes == 0) {
      progress.percent = 100;
    }
    return progress;
  }

  // --- curl callbacks: they only record; user code runs later, outside curl ---

  static void RefreshTotal(Request& r) {
    // The first known total stays. BeginFileBody sets it back to -1 when a resumed download turns
    // into a whole one.
    if (r.total_bytes >= 0 || r.easy == nullptr) return;
    curl_off_t length = -1;
    if (curl_easy_getinfo(r.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length >= 0) {
      // For a resumed answer Content-Length counts only the rest: 600 bytes after an offset of 400
      // make a file of 1000.
      r.total_bytes = length + r.resume_offset;
    }
  }

  static std::string HeaderOf(const Request& r, std::string_view name) {
    for (const auto& header : r.response_headers) {
      if (EqualsIgnoringCase(header.name, name)) return header.value;
    }
    return {};
  }

  // Feeds the first `bytes` bytes of the file into the digest, in blocks of 64 KiB. False when the
  // file cannot be opened or ends early; the digest may then hold part of the data and must be
  // reset before further use.
  static bool DigestFile(EVP_MD_CTX* digest, const std::filesystem::path& path, int64_t bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<char> buffer(64 * 1024);
    int64_t left = bytes;
    while (left > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(left, 64 * 1024));
      const std::size_t got = std::fread(buffer.data(), 1, want, file);
      if (got == 0) break;
      EVP_DigestUpdate(digest, buffer.data(), got);
      left -= static_cast<int64_t>(got);
    }
    std::fclose(file);
    return left == 0;
  }

  // "bytes F-L/TOTAL" starting at `offset` of a file of `length` bytes.
  static bool ContentRangeContinues(std::string_view value, int64_t offset, int64_t length) {
    const std::string expected_start = "bytes " + std::to_string(offset) + "-";
    const std::string expected_end = "/" + std::to_string(length);
    return value.starts_with(expected_start) && value.ends_with(expected_end);
  }

  // The first body bytes of a file GET: the answer's headers are complete, so decide
  // whether the partial file goes on, starts over, or is kept resumable. False stops the
  // transfer (with `abort` set).
  static bool BeginFileBody(Request& r, long code) {
    r.body_started = true;
    if (r.resume_offset > 0) {
      const PartialFileRecord& had = r.resume_record;
      const std::string etag = HeaderOf(r, "ETag");
      // Compares by the same mark the record was made with: the ETag when it has one, otherwise
      // the modification date.
      const bool same_source =
          had.etag.empty() ? HeaderOf(r, "Last-Modified") == had.last_modified : etag == had.etag;
      if (code == 206 && same_source &&
          ContentRangeContinues(HeaderOf(r, "Content-Range"), r.resume_offset, had.length)) {
        // The expected checksum covers the whole file, so the bytes already on disk go into the
        // digest before the new ones.
        if (r.digest != nullptr && !DigestFile(r.digest, r.part_path, r.resume_offset)) {
          r.abort = Abort::Restart;
          return false;
        }
        // Counting goes on from the old bytes, so progress and the final length check are about
        // the whole file.
        r.bytes_received = r.resume_offset;
        r.keep_partial = true;
        return true;
      }
      // Such as a 206 for another version of the file or for another range: its bytes must not be
      // appended to ours.
      if (code != 200) {
        r.abort = Abort::Restart;
        return false;
      }
      // A whole answer: the partial file starts over from its first byte.
      if (std::fflush(r.file) != 0 || ::ftruncate(::fileno(r.file), 0) != 0 ||
          std::fseek(r.file, 0, SEEK_SET) != 0) {
        r.abort = Abort::Disk;
        return false;
      }
      // With the offset at zero, RefreshTotal() takes the answer's length as it is and adds
      // nothing for bytes that were just cut away.
      r.resume_offset = 0;
      r.total_bytes = -1;
    }
    if (!r.options.resume_partial_file) return true;
    PartialFileRecord record;
    const std::string etag = HeaderOf(r, "ETag");
    // A weak ETag ("W/…") only promises equivalent content, not equal bytes, so it cannot vouch
    // for joining two halves. The date is recorded instead.
    if (!etag.empty() && !etag.starts_with("W/")) record.etag = etag;
    if (record.etag.empty()) record.last_modified = HeaderOf(r, "Last-Modified");
    curl_off_t length = -1;
    curl_easy_getinfo(r.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    record.length = length;
    const bool ranges = EqualsIgnoringCase(HeaderOf(r, "Accept-Ranges"), "bytes");
    // Worth keeping only if the server announces byte ranges, the length is known and there is a
    // mark to recognise the same file by.
    r.keep_partial =
        ranges && length > 0 && (!record.etag.empty() || !record.last_modified.empty());
    if (r.keep_partial) {
      // Without its record the partial file could not be resumed, so a failed write gives up
      // resuming but lets the download go on.
      r.keep_partial = WritePartialRecord(r.record_path, FormatPartialRecord(record));
    } else {
      std::error_code ignored;
      // After a resumed request was answered with the whole file, the old record is still there
      // and describes bytes that are gone.
      std::filesystem::remove(r.record_path, ignored);
    }
    return true;
  }

  // Called by curl for each piece of the body. Returning anything but `n` makes curl stop with a
  // write error, so each early return sets `abort` first, either here or in BeginFileBody.
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    Request& r = *static_cast<Request*>(user);
    const std::size_t n = size * count;
    r.last_activity = Clock::now();
    long code = 0;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &code);
    r.status_code = static_cast<int>(code);
    // For a file the total has to wait until BeginFileBody has settled whether the resume offset
    // still holds; taken earlier, it could include bytes about to be dropped.
    if (r.kind != RequestKind::File || r.body_started) RefreshTotal(r);
    if (r.kind == RequestKind::File) {
      if (r.resume_offset > 0 && code == 416) {
        // The partial file is as long as the whole one or longer: start over.
        r.abort = Abort::Restart;
        return 0;
      }
      // An error page must not become the downloaded file; stop reading it at once.
      if (!IsSuccessStatus(code)) {
        r.abort = Abort::Http_status;
        return 0;
      }
      if (!r.body_started) {
        if (!BeginFileBody(r, code)) return 0;
        RefreshTotal(r);
      }
      if (std::fwrite(data, 1, n, r.file) != n) {
        // Read at once, before another call can change errno.
        r.system_error = errno;
        r.abort = Abort::Disk;
        return 0;
      }
      if (r.digest != nullptr) EVP_DigestUpdate(r.digest, data, n);
    } else {
      // Checked before the bytes are added, so the body never grows beyond the limit. Error
      // statuses do not stop the transfer here, so the text a server sends with a 400 can still be
      // read through Body().
      if (r.body.size() + n > r.max_bytes) {
        r.abort = Abort::Too_large;
        return 0;
      }
      r.body.insert(r.body.end(), data, data + n);
    }
    r.bytes_received += static_cast<int64_t>(n);
    return n;
  }

  // Called by curl once per header line. Headers count as activity too, so a slow answer that has
  // begun is not taken for a stall at once.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    Request& r = *static_cast<Request*>(user);
    const std::size_t n = size * count;
    r.last_activity = Clock::now();
    ReadResponseHeaderLine(std::string_view(data, n), r.status_code, r.response_headers);
    return n;
  }

  static int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t upload_now) {
    Request& r = *static_cast<Request*>(user);
    // curl also calls this while nothing moves, so only a changed upload count is activity.
    // Without it a long upload would look stalled, because no body bytes arrive while it runs.
    // Downloaded bytes are noted in OnBody.
    if (upload_now != r.last_upload_bytes) {
      r.last_upload_bytes = upload_now;
      r.last_activity = Clock::now();
    }
    // Any other value would make curl abort the transfer.
    return 0;
  }

  // --- lifecycle ---

  void Finish(Request& r, HttpRequestState state, HttpError error) {
    // Records the outcome without calling the user; Deliver() does that later. If a transfer was
    // begun, it must have been detached first, because this wipes the post body curl reads from.
    r.state = state;
    r.error = error;
    r.error_text = HttpErrorText(error, r.status_code);
    r.completion_pending = true;
    if (!r.post_body.empty()) SecureWipe(r.post_body);
    for (auto& part : r.parts) SecureWipe(part.value);
  }

  // Takes the request away from curl and frees its transfer resources. The partial file is
  // closed and, unless `keep_file`, removed.
  void Detach(Request& r, bool keep_file) {
    if (r.easy != nullptr) {
      curl_multi_remove_handle(multi, r.easy);
      curl_easy_cleanup(r.easy);
      r.easy = nullptr;
      // Lowered only along with a real handle, so calling Detach() again, or for a request that
      // never got a handle, does not upset the count.
      --running;
    }
    // Freed after the easy handle, which refers to this list for as long as it exists.
    if (r.header_list != nullptr) {
      WipeAndFreeHeaderList(r.header_list);
      r.header_list = nullptr;
    }
    if (r.mime != nullptr) {
      curl_mime_free(r.mime);
      r.mime = nullptr;
    }
    if (r.file != nullptr) {
      std::fclose(r.file);
      r.file = nullptr;
    }
    // `part_path` is empty until Start() has set it, and for requests that are not files, so there
    // is nothing to remove then.
    if (!keep_file && !r.part_path.empty()) {
      std::error_code ignored;
      std::filesystem::remove(r.part_path, ignored);
      std::filesystem::remove(r.record_path, ignored);
    }
  }

  // A break of the transfer itself (not an answer, a disk or a checksum): the partial file
  // stays for the next attempt when its answer can be resumed.
  static bool KeepsPartialAfter(const Request& r, HttpError error) {
    // Zero bytes are not worth resuming. Other errors, such as a checksum mismatch, mean the bytes
    // themselves cannot be relied on or used.
    if (!r.keep_partial || r.bytes_received <= 0) return false;
    return error == HttpError::Network_error || error == HttpError::Timed_out ||
           error == HttpError::Incomplete;
  }

  // Opens the partial file: continuing it when its record allows a resumption, else empty.
  bool OpenPartialFile(Request& r) {
    r.resume_offset = 0;
    r.body_started = false;
    r.keep_partial = false;
    std::error_code ec;
    if (r.options.resume_partial_file) {
      const auto record = ReadPartialRecord(r.record_path);
      const auto size = std::filesystem::file_size(r.part_path, ec);
      // The file must be strictly shorter than the recorded length: 400 of 1000 bytes can go on at
      // 400, while a range starting at 1000 would ask for nothing.
      if (record && !ec && size > 0 && static_cast<int64_t>(size) < record->length) {
        // "r+b" keeps the bytes already there and still lets BeginFileBody empty the file if the
        // server sends everything again.
        r.file = std::fopen(r.part_path.c_str(), "r+b");
        if (r.file != nullptr && std::fseek(r.file, 0, SEEK_END) == 0) {
          r.resume_offset = static_cast<int64_t>(size);
          r.resume_record = *record;
          return true;
        }
        if (r.file != nullptr) std::fclose(r.file);
      }
    }
    // Removed before the partial file is emptied, so that an old record is not left beside new
    // bytes it does not describe.
    std::filesystem::remove(r.record_path, ec);
    r.file = std::fopen(r.part_path.c_str(), "wb");
    return r.file != nullptr;
  }

  // Starts the SHA-256 afresh and reuses the context on a restart, so bytes of a dropped partial
  // file do not count.
  void ResetDigest(Request& r) {
    if (r.options.expected_sha256.empty()) return;
    if (r.digest == nullptr) r.digest = EVP_MD_CTX_new();
    if (r.digest != nullptr) EVP_DigestInit_ex(r.digest, EVP_sha256(), nullptr);
  }

  // The easy handle's range for the partial file; "" asks for the whole file.
  void ApplyRange(Request& r) {
    // An offset of 400 gives "400-", meaning everything from byte 400 to the end. Passing nullptr
    // clears the range a restarted handle still carries.
    r.range_text = r.resume_offset > 0 ? std::to_string(r.resume_offset) + "-" : std::string();
    curl_easy_setopt(r.easy, CURLOPT_RANGE, r.range_text.empty() ? nullptr : r.range_text.c_str());
  }

  // A resumed answer that does not continue the partial file: drop it and ask again for the
  // whole file on the same handle (its options, credentials included, stay as they were).
  void Restart(Request& r) {
    // A finished handle has to be taken out and added again before curl runs it a second time.
    curl_multi_remove_handle(multi, r.easy);
    if (r.file != nullptr) std::fclose(r.file);
    std::error_code ignored;
    std::filesystem::remove(r.part_path, ignored);
    std::filesystem::remove(r.record_path, ignored);
    r.options.resume_partial_file = true;
    r.file = std::fopen(r.part_path.c_str(), "wb");
    // If this stayed at Restart, Complete() would restart the request again and again.
    r.abort = Abort::None;
    r.resume_offset = 0;
    r.body_started = false;
    r.keep_partial = false;
    // The state and counters go back to those of a fresh request. The request stays In_progress
    // and keeps its slot, so `running` does not change here.
    r.bytes_received = 0;
    r.total_bytes = -1;
    r.status_code = 0;
    r.response_headers.clear();
    r.last_activity = Clock::now();
    ResetDigest(r);
    if (r.file == nullptr) {
      // The handle has already left the multi handle, so it is cleaned up here. Setting it to
      // nullptr keeps Detach() from freeing it and lowering `running` a second time.
      curl_easy_cleanup(r.easy);
      r.easy = nullptr;
      --running;
      Detach(r, false);
      Finish(r, HttpRequestState::Failed, HttpError::Disk_error);
      return;
    }
    ApplyRange(r);
    if (curl_multi_add_handle(multi, r.easy) != CURLM_OK) {
      curl_easy_cleanup(r.easy);
      r.easy = nullptr;
      --running;
      Detach(r, false);
      Finish(r, HttpRequestState::Failed, HttpError::Network_error);
    }
  }

  void Start(Request& r) {
    r.state = HttpRequestState::In_progress;
    // The stall clock starts here, so waiting for a name lookup or a connection counts as quiet
    // time.
    r.last_activity = Clock::now();
    // Both parts are needed; a user name without a password is handled as no login, and neither is
    // passed to curl.
    const bool has_credentials = !r.options.user.empty() && !r.options.password.empty();
    if (has_credentials && !IsHttpsUrl(r.url)) {
      // A login never travels in clear text.
      SecureWipe(r.options.user);
      SecureWipe(r.options.password);
      Finish(r, HttpRequestState::Failed, HttpError::Insecure_credentials);
      return;
    }
    if (r.kind == RequestKind::File) {
      std::error_code ec;
      if (r.destination.has_parent_path())
        std::filesystem::create_directories(r.destination.parent_path(), ec);
      r.part_path = r.destination;
      r.part_path += ".part";
      r.record_path = r.destination;
      r.record_path += ".part.meta";
      // Also covers a failed creation of the parent folders, whose error is ignored above: the
      // file cannot be opened then.
      if (!OpenPartialFile(r)) {
        r.part_path.clear();  // nothing of ours to remove
        r.record_path.clear();
        Finish(r, HttpRequestState::Failed, HttpError::Disk_error);
        return;
      }
      ResetDigest(r);
    }
    r.easy = curl_easy_init();
    if (r.easy == nullptr) {
      Detach(r, false);
      Finish(r, HttpRequestState::Failed, HttpError::Network_error);
      return;
    }
    // Counted as soon as the handle exists, because Detach() lowers the number whenever it finds
    // one.
    ++running;
    CURL* easy = r.easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    // Lets Poll() get from a finished handle back to its request.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // With a login, a redirect may lead only to another https address.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, has_credentials ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS,
                     static_cast<long>(std::max(0, options.max_redirects)));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.ca_file.c_str());
    // An empty proxy name tells curl to ignore proxy variables such as https_proxy as well.
    if (!options.use_environment_proxy) curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (r.options.timeout_seconds > 0.0) {
      // Rounded up because 0 means no limit to curl: a timeout of 0.0004 seconds becomes 1 ms
      // instead of none at all.
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                       static_cast<long>(std::ceil(r.options.timeout_seconds * 1000.0)));
    }
    if (r.options.low_speed_limit_bytes > 0 && r.options.low_speed_time_seconds > 0) {
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, r.options.low_speed_limit_bytes);
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, r.options.low_speed_time_seconds);
    }
    if (r.kind == RequestKind::File) ApplyRange(r);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnTransferInfo);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &r);
    // Progress is off by default, and OnTransferInfo would not be called without this.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    if (has_credentials) {
      // curl keeps its own copies until the handle is cleaned up; ours go now.
      curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_easy_setopt(easy, CURLOPT_USERNAME, r.options.user.c_str());
      curl_easy_setopt(easy, CURLOPT_PASSWORD, r.options.password.c_str());
    }
    SecureWipe(r.options.user);
    SecureWipe(r.options.password);

    // The expect-continue handshake costs a round trip and some hosts mishandle it.
    r.header_list = curl_slist_append(r.header_list, "Expect:");
    for (auto& header : r.options.headers) {
      std::string line = header.name + ": " + header.value;
      r.header_list = curl_slist_append(r.header_list, line.c_str());
      // curl_slist_append made its own copy, which Detach() wipes, so the two left here can go.
      SecureWipe(line);
      SecureWipe(header.value);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r.header_list);

    if (r.kind == RequestKind::Form) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // curl does not copy this text, so `post_body` must stay unchanged until the handle is gone;
      // Finish() wipes it after Detach().
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.post_body.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(r.post_body.size()));
    } else if (r.kind == RequestKind::Multipart) {
      r.mime = curl_mime_init(easy);
      for (const auto& part : r.parts) {
        curl_mimepart* mime_part = curl_mime_addpart(r.mime);
        curl_mime_name(mime_part, part.name.c_str());
        // The size is passed along, so a value may contain NUL bytes. curl copies the data into
        // the part.
        curl_mime_data(mime_part, part.value.data(), part.value.size());
        if (!part.file_name.empty()) curl_mime_filename(mime_part, part.file_name.c_str());
        if (!part.content_type.empty()) curl_mime_type(mime_part, part.content_type.c_str());
      }
      curl_easy_setopt(easy, CURLOPT_MIMEPOST, r.mime);
    }

    // The transfer itself begins with the next curl_multi_perform.
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      Detach(r, false);
      Finish(r, HttpRequestState::Failed, HttpError::Network_error);
    }
  }

  void StartQueued() {
    // A request that fails at once in Start() takes no slot, so the loop moves on to the next one.
    while (!queue.empty() && running < options.max_connections) {
      const HttpRequestId id = queue.front();
      queue.pop_front();
      if (Request* r = Find(id); r != nullptr && r->state == HttpRequestState::Queued) Start(*r);
    }
  }

  void Complete(Request& r, CURLcode code) {
    // Checked first, because a restarted request has not ended: it keeps its slot and must not be
    // announced.
    if (r.abort == Abort::Restart) {
      Restart(r);
      return;
    }
    long status = 0;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    // A status of 0 means no answer was received, and the value already stored is kept.
    if (status != 0) r.status_code = static_cast<int>(status);
    RefreshTotal(r);

    HttpError error = HttpError::None;
    // The reasons set by the callbacks come before curl's own code, which would only say that
    // writing failed.
    if (r.abort == Abort::Http_status) {
      error = HttpError::Http_status;
    } else if (r.abort == Abort::Too_large) {
      error = HttpError::Too_large;
    } else if (r.abort == Abort::Disk) {
      error = HttpError::Disk_error;
    } else if (code != CURLE_OK) {
      // Comes before the status check, so a transfer broken in the middle of an answer is reported
      // as a network problem.
      error = ErrorOfCurlCode(code);
    } else if (!IsSuccessStatus(status)) {
      error = HttpError::Http_status;
    } else if (r.total_bytes >= 0 && r.bytes_received != r.total_bytes) {
      // If 1000 bytes were announced and 990 arrived, the result is not accepted. Without an
      // announced length this check is skipped.
      error = HttpError::Incomplete;
    }

    if (error == HttpError::None && r.kind == RequestKind::File && r.digest != nullptr) {
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      EVP_DigestFinal_ex(r.digest, digest, &length);
      std::string hex = HexLower(std::span<const uint8_t>(digest, length));
      std::string expected = r.options.expected_sha256;
      // HexLower gives small letters, so a checksum written in capitals has to be lowered before
      // comparing.
      for (char& c : expected) c = LowerAscii(c);
      // Decided before the rename below, so a file with the wrong checksum does not replace the
      // destination.
      if (hex != expected) error = HttpError::Checksum_mismatch;
    }
    if (error == HttpError::None && r.kind == RequestKind::File) {
      // On the disk before the new name points at it: after a crash or a power cut the
      // destination holds the old file or the whole new one.
      const bool flushed = std::fflush(r.file) == 0 && ::fsync(::fileno(r.file)) == 0;
      // Saved before fclose, which may change errno.
      if (!flushed) r.system_error = errno;
      const bool closed = std::fclose(r.file) == 0;
      if (flushed && !closed) r.system_error = errno;
      // Closed above in either case; nullptr keeps Detach() from closing it again.
      r.file = nullptr;
      std::error_code ec;
      // Only a file that was flushed and closed without error takes the destination's name;
      // otherwise the old file stays in place.
      if (flushed && closed) std::filesystem::rename(r.part_path, r.destination, ec);
      if (ec) r.system_error = ec.value();
      if (!flushed || !closed || ec) error = HttpError::Disk_error;
      // The rename itself is an entry in the folder and needs its own flush to outlast a power
      // cut.
      if (error == HttpError::None) SyncFolder(r.destination.parent_path());
    }
    // After a rename there is no partial file left to remove.
    Detach(r, /*keep_file=*/KeepsPartialAfter(r, error));
    if (error == HttpError::None) {
      Finish(r, HttpRequestState::Succeeded, HttpError::None);
    } else {
      Finish(r, HttpRequestState::Failed, error);
    }
  }

  // Ends transfers that have been quiet for too long. Unlike the overall timeout this does not
  // limit a slow download: with a limit of 30 seconds, one byte every 20 seconds keeps it alive.
  void CheckStalls() {
    const Clock::time_point now = Clock::now();
    for (auto& [id, request] : requests) {
      Request& r = *request;
      // A limit of zero or less turns the check off for that request.
      if (r.state != HttpRequestState::In_progress || r.options.stall_timeout_seconds <= 0.0)
        continue;
      const std::chrono::duration<double> quiet = now - r.last_activity;
      if (quiet.count() > r.options.stall_timeout_seconds) {
        // Treated like any other timeout, so a resumable partial file survives for the next
        // attempt.
        Detach(r, KeepsPartialAfter(r, HttpError::Timed_out));
        Finish(r, HttpRequestState::Failed, HttpError::Timed_out);
      }
    }
  }

  void Deliver() {
    // The ids are copied first because callbacks may add or release requests, which could
    // invalidate a loop over the map. Requests added by a callback are not in the list and wait
    // for the next Poll().
    std::vector<HttpRequestId> ids;
    ids.reserve(requests.size());
    for (const auto& [id, request] : requests) ids.push_back(id);
    for (const HttpRequestId id : ids) {
      Request* r = Find(id);
      if (r == nullptr) continue;
      const HttpProgress progress = ProgressOf(*r);
      // A cancelled request reports no further progress, only its completion.
      if (r->state != HttpRequestState::Cancelled &&
          (progress.bytes_received != r->reported_bytes ||
           progress.percent != r->reported_percent)) {
        // Stored before the callback, since the request may no longer exist when it returns.
        r->reported_bytes = progress.bytes_received;
        r->reported_percent = progress.percent;
        if (r->options.on_progress) {
          // A copy: the callback may release this very request.
          const auto callback = r->options.on_progress;
          callback(id, progress);
          // Looked up again because the callback may have released the request. If it cancelled it
          // instead, the completion is delivered just below in the same pass.
          r = Find(id);
          if (r == nullptr) continue;
        }
      }
      if (r->completion_pending) {
        // Cleared before the call, so a callback that polls again does not get the same completion
        // twice.
        r->completion_pending = false;
        if (r->options.on_complete) {
          // Copied for the same reason as above: a release inside the callback would destroy the
          // function while it runs. `r` is not used after the call.
          const auto callback = r->options.on_complete;
          callback(id, r->state);
        }
      }
    }
  }

  void Poll() {
    // The order matters: requests are started before curl works, results are collected before
    // anything is reported, and user callbacks come last, when neither curl nor the loops above
    // are using the requests.
    StartQueued();
    int still_running = 0;
    curl_multi_perform(multi, &still_running);
    CheckStalls();
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Request* r = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &r);
      // Read the result before Complete() frees the handle the message belongs to.
      const CURLcode result = message->data.result;
      if (r != nullptr) Complete(*r, result);
    }
    // A second round, so slots freed by the completions above are filled now; curl begins with
    // these requests at the next Poll().
    StartQueued();
    Deliver();
  }

  // Stops a queued or running request and removes its partial file. on_complete still runs, at the
  // next Deliver(). A request that has already ended keeps its result.
  void Cancel(HttpRequestId id) {
    Request* r = Find(id);
    if (r == nullptr) return;
    if (r->state == HttpRequestState::Queued) {
      std::erase(queue, id);
    } else if (r->state == HttpRequestState::In_progress) {
      Detach(*r, false);
    } else {
      return;
    }
    Finish(*r, HttpRequestState::Cancelled, HttpError::Cancelled);
  }

  // Forgets the request in whatever state it is; a running one is stopped and its partial file
  // removed. on_complete is not called if it is still outstanding, and references obtained from
  // the accessors become invalid.
  void Release(HttpRequestId id) {
    Request* r = Find(id);
    if (r == nullptr) return;
    if (r->state == HttpRequestState::Queued) std::erase(queue, id);
    if (r->state == HttpRequestState::In_progress) Detach(*r, false);
    requests.erase(id);
  }
};

HttpClient::HttpClient(HttpClientOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

HttpClient::~HttpClient() = default;

HttpRequestId HttpClient::GetToFile(std::string url, std::filesystem::path destination,
                                    HttpRequestOptions options) {
  // An empty destination would turn into partial files named just ".part" and ".part.meta".
  VELMORA_CHECK(!destination.empty());
  auto request = std::make_unique<Impl::Request>();
  request->kind = RequestKind::File;
  request->url = std::move(url);
  request->destination = std::move(destination);
  request->options = std::move(options);
  WipeMovedFrom(options);
  return impl_->Enqueue(std::move(request));
}

HttpRequestId HttpClient::GetToMemory(std::string url, std::size_t max_bytes,
                                      HttpRequestOptions options) {
  auto request = std::make_unique<Impl::Request>();
  request->kind = RequestKind::Memory;
  request->url = std::move(url);
  request->options = std::move(options);
  WipeMovedFrom(options);
  // A body that would exceed this ends the request with Too_large.
  request->max_bytes = max_bytes;
  return impl_->Enqueue(std::move(request));
}

HttpRequestId HttpClient::PostForm(std::string url, std::vector<HttpFormField> fields,
                                   HttpRequestOptions options) {
  auto request = std::make_unique<Impl::Request>();
  request->kind = RequestKind::Form;
  request->url = std::move(url);
  request->options = std::move(options);
  WipeMovedFrom(options);
  // Read from the request's copy, because `options` has been moved from by now.
  request->max_bytes = request->options.max_response_bytes;
  for (auto& field : fields) {
    // Joins the encoded pairs: the fields a=1 and b=2 become "a=1&b=2". An "&" or "=" inside a
    // name or value is escaped and cannot be taken for a separator.
    if (!request->post_body.empty()) request->post_body.push_back('&');
    AppendFormEncoded(request->post_body, field.name);
    request->post_body.push_back('=');
    AppendFormEncoded(request->post_body, field.value);
    // The value may be a password. The encoded copy in `post_body` is wiped when the request ends.
    SecureWipe(field.value);
  }
  return impl_->Enqueue(std::move(request));
}

HttpRequestId HttpClient::PostMultipart(std::string url, std::vector<HttpMultipartPart> parts,
                                        HttpRequestOptions options) {
  auto request = std::make_unique<Impl::Request>();
  request->kind = RequestKind::Multipart;
  request->url = std::move(url);
  request->options = std::move(options);
  WipeMovedFrom(options);
  request->max_bytes = request->options.max_response_bytes;
  // The values stay here until Finish() or the destructor wipes them; Start() hands curl a copy.
  request->parts = std::move(parts);
  return impl_->Enqueue(std::move(request));
}

void HttpClient::Poll() { impl_->Poll(); }
void HttpClient::Cancel(HttpRequestId id) { impl_->Cancel(id); }
void HttpClient::Release(HttpRequestId id) { impl_->Release(id); }

bool HttpClient::Has(HttpRequestId id) const { return impl_->Find(id) != nullptr; }
HttpRequestState HttpClient::State(HttpRequestId id) const { return impl_->FindOrEmpty(id).state; }
// True for succeeded, failed and cancelled alike, and possibly before on_complete has been called.
bool HttpClient::Is_finished(HttpRequestId id) const {
  const HttpRequestState state = State(id);
  return state != HttpRequestState::Queued && state != HttpRequestState::In_progress;
}
HttpError HttpClient::Error(HttpRequestId id) const { return impl_->FindOrEmpty(id).error; }
const std::string& HttpClient::Error_text(HttpRequestId id) const {
  return impl_->FindOrEmpty(id).error_text;
}
int HttpClient::System_error(HttpRequestId id) const {
  const auto& r = impl_->FindOrEmpty(id);
  // Nonzero only together with Disk_error, so a leftover code is not shown beside an unrelated
  // error.
  return r.error == HttpError::Disk_error ? r.system_error : 0;
}
int HttpClient::Status_code(HttpRequestId id) const { return impl_->FindOrEmpty(id).status_code; }
HttpProgress HttpClient::Progress(HttpRequestId id) const {
  return Impl::ProgressOf(impl_->FindOrEmpty(id));
}
// Stays empty for file downloads, whose bytes go to disk. The reference is valid until the request
// is released, and more bytes may be added while it runs.
const std::vector<uint8_t>& HttpClient::Body(HttpRequestId id) const {
  return impl_->FindOrEmpty(id).body;
}
std::string HttpClient::Body_text(HttpRequestId id) const {
  const auto& body = Body(id);
  return {body.begin(), body.end()};
}
const std::vector<HttpHeader>& HttpClient::Response_headers(HttpRequestId id) const {
  return impl_->FindOrEmpty(id).response_headers;
}
// Returns the first header of that name in the final answer. An empty string can mean a missing
// header or an empty value.
std::string HttpClient::Response_header(HttpRequestId id, std::string_view name) const {
  for (const auto& header : Response_headers(id)) {
    if (EqualsIgnoringCase(header.name, name)) return header.value;
  }
  return {};
}
void HttpClient::Max_connections(int connections) {
  // A higher limit takes effect when the next Poll() starts queued requests. A lower one does not
  // stop running requests; new ones wait until enough of them have ended.
  impl_->options.max_connections = std::max(1, connections);
  curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS,
                    static_cast<long>(impl_->options.max_connections));
}
int HttpClient::Max_connections() const { return impl_->options.max_connections; }

HttpClient& ProcessHttpClient() {
  // Made once, never destroyed: other statics may still release requests at exit.
  static HttpClient* const client = new HttpClient();
  return *client;
}

// Counts queued and running requests. Finished ones do not count, though they stay in the map
// until released.
int HttpClient::Active_count() const {
  int count = 0;
  for (const auto& [id, request] : impl_->requests) {
    if (request->state == HttpRequestState::Queued ||
        request->state == HttpRequestState::In_progress)
      ++count;
  }
  return count;
}

}  // namespace velmora::engine::platform
