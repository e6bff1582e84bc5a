/*
 * Runs the content server on a real socket and checks its answers, its log and its shutdown from
 * the client's side. The ContentTree fixture lays out a fresh root and an outside folder for each
 * test; a test starts a ServerThread on it, asserts that it runs, and then sends requests. Fetch
 * serves where an ordinary client will do, while raw exchanges and plain sockets send what such a
 * client would tidy up or could not time. TakeAnswer cuts a raw reply stream into single answers.
 * Log checks come after the requests and ask for as many lines as those should have produced.
 */
#include "tools/server/content_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/self_signed_certificate.h"
#include "tests/tools/server/server_test_support.h"

namespace velmora::server {
namespace {

using testing::Fetch;
using testing::FetchOptions;
using testing::RawGetStatus;
using testing::ServerThread;
using testing::TempFolder;

constexpr const char* kArchive = "AssetBundles/Linux/Woman AXEL 2 Turns.zip";
// The same path as kArchive with each space escaped as %20, so fetching it also checks that the
// server decodes escapes before it looks for the file.
constexpr const char* kArchiveUrl = "/AssetBundles/Linux/Woman%20AXEL%202%20Turns.zip";
// Written only outside the root, so finding this text in an answer proves that a path or link led
// out.
constexpr const char* kSecret = "outside-the-root-secret";

// A content tree with a version file, a catalogue, a multi-chunk archive, an empty file, a
// folder, a hidden file and links pointing in and out of the root; and a secret beside it.
class ContentTree : public ::testing::Test {
 protected:
  // Runs before each test, so files one test adds or cuts short do not reach the next. The pipe
  // has no writer: an ordinary blocking open for reading would hang on it, so a server that opened
  // it before checking its type would stall instead of answering.
  void SetUp() override {
    // 700,000 bytes, so the last valid offset is 699999; the range tables below depend on this
    // size.
    archive = testing::PatternBytes(700 * 1000);
    tree.Write("AppVersion_Linux.txt", "1.25\n");
    tree.Write("AssetBundles/Linux/AssetBundlesList_Linux.json",
               "{\"Asset_bundle_files_list\":[]}");
    tree.Write(kArchive, archive);
    tree.Write("empty.bin", "");
    tree.Write("AssetBundles/Linux/Sub/inner.txt", "inner");
    tree.Write(".credentials", "u:pw\n");
    outside.Write("secret.txt", kSecret);
    std::filesystem::create_symlink(outside / "secret.txt", tree / "escape.txt");
    std::filesystem::create_symlink(outside.Path(), tree / "escape_dir");
    std::filesystem::create_symlink(tree / "AppVersion_Linux.txt", tree / "inside_link.txt");
    // The same kinds of links written relative to where they lie.
    const std::string outside_name = std::filesystem::path(outside.Path()).filename().string();
    // A relative target is resolved from the folder the link lies in, so this works only while
    // both temporary folders share a parent.
    std::filesystem::create_symlink("../" + outside_name + "/secret.txt",
                                    tree / "relative_escape.txt");
    // The link lies two folders deep, so two ".." steps end at the root and do not leave it.
    std::filesystem::create_symlink("../../AppVersion_Linux.txt",
                                    tree / "AssetBundles/Linux/relative_link.txt");
    ::mkfifo((tree / "AssetBundles/Linux/pipe.zip").c_str(), 0644);
  }

  // Sets only the root and leaves the rest at its defaults; tests needing authentication or TLS
  // change the returned copy before starting the server.
  ServerOptions Options() const {
    ServerOptions options;
    options.root = tree.Path();
    return options;
  }

  // Both folders belong to the fixture, and the servers are locals of the test bodies, so a server
  // is gone before the folders it reads are destroyed.
  TempFolder tree;
  TempFolder outside;
  // The archive's bytes as written to disk, kept in memory as the expected body for whole and
  // partial downloads.
  std::string archive;
};

TEST_F(ContentTree, ServesFilesWithLengthAndType) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  struct Case {
    std::string url;
    std::string body;
    std::string type;
  };
  const Case cases[] = {
      {"/AppVersion_Linux.txt", "1.25\n", "text/plain; charset=utf-8"},
      {"/AssetBundles/Linux/AssetBundlesList_Linux.json", "{\"Asset_bundle_files_list\":[]}",
       "application/json"},
      {kArchiveUrl, archive, "application/zip"},
      {"/empty.bin", "", "application/octet-stream"},
      {"/inside_link.txt", "1.25\n", "text/plain; charset=utf-8"},  // a link kept inside
      {"/AssetBundles/Linux/relative_link.txt", "1.25\n", "text/plain; charset=utf-8"},
      {"/AppVersion_Linux.txt?cache=1", "1.25\n", "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    const testing::FetchResult got = Fetch(server.Url(c.url));
    EXPECT_EQ(got.status, 200) << c.url;
    // Compared inside EXPECT_TRUE so that a mismatch reports the size instead of printing 700,000
    // bytes.
    EXPECT_TRUE(got.body == c.body) << c.url << ": " << got.body.size() << " bytes";
    EXPECT_EQ(got.Header("content-length"), std::to_string(c.body.size())) << c.url;
    EXPECT_EQ(got.Header("content-type"), c.type) << c.url;
    EXPECT_EQ(got.Header("accept-ranges"), "bytes") << c.url;
  }
}

TEST_F(ContentTree, HeadAnswersLikeGetWithoutBody) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  const auto get = Fetch(server.Url(kArchiveUrl));
  FetchOptions head;
  head.head = true;
  const auto got = Fetch(server.Url(kArchiveUrl), head);
  EXPECT_EQ(got.status, 200);
  EXPECT_TRUE(got.body.empty());
  EXPECT_EQ(got.Header("content-length"), std::to_string(archive.size()));
  // Both methods must describe the same file state, so the tag from HEAD has to equal the one from
  // GET.
  EXPECT_EQ(got.Header("etag"), get.Header("etag"));
  EXPECT_FALSE(got.Header("last-modified").empty());
  // The same options still ask for HEAD. Both ends of a range are inclusive, so 10-19 announces 10
  // bytes, although no body follows.
  head.range = "10-19";
  EXPECT_EQ(Fetch(server.Url(kArchiveUrl), head).Header("content-length"), "10");
  EXPECT_EQ(Fetch(server.Url("/missing"), head).status, 404);
}

TEST_F(ContentTree, SingleRanges) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  const std::string total = std::to_string(archive.size());
  const std::size_t n = archive.size();
  struct Case {
    std::string range;
    long status;
    std::size_t first;
    std::size_t length;
  };
  // `first` and `length` name the expected slice of the archive. With n = 700000, "-500" starts at
  // 699500, and 262100-262200 holds 262200 - 262100 + 1 = 101 bytes. "700000-" is one past the
  // last byte and so cannot be satisfied, while "699990-800000" still has 10 bytes to give.
  const Case cases[] = {
      {"0-99", 206, 0, 100},
      {"-500", 206, n - 500, 500},          // suffix
      {"262100-262200", 206, 262100, 101},  // across the server's read chunks
      {"699990-", 206, 699990, 10},
      {"699990-800000", 206, 699990, 10},  // cut at the end
      {"0-", 206, 0, n},
      {"700000-", 416, 0, 0},  // starts past the end
      {"900000-900010", 416, 0, 0},
      {"0-1,5-6", 200, 0, n},  // several ranges: the whole file
  };
  for (const Case& c : cases) {
    FetchOptions options;
    options.range = c.range;
    const auto got = Fetch(server.Url(kArchiveUrl), options);
    EXPECT_EQ(got.status, c.status) << c.range;
    EXPECT_TRUE(got.Has("content-length")) << c.range;
    // A 416 answer carries the file's size after "*" and a body of its own, so its length is
    // compared with that body. The slice checks below do not apply, hence the continue.
    if (c.status == 416) {
      EXPECT_EQ(got.Header("content-range"), "bytes */" + total) << c.range;
      EXPECT_EQ(got.Header("content-length"), std::to_string(got.body.size())) << c.range;
      continue;
    }
    EXPECT_TRUE(got.body == archive.substr(c.first, c.length)) << c.range;
    EXPECT_EQ(got.Header("content-length"), std::to_string(c.length)) << c.range;
    // The header names the last byte, not the count: "-500" must give "bytes
    // 699500-699999/700000". The 200 answer for several ranges skips this check.
    if (c.status == 206) {
      EXPECT_EQ(got.Header("content-range"), "bytes " + std::to_string(c.first) + "-" +
                                                 std::to_string(c.first + c.length - 1) + "/" +
                                                 total)
          << c.range;
    }
  }
  // An empty file has no byte 0, so even the smallest range cannot be satisfied.
  FetchOptions empty_range;
  empty_range.range = "0-0";
  EXPECT_EQ(Fetch(server.Url("/empty.bin"), empty_range).status, 416);
}

TEST_F(ContentTree, NoListingsHiddenOrMissingFiles) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  // Covers folders with and without a closing slash, a hidden file that does exist, the archive's
  // name without its extension, and a path that goes on below a regular file.
  for (const char* url : {"/", "/AssetBundles", "/AssetBundles/", "/AssetBundles/Linux/Sub/",
                          "/missing.zip", "/AssetBundles/Linux/missing.zip", "/.credentials",
                          "/AssetBundles/Linux/Woman%20AXEL%202%20Turns", "/empty.bin/x"}) {
    const auto got = Fetch(server.Url(url));
    EXPECT_EQ(got.status, 404) << url;
    EXPECT_EQ(got.Header("content-length"), std::to_string(got.body.size())) << url;
    // "inner" occurs in both the name and the text of the file in Sub, so a folder listing would
    // show it as well as the content.
    EXPECT_EQ(got.body.find("inner"), std::string::npos) << url;
  }
}

TEST_F(ContentTree, PathsOutsideTheRootAreRefused) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  // Sent byte for byte as written; URL libraries would clean most of them up first.
  struct Case {
    std::string target;
    int status;
  };
  // An absolute path, so it starts with "/". substr(1) below removes that slash where the target
  // already supplies one; the cases that keep it test doubled and tripled slashes.
  const std::string outside_absolute = outside / "secret.txt";
  // 400 is expected where the target itself is unacceptable: a ".." step, a backslash, a NUL, a
  // broken escape or no leading slash, whether written plainly or escaped. 404 is expected where
  // the target is well formed but leads to nothing the server will serve, so a link pointing out
  // looks the same as a missing file.
  const Case cases[] = {
      {"/../etc/passwd", 400},
      {"/%2e%2e/etc/passwd", 400},
      {"/a/%2e%2e/%2e%2e/etc/passwd", 400},
      {"/AssetBundles/../../" + outside_absolute.substr(1), 400},
      {"/%2e%2e%2f%2e%2e%2fetc%2fpasswd", 400},
      {"/AppVersion_Linux.txt%00.zip", 400},
      {"/a%00", 400},
      {"/..\\..\\etc\\passwd", 400},
      {"/%5c..%5cetc%5cpasswd", 400},
      {"/AssetBundles\\Linux", 400},
      {"/%zz", 400},
      {"etc/passwd", 400},
      {"/" + outside_absolute, 404},  // absolute paths are read inside the root
      {"//" + outside_absolute, 404},
      {"/escape.txt", 404},                   // a link inside pointing out
      {"/relative_escape.txt", 404},          // the same link written as "../…"
      {"/AssetBundles/Linux/pipe.zip", 404},  // not a regular file: never opened
      {"/escape_dir/secret.txt", 404},        // a folder link pointing out
      {"/escape_dir/", 404},
  };
  for (const Case& c : cases) {
    std::string answer;
    EXPECT_EQ(RawGetStatus(server.Port(), c.target, &answer), c.status) << c.target;
    EXPECT_EQ(answer.find(kSecret), std::string::npos) << c.target;
    // "root:" is how /etc/passwd usually begins, so this catches a leak of that file whatever the
    // status says.
    EXPECT_EQ(answer.find("root:"), std::string::npos) << c.target;
    // Refusals must state their length too, since a client on a kept connection needs it to find
    // where the answer ends.
    EXPECT_NE(answer.find("Content-Length:"), std::string::npos) << c.target;
  }
  // The same server still serves the tree afterwards.
  EXPECT_EQ(RawGetStatus(server.Port(), "/AppVersion_Linux.txt"), 200);
}

TEST_F(ContentTree, ParallelDownloadsGetTheirOwnBytes) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  constexpr int kClients = 8;
  std::vector<std::thread> clients;
  // Sized before the threads start, with one slot per client. Each thread writes only its own
  // element and the vector never grows meanwhile, so no lock is needed.
  std::vector<int> right(kClients, 0);
  for (int i = 0; i < kClients; ++i) {
    // `i` is captured by value because the loop goes on changing it. The other captures are
    // references, which hold because the threads are joined before this test returns.
    clients.emplace_back([&, i] {
      // Ranges start 80,000 bytes apart and are 100,000 long, so neighbours overlap by 20,000 and
      // a mixed-up buffer would show. The last one, 560000-659999, still lies inside the archive
      // and is not cut.
      const std::size_t first = static_cast<std::size_t>(i) * 80000;
      FetchOptions options;
      options.range = std::to_string(first) + "-" + std::to_string(first + 99999);
      for (int round = 0; round < 3; ++round) {
        const auto got = Fetch(server.Url(kArchiveUrl), options);
        // The condition adds 1 for a correct round and 0 otherwise, so a client with no failure
        // ends at 3.
        right[static_cast<std::size_t>(i)] +=
            got.status == 206 && got.body == archive.substr(first, 100000);
      }
    });
  }
  // The results may be read only after every thread is joined.
  for (std::thread& client : clients) client.join();
  for (int i = 0; i < kClients; ++i)
    EXPECT_EQ(right[static_cast<std::size_t>(i)], 3) << "client " << i;
}

// One answer read off the front of `bytes`: status line, headers and, unless the request was a
// HEAD, a body of Content-Length bytes. Consumes what it read; status 0 when nothing parses.
struct RawAnswer {
  int status = 0;
  // Header values are kept as the text that was sent and stay empty when the header is absent.
  std::string content_length;
  std::string content_range;
  std::string body;
};
// Call it once per expected answer, in the order of the requests, because each call starts where
// the last one stopped. `head` must match the request: a HEAD answer announces a length without
// sending a body, and reading one would swallow the answers behind it. When nothing parses,
// `bytes` is left as it was.
RawAnswer TakeAnswer(std::string& bytes, bool head) {
  RawAnswer answer;
  const std::size_t end = bytes.find("\r\n\r\n");
  if (bytes.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return answer;
  // Keeps the line end of the last header, so each header line has "\r\n" on both sides and the
  // lookup below needs no special case.
  const std::string headers = bytes.substr(0, end + 2);
  // The three digits follow the nine characters of "HTTP/1.1 ".
  answer.status = std::atoi(headers.substr(9, 3).c_str());
  const auto value = [&](const std::string& name) {
    // Starting the search at a line break keeps the name from matching inside another header or
    // its value. The spelling must match exactly, unlike HTTP itself, which ignores case in names.
    const std::size_t at = headers.find("\r\n" + name + ": ");
    if (at == std::string::npos) return std::string();
    // The 4 covers "\r\n" before the name and ": " after it.
    const std::size_t start = at + name.size() + 4;
    return headers.substr(start, headers.find("\r\n", start) - start);
  };
  answer.content_length = value("Content-Length");
  answer.content_range = value("Content-Range");
  // An absent Content-Length converts to 0, so the body is then empty and leftover bytes stay
  // visible to the caller's final check for an empty string.
  const std::size_t length = head ? 0 : std::strtoull(answer.content_length.c_str(), nullptr, 10);
  answer.body = bytes.substr(end + 4, length);
  // A body shorter than announced takes everything that is left, and the caller sees it as a wrong
  // body.
  bytes.erase(0, std::min(bytes.size(), end + 4 + length));
  return answer;
}

TEST_F(ContentTree, KeptAliveConnectionAnswersPipelinedRequestsInOrder) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  // All requests leave in one write, so several wait in the server's read buffer while the
  // archive's body goes out from the file.
  const std::string host = " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // `host` ends after the Host line, so each request adds either a blank line or more headers and
  // then a blank line. Only the last one asks to close, which ends the exchange.
  std::string answers = testing::RawExchange(
      server.Port(), "GET " + std::string(kArchiveUrl) + host + "\r\n" + "HEAD " + kArchiveUrl +
                         host + "\r\n" + "GET " + kArchiveUrl + host +
                         "Range: bytes=262140-262149\r\n\r\n" + "GET /missing.zip" + host + "\r\n" +
                         "GET /AppVersion_Linux.txt" + host + "Connection: close\r\n\r\n");
  const RawAnswer whole = TakeAnswer(answers, false);
  EXPECT_EQ(whole.status, 200);
  EXPECT_TRUE(whole.body == archive) << whole.body.size() << " bytes";
  const RawAnswer head = TakeAnswer(answers, true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.content_length, std::to_string(archive.size()));
  // This answer can be read correctly only if the HEAD before it sent no body. The range
  // 262140-262149 lies on both sides of byte 262144.
  const RawAnswer range = TakeAnswer(answers, false);
  EXPECT_EQ(range.status, 206);
  EXPECT_EQ(range.content_range, "bytes 262140-262149/" + std::to_string(archive.size()));
  EXPECT_EQ(range.body, archive.substr(262140, 10));
  const RawAnswer missing = TakeAnswer(answers, false);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.content_length, std::to_string(missing.body.size()));
  const RawAnswer last = TakeAnswer(answers, false);
  EXPECT_EQ(last.status, 200);
  EXPECT_EQ(last.body, "1.25\n");
  EXPECT_TRUE(answers.empty()) << answers.size() << " bytes after the last answer";
  // The log holds each request once its answer has gone out, in order.
  const std::string log = server.LogOfLines(5);
  // The log shows the target with its escapes as sent, then the status and the body bytes: 700000
  // for the GET and 0 for the HEAD of the same file.
  const std::size_t first = log.find("\"GET " + std::string(kArchiveUrl) + "\" 200 700000\n");
  const std::size_t after = log.find("\"HEAD " + std::string(kArchiveUrl) + "\" 200 0\n");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_NE(after, std::string::npos) << log;
  EXPECT_LT(first, after) << log;
}

TEST_F(ContentTree, ARequestBodyIsNeverTakenForTheNextRequest) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  // The body is itself a request; answering it would answer something the client never asked
  // as a request. The connection ends after the answer to the request that carried it.
  const std::string inner = "GET /AppVersion_Linux.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // Both ways of announcing a body are tried, a length and chunked coding. The bytes sent are the
  // same each time, so in the second round they are not even valid chunks.
  for (const std::string& framing : {"Content-Length: " + std::to_string(inner.size()) + "\r\n",
                                     std::string("Transfer-Encoding: chunked\r\n")}) {
    std::string answers = testing::RawExchange(
        server.Port(),
        "POST /AppVersion_Linux.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing + "\r\n" + inner);
    // Searched before TakeAnswer, which removes what it reads from `answers`.
    EXPECT_NE(answers.find("Connection: close\r\n"), std::string::npos) << framing;
    EXPECT_EQ(TakeAnswer(answers, false).status, 405) << framing;
    // Anything left here would be an answer to the request hidden in the body.
    EXPECT_TRUE(answers.empty()) << framing << answers;
  }
}

TEST_F(ContentTree, MalformedAndOversizedRequestsEndTheirConnection) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  // A request after the bad one must not be answered: the bad head's end is not to be trusted.
  const std::string next = "GET /AppVersion_Linux.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // In order: no version in the request line, HTTP/1.1 without Host, a header continued on an
  // indented line, a target that is too long, a header that is too long, and an unsupported
  // version.
  const std::pair<std::string, int> cases[] = {
      {"GET /AppVersion_Linux.txt\r\nHost: 127.0.0.1\r\n\r\n", 400},
      {"GET /AppVersion_Linux.txt HTTP/1.1\r\n\r\n", 400},
      {"GET /AppVersion_Linux.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX: 1\r\n 2\r\n\r\n", 400},
      {"GET /" + std::string(10000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 414},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX: " + std::string(10000, 'a') + "\r\n\r\n", 431},
      {"GET / HTTP/3.0\r\nHost: 127.0.0.1\r\n\r\n", 505},
  };
  // Each bad request is sent together with a good one. Only the error may come back, and it has to
  // announce the close.
  for (const auto& [request, status] : cases) {
    std::string answers = testing::RawExchange(server.Port(), request + next);
    EXPECT_NE(answers.find("Connection: close\r\n"), std::string::npos) << status;
    EXPECT_EQ(TakeAnswer(answers, false).status, status) << answers;
    EXPECT_TRUE(answers.empty()) << status << answers;
  }
  // HTTP/1.0 ends the connection unless asked not to; each request is logged.
  std::string answers =
      testing::RawExchange(server.Port(),
                           "GET /AppVersion_Linux.txt HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"
                           "HEAD /AppVersion_Linux.txt HTTP/1.0\r\n\r\n" +
                               next);
  EXPECT_NE(answers.find("Connection: keep-alive\r\n"), std::string::npos) << answers;
  // Three requests were sent. The first asks to keep the connection, the HEAD does not, so the
  // third must stay unanswered and nothing may remain after two calls.
  EXPECT_EQ(TakeAnswer(answers, false).body, "1.25\n");
  EXPECT_EQ(TakeAnswer(answers, true).status, 200);
  EXPECT_TRUE(answers.empty()) << answers;
  // Eight lines: the six bad requests above and the two HTTP/1.0 requests that were answered.
  const std::string log = server.LogOfLines(8);
  EXPECT_NE(log.find("\"HEAD /AppVersion_Linux.txt\" 200 0"), std::string::npos) << log;
  // The over-long request is logged with method and target left blank, so its 10,000 characters do
  // not reach the log.
  EXPECT_NE(log.find("\" \" 414 4"), std::string::npos) << log;
}

TEST_F(ContentTree, ClientsHangingUpLeaveTheServerServing) {
  // A small file could fit into the socket buffers and be sent in full before the client hangs up.
  tree.Write("big.zip", testing::PatternBytes(16 * 1000 * 1000));
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  // Connections reset (closed with unread bytes and no linger) while the body is on its way,
  // and right after the request, before or while the headers go out. Each answer ends with
  // its connection; none keeps a worker or ends this process.
  constexpr int kClients = 40;
  for (int client = 0; client < kClients; ++client) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const std::string request = "GET /big.zip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // MSG_NOSIGNAL makes a send on a broken connection return an error instead of raising SIGPIPE,
    // which would end the whole test process.
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    // Even clients wait for the first bytes, so the reset falls into the body. Odd ones wait 0 to
    // 300 microseconds, which spreads the reset over the time before and during the headers.
    if (client % 2 == 0) {
      char buffer[4096];
      ASSERT_GT(::recv(fd, buffer, sizeof(buffer), 0), 0);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(50 * (client % 7)));
    }
    // Linger switched on with a time of zero makes close send a reset at once instead of an
    // orderly end.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    ::close(fd);
  }
  EXPECT_EQ(Fetch(server.Url("/AppVersion_Linux.txt")).body, "1.25\n");
  // 21 lines: the 20 even clients, which saw their answer begin, and the fetch above. Odd clients
  // may be gone before an answer starts, so their lines cannot be counted on.
  EXPECT_NE(server.LogOfLines(kClients / 2 + 1).find("\"GET /big.zip\" 200 16000000"),
            std::string::npos);
}

TEST_F(ContentTree, StopDoesNotWaitForIdleKeptAliveConnections) {
  // Held by pointer so that the test can destroy the server at a chosen moment and time it, while
  // the client socket stays open.
  auto server = std::make_unique<ServerThread>(Options());
  ASSERT_TRUE(server->Running()) << server->Error();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(server->Port()));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  const std::string request = "GET /AppVersion_Linux.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  char buffer[4096];
  // This one read has to take the whole small answer; leftover bytes would make the final recv
  // return more than 0.
  ASSERT_GT(::recv(fd, buffer, sizeof(buffer), 0), 0);
  // The connection now idles inside its two-second keep-alive time; give the server a moment
  // to be waiting for the next request.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  server.reset();
  // After the 200 ms pause about 1.8 seconds of keep-alive time remain. A stop that waited for it
  // would pass this 1.5-second limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(::recv(fd, buffer, sizeof(buffer), 0), 0);  // closed by the server
  ::close(fd);
}

TEST_F(ContentTree, FileCutShortWhileSentEndsThatAnswerOnly) {
  const std::string big = testing::PatternBytes(16 * 1000 * 1000);
  tree.Write("big.zip", big);
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // Set before connecting, so the small window applies from the start. The server then cannot push
  // the 16 MB ahead of the reader, and most of the file is still unsent when it is cut.
  const int small = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  // A read gives up after five seconds without data, so a stalled server cannot hang the test.
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(server.Port()));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  const std::string request = "GET /big.zip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  char buffer[4096];
  std::size_t received = 0;
  // 64 KiB must have arrived first, which proves the body is under way and already beyond the 1000
  // bytes the file is about to shrink to.
  while (received < 64 * 1024) {
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    ASSERT_GT(got, 0);
    received += static_cast<std::size_t>(got);
  }
  std::filesystem::resize_file(tree / "big.zip", 1000);
  // The bound of 10,000 reads of up to 4096 bytes allows about 41 MB, more than the full answer,
  // so it does not end a complete transfer early.
  for (int reads = 0; reads < 10000; ++reads) {
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got <= 0) break;
    received += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // `received` also counts the header bytes, so the body fell short by even more than the
  // comparison shows.
  EXPECT_LT(received, big.size());  // the connection ended before the promised length
  const auto after = Fetch(server.Url("/AppVersion_Linux.txt"));
  EXPECT_EQ(after.status, 200);  // and the server goes on serving
  // A new request measures the file again and serves its present 1000 bytes.
  EXPECT_EQ(Fetch(server.Url("/big.zip")).body.size(), 1000u);
}

TEST_F(ContentTree, OnlyGetAndHead) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  const std::string answer = testing::RawExchange(
      server.Port(),
      "DELETE /AppVersion_Linux.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.compare(0, 12, "HTTP/1.1 405"), 0) << answer;
  EXPECT_NE(answer.find("Allow: GET, HEAD"), std::string::npos);
  // The refusal alone would not show that nothing was done, so the file is checked as well.
  EXPECT_TRUE(std::filesystem::exists(tree / "AppVersion_Linux.txt"));
}

TEST_F(ContentTree, BasicAuthenticationAndALogWithoutSecrets) {
  TempFolder private_folder;
  const std::string password = "Tr1ple-Axel";
  // Mode 0600 is required here, because the server refuses to start with a credentials file that
  // other users can read. The file also lies outside the content tree.
  private_folder.Write("users", "coach:" + password + "\n", 0600);
  ServerOptions options = Options();
  options.auth_file = private_folder / "users";
  ServerThread server(options);
  ASSERT_TRUE(server.Running()) << server.Error();

  struct Case {
    std::string user_password;
    long status;
  };
  const Case cases[] = {
      {"", 401},
      {"coach:wrong", 401},
      {"coach:Tr1ple-Axe1", 401},  // same length, last character differs
      {"Coach:" + password, 401},
      {"coach:" + password, 200},
  };
  for (const Case& c : cases) {
    FetchOptions fetch;
    fetch.user_password = c.user_password;
    const auto got = Fetch(server.Url("/AppVersion_Linux.txt"), fetch);
    EXPECT_EQ(got.status, c.status) << c.user_password;
    EXPECT_TRUE(got.Has("content-length")) << c.user_password;
    if (c.status == 401) {
      EXPECT_EQ(got.Header("www-authenticate"), "Basic realm=\"velmora\", charset=\"UTF-8\"");
      // A refusal must not carry the file's content in its body.
      EXPECT_EQ(got.body.find("1.25"), std::string::npos);
    } else {
      EXPECT_EQ(got.body, "1.25\n");
    }
  }
  // Unauthenticated clients learn nothing about which paths exist.
  EXPECT_EQ(Fetch(server.Url("/missing")).status, 401);
  // Without credentials this target gives 401, while a server without accounts answers 400 to it,
  // so authentication is decided before the path is judged.
  EXPECT_EQ(RawGetStatus(server.Port(), "/../etc/passwd"), 401);

  // One line per table entry and two for the requests just above, seven in all.
  const std::string log = server.LogOfLines(std::size(cases) + 2);
  EXPECT_NE(log.find("\"GET /AppVersion_Linux.txt\" 200 5"), std::string::npos) << log;
  EXPECT_NE(log.find("\"GET /AppVersion_Linux.txt\" 401"), std::string::npos) << log;
  EXPECT_EQ(log.find(password), std::string::npos) << log;
  // The wrong attempt "Tr1ple-Axe1" shares this beginning, so the check also catches a failed
  // password being logged.
  EXPECT_EQ(log.find("Tr1ple"), std::string::npos) << log;
  // "coach:" is six bytes and encodes to exactly eight characters without padding, so each header
  // for that user would contain this text.
  EXPECT_EQ(log.find("Y29hY2g6"), std::string::npos) << log;  // Base64 of "coach:"
  EXPECT_EQ(log.find("Authorization"), std::string::npos) << log;
}

TEST_F(ContentTree, LogKeepsOneRequestOnOneLine) {
  ServerThread server(Options());
  ASSERT_TRUE(server.Running()) << server.Error();
  // %0a decodes to a line break. If the decoded form were logged, the rest of the target would
  // look like a line of its own.
  RawGetStatus(server.Port(), "/x%0aforged%20200?token=abc");
  Fetch(server.Url("/AppVersion_Linux.txt?token=abc"));
  const std::string log = server.LogOfLines(2);
  EXPECT_EQ(log.find("token"), std::string::npos) << log;  // queries are not logged
  EXPECT_NE(log.find("127.0.0.1 \"GET /AppVersion_Linux.txt\" 200 5\n"), std::string::npos) << log;
  // Raw bytes after decoding never reach the log: the escape stays as sent.
  EXPECT_NE(log.find("\"GET /x%0aforged%20200\" 400"), std::string::npos) << log;
}

TEST(ContentServer, RefusesToStartOnBadConfiguration) {
  TempFolder folder;
  folder.Write("world_readable", "u:pw\n", 0644);
  folder.Write("private", "u:pw\n", 0600);
  folder.Write("file", "x");
  struct Case {
    ServerOptions options;
    std::string error;
  };
  ServerOptions base;
  base.root = folder.Path();
  // Port 0 lets the system choose a free port, so the cases cannot fail because some other program
  // holds a fixed one.
  base.port = 0;
  // Copies the working base and applies one change, so each refusal comes from that change alone.
  auto with = [&](auto change) {
    ServerOptions options = base;
    change(options);
    return options;
  };
  const Case cases[] = {
      {with([](ServerOptions& o) { o.root = "/nonexistent/velmora"; }),
       "the content root is not a readable folder"},
      {with([&](ServerOptions& o) { o.root = folder / "file"; }),
       "the content root is not a readable folder"},
      {with([&](ServerOptions& o) { o.auth_file = folder / "world_readable"; }),
       "the credentials file is accessible to other users; make it private (chmod 600)"},
      {with([&](ServerOptions& o) { o.auth_file = folder / "missing"; }),
       "the credentials file cannot be read"},
      {with([&](ServerOptions& o) { o.tls_cert = folder / "file"; }),
       "TLS needs both a certificate and a key"},
      {with([&](ServerOptions& o) {
         o.tls_cert = folder / "file";
         o.tls_key = folder / "file";
       }),
       "the TLS certificate or key cannot be loaded"},
      {with([](ServerOptions& o) { o.bind = "203.0.113.7"; }),  // not an address of this host
       "cannot listen on the given address"},
  };
  for (const Case& c : cases) {
    // Create itself must report the problem: no server comes back and the message has to match
    // word for word.
    const auto created = ContentServer::Create(c.options, {});
    EXPECT_FALSE(created.server) << c.error;
    EXPECT_EQ(created.error, c.error);
  }
  // The counterpart to the table: the same base with a private credentials file is accepted.
  // `fine` must stay alive below, because it holds the port that the second server asks for.
  const auto fine =
      ContentServer::Create(with([&](ServerOptions& o) { o.auth_file = folder / "private"; }), {});
  ASSERT_TRUE(fine.server) << fine.error;
  // A port in use stays refused: no second server shares it.
  const auto second =
      ContentServer::Create(with([&](ServerOptions& o) { o.port = fine.server->Port(); }), {});
  EXPECT_FALSE(second.server);
  EXPECT_EQ(second.error, "cannot listen on the given address and port");
}

TEST_F(ContentTree, ServesOverTlsWithAuthentication) {
  TempFolder keys;
  const test::SelfSignedCertificate certificate;
  ASSERT_TRUE(certificate.WriteCertificatePem(keys / "cert.pem"));
  ASSERT_TRUE(certificate.WriteKeyPem(keys / "key.pem"));
  keys.Write("users", "coach:ice\n", 0600);
  ServerOptions options = Options();
  options.tls_cert = keys / "cert.pem";
  options.tls_key = keys / "key.pem";
  options.auth_file = keys / "users";
  ServerThread server(options);
  ASSERT_TRUE(server.Running()) << server.Error();
  // rfind with position 0 matches only at the start, so this checks that the URL begins with the
  // https scheme.
  ASSERT_EQ(server.Url("").rfind("https://127.0.0.1:", 0), 0u);

  FetchOptions fetch;
  fetch.ca_file = keys / "cert.pem";  // verified against the test's own certificate
  fetch.user_password = "coach:ice";
  // Asks for the last 1000 bytes, 699000 to 699999, so ranges and authentication are tested
  // together over TLS.
  fetch.range = "-1000";
  const auto got = Fetch(server.Url(kArchiveUrl), fetch);
  EXPECT_EQ(got.status, 206);
  EXPECT_TRUE(got.body == archive.substr(archive.size() - 1000));
  fetch.user_password = "coach:icE";
  EXPECT_EQ(Fetch(server.Url(kArchiveUrl), fetch).status, 401);
  // Plain HTTP on the TLS port gets no content.
  const std::string plain =
      "http://127.0.0.1:" + std::to_string(server.Port()) + "/AppVersion_Linux.txt";
  // Only the body is compared, because the exchange may fail in more than one way; what matters is
  // that the file's text does not come back.
  EXPECT_NE(Fetch(plain).body, "1.25\n");
}

}  // namespace
}  // namespace velmora::server
