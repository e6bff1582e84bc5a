#pragma once

// Reads HTTP/1.x request heads off a connection: the request line and the header fields, up to
// the blank line, under fixed size limits and a time limit for the whole head. Request bodies
// are never read; a request that announces one is reported so that its connection can end with
// the answer. Bytes that arrive after a head (pipelined requests) stay for the next call.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::server {

// Where the reader takes its bytes from.
class ByteSource {
 public:
  static constexpr ssize_t kTimedOut = -2;
  // Up to `size` bytes into `into`, waiting at most `timeout_ms`: the count received, 0 when
  // the peer has closed, -1 on failure, kTimedOut when nothing came in time.
  virtual ssize_t Receive(char* into, std::size_t size, int timeout_ms) = 0;

 protected:
  ~ByteSource() = default;
};

struct RequestLimits {
  std::size_t request_line_bytes = 8192;   // longer: 414
  std::size_t header_line_bytes = 8192;    // one field longer: 431
  std::size_t header_block_bytes = 32768;  // all fields together longer: 431
  std::size_t header_count = 100;          // more fields: 431
};

struct RequestHead {
  std::string method;
  std::string target;
  int minor_version = 1;  // HTTP/1.minor
  // Field names as sent, values without surrounding blanks, in arrival order.
  std::vector<std::pair<std::string, std::string>> headers;
  bool keep_alive = true;     // the client asks to keep the connection open after the answer
  bool carries_body = false;  // Content-Length above 0, or Transfer-Encoding

  // The first field of that name (any case); empty when there is none.
  std::string_view Header(std::string_view name) const;
};

enum class ReadOutcome {
  Request,                // `head` holds the next request
  Closed,                 // the client closed, or reading failed: nothing to answer
  Timed_out,              // nothing, or only part of a head, came within the time limit
  Bad_request,            // 400
  Uri_too_long,           // 414
  Headers_too_large,      // 431
  Version_not_supported,  // 505: a well-formed version other than HTTP/1.0 or 1.1
};

class RequestReader {
 public:
  explicit RequestReader(RequestLimits limits = {});

  // Reads the next head; the whole head must arrive within `timeout_ms`. Any outcome but
  // Request leaves the connection unusable for further requests.
  ReadOutcome Read(ByteSource& source, int timeout_ms, RequestHead& head);

  // True when bytes of a further request already wait in the reader.
  bool HasBuffered() const { return start_ < size_; }
  // True once some bytes of the head being read have arrived (a time-out then deserves 408).
  bool StartedHead() const { return started_; }

 private:
  ReadOutcome Parse(std::string_view block, RequestHead& head) const;

  RequestLimits limits_;
  std::string_view Bytes() const { return {data_.get(), size_}; }
  // Drops the first `count` bytes received.
  void Consume(std::size_t count);

  std::size_t capacity_;
  std::unique_ptr<char[]> data_;  // size_ bytes received; those not yet consumed from start_
  std::size_t size_ = 0;
  std::size_t start_ = 0;
  bool started_ = false;
};

}  // namespace velmora::server
