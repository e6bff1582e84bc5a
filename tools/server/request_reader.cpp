/*
 * Collects bytes from a ByteSource in one fixed buffer until a blank line closes a request head,
 * then turns that head into a RequestHead. Read scans line by line and applies the size limits
 * while bytes are still arriving, so an oversized head is refused before it is complete; Parse
 * gets only complete heads and checks their syntax. start_ marks where the following request
 * begins, and the next Read drops everything before it, which is how pipelined requests survive
 * between calls.
 */
#include "tools/server/request_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "tools/server/http_text.h"

namespace velmora::server {
namespace {

// Bytes asked of the source at a time.
constexpr std::size_t kReceiveBytes = 16 * 1024;

// Setting bit 0x20 maps "H" (0x48) to "h" (0x68), but also "@" (0x40) to 0x60, so differing bytes
// match only when the result is a letter.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    const auto lower = static_cast<unsigned char>(x | 0x20);
    if (lower != (y | 0x20) || lower < 'a' || lower > 'z') return false;
  }
  return true;
}

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (const char allowed : std::string_view("!#$%&'*+-.^_`|~")) {
    if (c == allowed) return true;
  }
  return false;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

// The Connection field asks for `option` among its comma-separated options.
bool HasOption(std::string_view field, std::string_view option) {
  // Without a comma, substr takes the whole rest, so the last option is compared too before the
  // loop ends.
  while (!field.empty()) {
    const std::size_t comma = field.find(',');
    if (SameName(TrimOptionalWhitespace(field.substr(0, comma)), option)) return true;
    if (comma == std::string_view::npos) break;
    field.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// With the default limits the buffer holds 8192 + 32768 + 2 * 16384 = 73728 bytes, and it never
// grows. capacity_ must stay declared before data_ in the class, because data_ is sized from it.
RequestReader::RequestReader(RequestLimits limits)
    : limits_(limits),
      capacity_(limits.request_line_bytes + limits.header_block_bytes + 2 * kReceiveBytes),
      data_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

// The kept bytes may overlap their new place, hence memmove. count must not exceed size_, or the
// subtraction wraps around; offsets into the buffer that a caller still holds become stale.
void RequestReader::Consume(std::size_t count) {
  std::memmove(data_.get(), data_.get() + count, size_ - count);
  size_ -= count;
}

std::string_view RequestHead::Header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (SameName(field, name)) return value;
  }
  return {};
}

ReadOutcome RequestReader::Read(ByteSource& source, int timeout_ms, RequestHead& head) {
  // One deadline covers the whole head: each Receive gets only the time left, so a client sending
  // single bytes cannot stretch it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  Consume(start_);
  start_ = 0;
  started_ = false;
  std::size_t line_start = 0;  // the line being scanned
  std::size_t scanned = 0;     // bytes of that line known to hold no line feed
  std::size_t lines = 0;       // complete lines of this head, the request line included
  std::size_t fields_start = 0;
  for (;;) {
    if (lines == 0) {
      // Blank lines before a request line are ignored, as clients may send one after a body.
      std::size_t skip = 0;
      while (skip < size_ && (data_[skip] == '\r' || data_[skip] == '\n')) ++skip;
      if (skip > 0) {
        Consume(skip);
        scanned = 0;
      }
    }
    started_ = started_ || size_ > 0;
    for (;;) {
      const std::size_t feed = Bytes().find('\n', scanned);
      const std::size_t limit = lines == 0 ? limits_.request_line_bytes : limits_.header_line_bytes;
      const ReadOutcome too_long =
          lines == 0 ? ReadOutcome::Uri_too_long : ReadOutcome::Headers_too_large;
      if (feed == std::string::npos) {
        // A carriage return may still end the line: one byte of slack.
        if (size_ - line_start > limit + 1) return too_long;
        if (lines > 0 && size_ - fields_start > limits_.header_block_bytes) {
          return ReadOutcome::Headers_too_large;
        }
        // The search resumes here once more bytes arrive, while line_start stays at the beginning
        // of the unfinished line.
        scanned = size_;
        break;
      }
      std::size_t length = feed - line_start;
      if (length > 0 && data_[feed - 1] == '\r') --length;
      if (length > limit) return too_long;
      // An empty line after the request line ends the head. The block given to Parse stops before
      // it, and start_ goes just past its line feed, to whatever follows.
      if (lines > 0 && length == 0) {
        start_ = feed + 1;
        return Parse(Bytes().substr(0, line_start), head);
      }
      ++lines;
      line_start = scanned = feed + 1;
      if (lines == 1) fields_start = line_start;
      // lines counts the request line too, hence the subtraction: with a limit of 100, the 101st
      // field is refused.
      if (lines - 1 > limits_.header_count ||
          line_start - fields_start > limits_.header_block_bytes) {
        return ReadOutcome::Headers_too_large;
      }
    }

    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Reached only when the buffer holds no complete head, so a request already buffered is
    // returned even with no time left. A remainder under one millisecond counts as zero.
    if (left.count() <= 0) return ReadOutcome::Timed_out;
    // The limits above keep a head, and what came after it, well within the buffer.
    const std::size_t room = std::min(kReceiveBytes, capacity_ - size_);
    if (room == 0) return ReadOutcome::Headers_too_large;
    const ssize_t got = source.Receive(data_.get() + size_, room, static_cast<int>(left.count()));
    if (got > 0) size_ += static_cast<std::size_t>(got);
    // kTimedOut is negative as well, so it must be tested before the general case that reports
    // Closed.
    if (got == ByteSource::kTimedOut) return ReadOutcome::Timed_out;
    if (got <= 0) return ReadOutcome::Closed;
  }
}

// The views cut from block point into the reader's buffer; storing them in head copies the text,
// so head outlives later reads. After a refusal head may be partly filled, so its contents count
// only with Request.
ReadOutcome RequestReader::Parse(std::string_view block, RequestHead& head) const {
  head = RequestHead{};
  std::vector<std::string_view> lines;
  while (!block.empty()) {
    const std::size_t feed = block.find('\n');
    std::string_view line = block.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    block.remove_prefix(feed == std::string_view::npos ? block.size() : feed + 1);
  }
  if (lines.empty()) return ReadOutcome::Bad_request;

  // method SP request-target SP HTTP-version, single spaces.
  const std::string_view request_line = lines.front();
  const std::size_t first_space = request_line.find(' ');
  const std::size_t second_space = first_space == std::string_view::npos
                                       ? std::string_view::npos
                                       : request_line.find(' ', first_space + 1);
  if (second_space == std::string_view::npos) return ReadOutcome::Bad_request;
  const std::string_view method = request_line.substr(0, first_space);
  const std::string_view target =
      request_line.substr(first_space + 1, second_space - first_space - 1);
  const std::string_view version = request_line.substr(second_space + 1);
  if (!IsToken(method) || target.empty()) return ReadOutcome::Bad_request;
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return ReadOutcome::Bad_request;
  }
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // A stray space in the target is caught here: "GET /a b HTTP/1.1" leaves "b HTTP/1.1" as the
  // version, which is not 8 characters long.
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !is_digit(version[5]) ||
      version[6] != '.' || !is_digit(version[7])) {
    return ReadOutcome::Bad_request;
  }
  if (version[5] != '1' || version[7] > '1') return ReadOutcome::Version_not_supported;
  head.method = method;
  head.target = target;
  head.minor_version = version[7] - '0';

  std::size_t hosts = 0;
  std::size_t lengths = 0;
  bool chunked_or_coded = false;
  std::string_view length_value;
  std::string_view connection;
  head.headers.reserve(lines.size() - 1);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Read ends the block before the first empty line, so each field line has a first character
    // for front() to look at.
    const std::string_view line = lines[i];
    // A line starting with a blank continues the previous field (obsolete folding): refused.
    if (line.front() == ' ' || line.front() == '\t') return ReadOutcome::Bad_request;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return ReadOutcome::Bad_request;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = TrimOptionalWhitespace(line.substr(colon + 1));
    // Refuses an empty name and a blank before the colon, as in "Host : x".
    if (!IsToken(name)) return ReadOutcome::Bad_request;
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t') || byte == 0x7f) return ReadOutcome::Bad_request;
    }
    if (SameName(name, "Host")) ++hosts;
    if (SameName(name, "Content-Length")) {
      ++lengths;
      length_value = value;
    }
    if (SameName(name, "Transfer-Encoding")) chunked_or_coded = true;
    if (SameName(name, "Connection")) connection = value;
    head.headers.emplace_back(name, value);
  }

  // A request must name one host (HTTP/1.1), and its body must be framed one way only.
  if (hosts > 1 || (hosts == 0 && head.minor_version == 1)) return ReadOutcome::Bad_request;
  if (lengths > 1 || (lengths == 1 && chunked_or_coded)) return ReadOutcome::Bad_request;
  if (lengths == 1) {
    // The number itself is never computed: 18 digits fit a 64-bit integer, and below only a
    // nonzero digit matters, so "000" announces no body while "010" does.
    if (length_value.empty() || length_value.size() > 18) return ReadOutcome::Bad_request;
    for (const char c : length_value) {
      if (!is_digit(c)) return ReadOutcome::Bad_request;
    }
    head.carries_body = length_value.find_first_not_of('0') != std::string_view::npos;
  }
  head.carries_body = head.carries_body || chunked_or_coded;
  // The default depends on the version: HTTP/1.1 stays open unless the client says close, HTTP/1.0
  // closes unless it asks for keep-alive.
  head.keep_alive = head.minor_version == 1 ? !HasOption(connection, "close")
                                            : HasOption(connection, "keep-alive");
  return ReadOutcome::Request;
}

}  // namespace velmora::server
