#pragma once

// HTTP(S) client for the main thread. Transfers run inside `Poll()`, which the owner calls
// once per frame; it never blocks and starts no threads. Progress and completion callbacks
// are delivered from inside `Poll()`, so they run on the caller's thread.
//
// Every request is known by an id that stays valid until `Release(id)` or the client dies.
// Outcomes from the network are states and fixed texts, never exceptions.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine::platform {

using HttpRequestId = uint64_t;  // 0 is never a request

enum class HttpRequestState {
  Queued,       // waiting for a free connection slot
  In_progress,  // handed to the transfer engine
  Succeeded,
  Failed,
  Cancelled,
};

// The kind of failure, for callers that map outcomes to their own states. `Error_text()`
// gives the fixed short text of each.
enum class HttpError {
  None,
  Connection_refused,    // "connection refused"
  Host_not_found,        // "host not found"
  Timed_out,             // "timed out": total time-out or stall
  Tls_error,             // "TLS error": handshake failed or the certificate was rejected
  Http_status,           // "HTTP <code>", "HTTP 401 unauthorized" for 401
  Too_large,             // "response too large": more than the request's byte cap
  Incomplete,            // "incomplete transfer": fewer bytes than the server announced
  Too_many_redirects,    // "too many redirects"
  Bad_address,           // "bad address": malformed URL or unsupported scheme
  Disk_error,            // "disk error": the target file could not be written or renamed
  Network_error,         // "network error": the connection broke or the answer was unreadable
  Cancelled,             // "cancelled"
  Checksum_mismatch,     // "checksum mismatch": the file's SHA-256 is not the expected one
  Insecure_credentials,  // "credentials need TLS": a login for a plain-HTTP address
};

struct HttpHeader {
  std::string name;
  std::string value;
};

// One field of an URL-encoded form; name and value are encoded by the client.
struct HttpFormField {
  std::string name;
  std::string value;
};

// One part of a multipart/form-data body. A non-empty `file_name` sends the part as a file.
struct HttpMultipartPart {
  std::string name;
  std::string value;
  std::string file_name;
  std::string content_type;  // empty: the client's default for the part
};

struct HttpProgress {
  int64_t bytes_received = 0;
  int64_t total_bytes = -1;  // from Content-Length; -1 while unknown
  // 0..100 of `total_bytes`; -1 while the total is unknown. 100 once the request succeeded.
  int percent = -1;
};

struct HttpClientOptions {
  // Simultaneous transfers, also handed to the transfer engine as its connection limit.
  // Further requests wait as `Queued` and start in order as slots free.
  int max_connections = 40;
  // PEM file of trusted certificate authorities; empty uses the system's store. Peer and
  // host name verification are always on.
  std::filesystem::path ca_file;
  std::string user_agent = "Velmora";
  int max_redirects = 5;
  // Off: proxy settings from the environment are ignored, every request goes direct.
  bool use_environment_proxy = false;
};

struct HttpRequestOptions {
  // Whole exchange, connect included. 0: no limit.
  double timeout_seconds = 0.0;
  // No byte moved in either direction for this long (from the start of the transfer)
  // fails the request as `Timed_out`. 0: off. Checked in `Poll()`, so the resolution is
  // one frame.
  double stall_timeout_seconds = 0.0;
  // Fewer than `low_speed_limit_bytes` a second for `low_speed_time_seconds` in a row ends
  // the transfer as `Timed_out`, inside the transfer engine (so also between two polls).
  // Either 0: off.
  long low_speed_limit_bytes = 0;
  long low_speed_time_seconds = 0;
  // File GETs: a transfer that breaks off (connection lost, stall, fewer bytes than
  // announced) keeps `<destination>.part` with `<destination>.part.meta` beside it, which
  // records the answer's validator (strong ETag, else Last-Modified) and length. The next
  // GetToFile of the same destination with this option asks only for the missing bytes
  // (Range) and appends them when the 206 answer has the same validator, length and start;
  // any other answer starts over from byte 0. Only answers with `Accept-Ranges: bytes` and
  // a validator leave a partial file to resume; cancelling, HTTP errors, disk errors and a
  // failed checksum always remove it.
  bool resume_partial_file = false;
  // File GETs: 64 hexadecimal digits. The whole file must have this SHA-256 before it is
  // renamed over the destination; otherwise the request fails as `Checksum_mismatch`, the
  // partial file is removed and the destination is left as it was.
  std::string expected_sha256;
  // HTTP basic authentication when both are non-empty, only over https (a plain http
  // address fails as `Insecure_credentials` before anything is sent, and redirects may then
  // only lead to https). The client wipes its copies as soon as the transfer engine has
  // them; they are never logged.
  std::string user;
  std::string password;
  // Sent as given; a header named like a default one (Content-Type, User-Agent) replaces it.
  std::vector<HttpHeader> headers;
  // Byte cap of a body kept in memory (memory GETs use their own argument instead).
  std::size_t max_response_bytes = 1 << 20;
  // Called from `Poll()` when bytes arrived since the last call.
  std::function<void(HttpRequestId, const HttpProgress&)> on_progress;
  // Called from `Poll()` once the request has ended in any way, cancellation included.
  std::function<void(HttpRequestId, HttpRequestState)> on_complete;
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  // Cancels every running request, removes their partial files and frees everything;
  // no callback is called.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET into `destination`. Bytes go to `<destination>.part` (its folder is created), which
  // is flushed to the disk and renamed over `destination` (the folder entry flushed too)
  // only after an HTTP 2xx answer that delivered every announced byte and, when asked, had
  // the expected checksum; on any other outcome the partial file is removed (or kept to be
  // resumed, see `resume_partial_file`) and `destination` is left as it was.
  HttpRequestId GetToFile(std::string url, std::filesystem::path destination,
                          HttpRequestOptions options = {});
  // GET into memory; more than `max_bytes` fails as `Too_large`.
  HttpRequestId GetToMemory(std::string url, std::size_t max_bytes,
                            HttpRequestOptions options = {});
  // POST of an application/x-www-form-urlencoded body, fields in the given order.
  HttpRequestId PostForm(std::string url, std::vector<HttpFormField> fields,
                         HttpRequestOptions options = {});
  // POST of a multipart/form-data body.
  HttpRequestId PostMultipart(std::string url, std::vector<HttpMultipartPart> parts,
                              HttpRequestOptions options = {});

  // Advances every transfer without blocking, starts queued requests as slots free and
  // delivers callbacks. Callbacks may call any member, including starting, cancelling and
  // releasing requests.
  void Poll();

  // Stops a queued or running request: the transfer ends, a partial file is removed and
  // the state becomes `Cancelled`; its completion callback follows in the next `Poll()`.
  // No effect on a request that has already ended.
  void Cancel(HttpRequestId id);
  // Forgets a request (cancelling it first, without callbacks). Its id becomes unknown.
  void Release(HttpRequestId id);

  // Queries. An unknown id is a programmer error; it reads as a failed, empty request.
  bool Has(HttpRequestId id) const;
  HttpRequestState State(HttpRequestId id) const;
  bool Is_finished(HttpRequestId id) const;  // Succeeded, Failed or Cancelled
  HttpError Error(HttpRequestId id) const;
  // Fixed short text of the failure; empty while queued, running or after success.
  const std::string& Error_text(HttpRequestId id) const;
  // errno of a `Disk_error` (ENOSPC for a full disk); 0 for any other outcome.
  int System_error(HttpRequestId id) const;
  // Status code of the last answer; 0 before one arrived or without one.
  int Status_code(HttpRequestId id) const;
  HttpProgress Progress(HttpRequestId id) const;
  // Body of memory GETs and POSTs, also for HTTP error answers (up to the byte cap).
  const std::vector<uint8_t>& Body(HttpRequestId id) const;
  std::string Body_text(HttpRequestId id) const;
  // Headers of the final answer (after redirects), in arrival order.
  const std::vector<HttpHeader>& Response_headers(HttpRequestId id) const;
  // First header of that name, compared without case; empty when absent.
  std::string Response_header(HttpRequestId id, std::string_view name) const;

  // Requests queued or running.
  int Active_count() const;

  // Simultaneous transfers from now on (at least 1); queued requests start as slots free.
  void Max_connections(int connections);
  int Max_connections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The client of the whole process, made on first use with the default options and polled
// by whoever uses it (polling it from several places is harmless). One client means one
// connection limit and one pool of kept-alive connections for the process. Main thread only.
HttpClient& ProcessHttpClient();

// One header line of an answer as the transfer engine hands it over, line end included.
// A status line ("HTTP/1.1 301 Moved") starts a new answer: `headers` is cleared and
// `status_code` set; a "Name: value" line is appended with blanks trimmed; any other line
// is ignored.
void ReadResponseHeaderLine(std::string_view line, int& status_code,
                            std::vector<HttpHeader>& headers);

// Fixed text of an error kind; `status_code` is used by `Http_status` only.
std::string HttpErrorText(HttpError error, int status_code = 0);

}  // namespace velmora::engine::platform
