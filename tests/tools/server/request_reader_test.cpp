/*
 * Drives RequestReader with scripted byte sources instead of sockets, so that the split of the
 * bytes, the time-outs and the close are under the test's control. ChunkSource replays fixed
 * chunks, and ReadOne wraps it for tests that need a single head from a fresh reader. The
 * pipelining test keeps one reader across several Read calls, because bytes received beyond one
 * head belong to the next. TricklingSource spends real time, and so serves the test of the time
 * limit.
 */
#include "tools/server/request_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velmora::server {
namespace {

// Hands out its chunks one per Receive, then reports a time-out (or a close).
class ChunkSource final : public ByteSource {
 public:
  explicit ChunkSource(std::vector<std::string> chunks, bool close_at_end = false)
      : chunks_(std::move(chunks)), close_at_end_(close_at_end) {}

  // The time-out argument is ignored: a source that has run dry answers at once, so tests of
  // unfinished heads take no real waiting time.
  ssize_t Receive(char* into, std::size_t size, int) override {
    // A return of 0 stands for a closed connection, so a chunk must not be empty: it would look
    // like a close.
    if (next_ == chunks_.size()) return close_at_end_ ? 0 : kTimedOut;
    std::string& chunk = chunks_[next_];
    const std::size_t count = std::min(size, chunk.size());
    std::copy_n(chunk.data(), count, into);
    // A chunk larger than the caller's buffer is handed out in parts. What is left stays at the
    // front for the next call, and next_ moves on only when nothing remains.
    chunk.erase(0, count);
    if (chunk.empty()) ++next_;
    // Counts only calls that delivered bytes, since a time-out or close has returned above.
    ++calls;
    return static_cast<ssize_t>(count);
  }

  int calls = 0;

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
  bool close_at_end_;
};

ReadOutcome ReadOne(const std::string& bytes, RequestHead& head) {
  ChunkSource source({bytes});
  RequestReader reader;
  return reader.Read(source, 1000, head);
}

struct HeadCase {
  std::string bytes;
  ReadOutcome outcome;
  // The defaults fit a plain HTTP/1.1 request, so a row names these two only when it expects
  // something else. They are not looked at for refused heads.
  bool keep_alive = true;
  bool carries_body = false;
};

TEST(RequestReader, WellFormedAndMalformedHeads) {
  using O = ReadOutcome;
  const std::string host = "Host: h\r\n";
  // Each refused row breaks one rule in an otherwise ordinary request. Two equal Content-Length
  // fields are refused just like conflicting ones, and the 20-digit length is more than 64 bits
  // can hold. The row with a zero byte passes its length, 12, because a string built from the bare
  // literal would end at that byte.
  const HeadCase cases[] = {
      {"GET /a HTTP/1.1\r\n" + host + "\r\n", O::Request},
      {"GET /a HTTP/1.1\nHost: h\n\n", O::Request},                 // bare line feeds
      {"\r\n\r\nGET /a HTTP/1.1\r\n" + host + "\r\n", O::Request},  // blank lines first
      {"GET /a HTTP/1.0\r\n\r\n", O::Request, false},               // 1.0 needs no Host
      {"GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", O::Request, true},
      {"GET /a HTTP/1.1\r\n" + host + "Connection: Keep-Alive, CLOSE\r\n\r\n", O::Request, false},
      {"GET /a HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", O::Request},
      {"POST /a HTTP/1.1\r\n" + host + "Content-Length: 12\r\n\r\n", O::Request, true, true},
      {"POST /a HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", O::Request, true,
       true},
      {"GET /a HTTP/1.1\r\n" + host + "X-Blank:\r\nX-Tab: a\tb\r\n\r\n", O::Request},
      {"GET /a\r\n" + host + "\r\n", O::Bad_request},  // no version
      {"GET\r\n" + host + "\r\n", O::Bad_request},
      {"GET /a HTTP/1.1 \r\n" + host + "\r\n", O::Bad_request},  // trailing space
      {"GET  /a HTTP/1.1\r\n" + host + "\r\n", O::Bad_request},  // empty target
      {"G(T /a HTTP/1.1\r\n" + host + "\r\n", O::Bad_request},   // not a method token
      {" GET /a HTTP/1.1\r\n" + host + "\r\n", O::Bad_request},
      {"GET /a\x01z HTTP/1.1\r\n" + host + "\r\n", O::Bad_request},  // control byte
      {"GET /a HTTQ/1.1\r\n" + host + "\r\n", O::Bad_request},
      {"GET /a HTTP/1.10\r\n" + host + "\r\n", O::Bad_request},
      {"GET /a HTTP/2.0\r\n" + host + "\r\n", O::Version_not_supported},
      {"GET /a HTTP/1.2\r\n" + host + "\r\n", O::Version_not_supported},
      {"GET /a HTTP/1.1\r\n\r\n", O::Bad_request},                               // 1.1 without Host
      {"GET /a HTTP/1.1\r\n" + host + "host: i\r\n\r\n", O::Bad_request},        // two hosts
      {"GET /a HTTP/1.1\r\n" + host + "X-A: 1\r\n  2\r\n\r\n", O::Bad_request},  // folded
      {"GET /a HTTP/1.1\r\n" + host + "X-A: 1\r\n\t2\r\n\r\n", O::Bad_request},
      {"GET /a HTTP/1.1\r\n" + host + "no colon here\r\n\r\n", O::Bad_request},
      {"GET /a HTTP/1.1\r\n" + host + "X-A : 1\r\n\r\n", O::Bad_request},  // blank before colon
      {"GET /a HTTP/1.1\r\n" + host + ": 1\r\n\r\n", O::Bad_request},
      {"GET /a HTTP/1.1\r\n" + host + std::string("X-A: a\0b\r\n\r\n", 12), O::Bad_request},
      {"GET /a HTTP/1.1\r\n" + host + "X-A: a\rb\r\n\r\n", O::Bad_request},  // lone return
      {"POST /a HTTP/1.1\r\n" + host + "Content-Length: 5\r\nContent-Length: 5\r\n\r\n",
       O::Bad_request},
      {"POST /a HTTP/1.1\r\n" + host + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
       O::Bad_request},
      {"POST /a HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n", O::Bad_request},
      {"POST /a HTTP/1.1\r\n" + host + "Content-Length: 1 2\r\n\r\n", O::Bad_request},
      {"POST /a HTTP/1.1\r\n" + host + "Content-Length: 99999999999999999999\r\n\r\n",
       O::Bad_request},
      {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", O::Uri_too_long},
      {"GET /a HTTP/1.1\r\n" + host + "X-A: " + std::string(9000, 'a') + "\r\n\r\n",
       O::Headers_too_large},
  };
  for (const HeadCase& c : cases) {
    RequestHead head;
    const ReadOutcome outcome = ReadOne(c.bytes, head);
    EXPECT_EQ(static_cast<int>(outcome), static_cast<int>(c.outcome)) << c.bytes;
    // A wrong outcome has already been reported above. The fields of the head are compared only
    // when a request was both expected and read.
    if (outcome != ReadOutcome::Request || c.outcome != ReadOutcome::Request) continue;
    EXPECT_EQ(head.target, "/a") << c.bytes;
    EXPECT_EQ(head.keep_alive, c.keep_alive) << c.bytes;
    EXPECT_EQ(head.carries_body, c.carries_body) << c.bytes;
  }
}

TEST(RequestReader, FieldsKeepTheirOrderAndAreFoundInAnyCase) {
  RequestHead head;
  ASSERT_EQ(ReadOne("HEAD /x?y=1 HTTP/1.1\r\nHost: a:8080\r\nrange:  bytes=0-9 \r\n"
                    "Authorization: Basic dTpw\r\n\r\n",
                    head),
            ReadOutcome::Request);
  EXPECT_EQ(head.method, "HEAD");
  // The query is still part of the target here; DecodeRequestPath is what cuts it off.
  EXPECT_EQ(head.target, "/x?y=1");
  EXPECT_EQ(head.minor_version, 1);
  // The blanks around the value, two before and one after, are not part of it.
  EXPECT_EQ(head.Header("RANGE"), "bytes=0-9");
  EXPECT_EQ(head.Header("authorization"), "Basic dTpw");
  // An absent field reads as an empty string.
  EXPECT_EQ(head.Header("Cookie"), "");
  // Must stop the test on failure, as the next check indexes into the list.
  ASSERT_EQ(head.headers.size(), 3u);
  EXPECT_EQ(head.headers[1].first, "range");
}

TEST(RequestReader, LimitsAreKeptBeforeTheHeadEnds) {
  // Each source ends without a blank line: the reader must refuse from what it has, not wait.
  const std::string start = "GET /a HTTP/1.1\r\nHost: h\r\n";
  // With Host this makes 102 fields in only 926 bytes, so the refusal has to come from the number
  // of fields and not from their size.
  std::string many_fields = start;
  for (int i = 0; i < 101; ++i) many_fields += "X-" + std::to_string(i) + ": v\r\n";
  // Each line is 7005 bytes plus its line end, shorter than the 8005-byte line accepted in the
  // last case. Five of them make a head of 35061 bytes, so it is the total that is refused.
  std::string big_block = start;
  for (int i = 0; i < 5; ++i)
    big_block += "X-" + std::to_string(i) + ": " + std::string(7000, 'v') + "\r\n";
  // The first two rows lack even the end of their long line. The last row shows the other side:
  // nothing is over a limit, so the reader goes on asking until the source times out.
  const std::pair<std::string, ReadOutcome> cases[] = {
      {"GET /" + std::string(9000, 'a'), ReadOutcome::Uri_too_long},
      {start + "X-A: " + std::string(9000, 'a'), ReadOutcome::Headers_too_large},
      {many_fields, ReadOutcome::Headers_too_large},
      {big_block, ReadOutcome::Headers_too_large},
      {start + "X-A: " + std::string(8000, 'a') + "\r\n", ReadOutcome::Timed_out},  // within limits
  };
  for (const auto& [bytes, expected] : cases) {
    RequestHead head;
    EXPECT_EQ(static_cast<int>(ReadOne(bytes, head)), static_cast<int>(expected))
        << bytes.substr(0, 40) << "... " << bytes.size() << " bytes";
  }
}

TEST(RequestReader, PipelinedRequestsSplitAnywhereAcrossReads) {
  const std::string stream =
      "GET /1 HTTP/1.1\r\nHost: h\r\n\r\nHEAD /2 HTTP/1.1\r\nHost: h\r\nRange: bytes=1-2\r\n\r\n"
      "GET /3 HTTP/1.0\r\n\r\n";
  // The stream is 94 bytes long, so this runs from 94 single bytes to one chunk with everything.
  // At 30, the first chunk holds the whole 28-byte first request and 2 bytes of the second.
  for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < stream.size(); at += piece)
      chunks.push_back(stream.substr(at, piece));
    ChunkSource source(chunks, true);
    RequestReader reader;
    // One head is reused for all reads, so values left over from an earlier request would show in
    // the checks below.
    RequestHead head;
    ASSERT_EQ(reader.Read(source, 1000, head), ReadOutcome::Request) << piece;
    EXPECT_EQ(head.target, "/1") << piece;
    ASSERT_EQ(reader.Read(source, 1000, head), ReadOutcome::Request) << piece;
    EXPECT_EQ(head.method, "HEAD") << piece;
    EXPECT_EQ(head.Header("Range"), "bytes=1-2") << piece;
    ASSERT_EQ(reader.Read(source, 1000, head), ReadOutcome::Request) << piece;
    EXPECT_EQ(head.target, "/3") << piece;
    // The two requests before it were HTTP/1.1; this one is 1.0 without a Connection field.
    EXPECT_FALSE(head.keep_alive) << piece;
    EXPECT_FALSE(reader.HasBuffered()) << piece;
    // The close comes between requests with nothing buffered, so it is reported as Closed and not
    // as a malformed head.
    EXPECT_EQ(reader.Read(source, 1000, head), ReadOutcome::Closed) << piece;
  }
  // Requests that came in one read are answered without reading again.
  ChunkSource source({stream});
  RequestReader reader;
  RequestHead head;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(reader.Read(source, 1000, head), ReadOutcome::Request);
  // All three heads came from a single delivery, which also needs the reader to offer room for at
  // least 94 bytes at once.
  EXPECT_EQ(source.calls, 1);
}

// Sends one byte of a request head every `gap`, for as long as the reader keeps asking.
class TricklingSource final : public ByteSource {
 public:
  explicit TricklingSource(std::chrono::milliseconds gap) : gap_(gap) {}
  ssize_t Receive(char* into, std::size_t, int timeout_ms) override {
    // Waits out the time allowed, as a socket would, when the next byte would come too late.
    if (std::chrono::milliseconds(timeout_ms) < gap_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
      return kTimedOut;
    }
    std::this_thread::sleep_for(gap_);
    *into = kHead[sent_++ % (sizeof(kHead) - 1)];
    return 1;
  }

 private:
  // Holds no blank line, so the head never ends even when the text repeats. The index leaves out
  // the closing zero byte.
  static constexpr char kHead[] = "GET /a HTTP/1.1\r\nX-Slow: ";
  std::chrono::milliseconds gap_;
  std::size_t sent_ = 0;
};

TEST(RequestReader, TheTimeLimitHoldsForTheWholeHead) {
  // A client sending a byte now and then is cut off after the time limit, however short each
  // wait for a byte is.
  TricklingSource slow(std::chrono::milliseconds(10));
  RequestReader reader;
  RequestHead head;
  const auto began = std::chrono::steady_clock::now();
  // Each byte comes after about 10 ms, well within 200 ms, so a limit restarted for every byte
  // would never run out. At most about 20 bytes arrive, too few to reach a size limit.
  EXPECT_EQ(reader.Read(slow, 200, head), ReadOutcome::Timed_out);
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_TRUE(reader.StartedHead());
  // The lower bound leaves 10 ms of slack for rounding, and the upper one is wide because sleeps
  // can overrun on a busy machine.
  EXPECT_GE(took, std::chrono::milliseconds(190));
  EXPECT_LT(took, std::chrono::milliseconds(2000));

  // A silent client has not begun a request.
  ChunkSource silent({});
  RequestReader idle;
  EXPECT_EQ(idle.Read(silent, 50, head), ReadOutcome::Timed_out);
  // StartedHead tells apart the two time-outs, which have the same outcome.
  EXPECT_FALSE(idle.StartedHead());
}

}  // namespace
}  // namespace velmora::server
