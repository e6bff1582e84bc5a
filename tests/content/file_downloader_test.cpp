#include "content/file_downloader.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "engine/platform/crypto.h"
#include "tests/content/download_test_support.h"
#include "tests/support/build_kind.h"

namespace orvant::velmora {
namespace {

namespace platform = ::velmora::engine::platform;
using testing::RawHttpServer;
namespace fs = std::filesystem;

bool PollUntilFinished(platform::HttpClient& client, platform::HttpRequestId id,
                       double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    if (client.Is_finished(id)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

platform::HttpRequestOptions Resuming(const std::string& payload) {
  platform::HttpRequestOptions options;
  options.resume_partial_file = true;
  options.expected_sha256 = platform::Sha256Hex(payload);
  return options;
}

TEST(FileDownloader, RemoteNamesAndLoopbackHosts) {
  EXPECT_EQ(PercentEncodePathSegment("Woman AXEL 2 Turns.zip"), "Woman%20AXEL%202%20Turns.zip");
  EXPECT_EQ(PercentEncodePathSegment("a/b?c#d%"), "a%2Fb%3Fc%23d%25");
  for (const char* url : {"http://127.0.0.1:8080/x", "https://localhost/x", "http://[::1]:9/x",
                          "http://user@127.0.0.2/x", "HTTP://LOCALHOST"})
    EXPECT_TRUE(IsLoopbackUrl(url)) << url;
  for (const char* url : {"http://128.0.0.1/x", "https://content.example/x",
                          "http://127.0.0.1.example/x", "http://localhost.example/", "127.0.0.1"})
    EXPECT_FALSE(IsLoopbackUrl(url)) << url;
}

// A host that offers ranges, breaks the first answer off half-way and continues it on the
// next request, either as the same file or, after a change on the server, as another one.
TEST(FileDownloader, InterruptedArchiveResumesOnlyFromTheSameFile) {
  const std::string first = testing::PatternBytes(400 * 1024 + 7);
  std::string changed = first;
  changed[10] = static_cast<char>(changed[10] ^ 0x5a);
  struct Served {
    const std::string* body;
    std::string etag;
  };
  Served served{&first, "\"v1\""};
  std::vector<std::string> ranges;
  std::mutex mutex;
  const std::size_t half = first.size() / 2;
  RawHttpServer server([&](const std::string& request, int fd) {
    Served now;
    {
      std::lock_guard<std::mutex> lock(mutex);
      ranges.push_back(testing::RequestHeader(request, "Range"));
      now = served;
    }
    const std::string& body = *now.body;
    const std::string range = testing::RequestHeader(request, "Range");
    const std::string common = "Accept-Ranges: bytes\r\nETag: " + now.etag + "\r\n";
    if (range.empty()) {
      RawHttpServer::SendAll(fd, "HTTP/1.1 200 OK\r\n" + common +
                                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
      // The first answer of all is cut off half-way; later whole answers are complete.
      RawHttpServer::SendAll(fd, ranges.size() == 1 ? body.substr(0, half) : body);
      return;
    }
    const std::size_t from = std::stoul(range.substr(6));
    RawHttpServer::SendAll(fd,
                           "HTTP/1.1 206 Partial Content\r\n" + common + "Content-Range: bytes " +
                               std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                               std::to_string(body.size()) + "\r\nContent-Length: " +
                               std::to_string(body.size() - from) + "\r\n\r\n" + body.substr(from));
  });
  ASSERT_TRUE(server.Running());
  testing::TempFolder folder;
  const fs::path target = fs::path(folder.Path()) / "Man AXEL 1 Turn.zip";
  testing::WriteFile(target, "old archive");
  platform::HttpClient client;

  // Broken off: the old archive stays, the partial file and its record wait beside it.
  platform::HttpRequestId id = client.GetToFile(server.Url("/a.zip"), target, Resuming(first));
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.Error(id), platform::HttpError::Incomplete);
  EXPECT_EQ(testing::ReadFile(target), "old archive");
  EXPECT_EQ(fs::file_size(target.string() + ".part"), half);
  EXPECT_TRUE(fs::exists(target.string() + ".part.meta"));

  // The same file: only the missing bytes are asked for.
  id = client.GetToFile(server.Url("/a.zip"), target, Resuming(first));
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.State(id), platform::HttpRequestState::Succeeded) << client.Error_text(id);
  EXPECT_EQ(client.Status_code(id), 206);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1], "bytes=" + std::to_string(half) + "-");
  EXPECT_TRUE(testing::ReadFile(target) == first);
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_FALSE(fs::exists(target.string() + ".part.meta"));

  // Broken off again, then the file changes on a server that ignores conditions: the 206
  // of another ETag is not appended; the whole new file is fetched.
  {
    std::lock_guard<std::mutex> lock(mutex);
    ranges.clear();
  }
  testing::WriteFile(target, "old archive");
  id = client.GetToFile(server.Url("/a.zip"), target, Resuming(first));
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.Error(id), platform::HttpError::Incomplete);
  {
    std::lock_guard<std::mutex> lock(mutex);
    served = Served{&changed, "\"v2\""};
  }
  id = client.GetToFile(server.Url("/a.zip"), target, Resuming(changed));
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.State(id), platform::HttpRequestState::Succeeded) << client.Error_text(id);
  EXPECT_EQ(client.Status_code(id), 200);
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_FALSE(ranges[1].empty());
  EXPECT_TRUE(ranges[2].empty());
  EXPECT_TRUE(testing::ReadFile(target) == changed);

  // A partial file whose bytes were damaged on the disk resumes, and the checksum refuses it.
  {
    std::lock_guard<std::mutex> lock(mutex);
    ranges.clear();
    served = Served{&first, "\"v1\""};
  }
  testing::WriteFile(target, "old archive");
  id = client.GetToFile(server.Url("/a.zip"), target, Resuming(first));
  ASSERT_TRUE(PollUntilFinished(client, id));
  {
    std::fstream part(target.string() + ".part", std::ios::in | std::ios::out | std::ios::binary);
    part.seekp(3);
    part.put('\x7f');
  }
  id = client.GetToFile(server.Url("/a.zip"), target, Resuming(first));
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.Error(id), platform::HttpError::Checksum_mismatch);
  EXPECT_EQ(testing::ReadFile(target), "old archive");
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_FALSE(fs::exists(target.string() + ".part.meta"));
}

// The content tree with one archive, readable by nginx's worker.
struct ArchiveTree {
  explicit ArchiveTree(const std::string& bytes) {
    root = folder.Path() + "/tree";
    testing::WriteFile(fs::path(root) / "AssetBundles/Linux/1.00/Man AXEL 1 Turn.zip", bytes);
    for (const std::string sub : {"", "/tree", "/tree/AssetBundles", "/tree/AssetBundles/Linux",
                                  "/tree/AssetBundles/Linux/1.00"})
      ::chmod((folder.Path() + sub).c_str(), 0755);
    ::chmod((root + "/AssetBundles/Linux/1.00/Man AXEL 1 Turn.zip").c_str(), 0644);
  }
  testing::TempFolder folder;
  std::string root;
  static constexpr const char* kPath = "/AssetBundles/Linux/1.00/Man%20AXEL%201%20Turn.zip";
};

// A real host's answer relayed and cut off after `keep` bytes leaves a partial file that
// the host itself then continues with a 206.
void ExpectResumesFrom(const std::string& host_url, const std::string& payload) {
  const std::size_t port_start = host_url.rfind(':') + 1;
  const int port = std::stoi(host_url.substr(port_start));
  RawHttpServer relay([&](const std::string& request, int fd) {
    const std::size_t line_end = request.find("\r\n");
    const std::string closing =
        request.substr(0, line_end + 2) + "Connection: close\r\n" + request.substr(line_end + 2);
    const std::string answer = ::velmora::server::testing::RawExchange(port, closing);
    RawHttpServer::SendAll(fd, answer.substr(0, answer.find("\r\n\r\n") + 4 + payload.size() / 3));
  });
  ASSERT_TRUE(relay.Running());
  testing::TempFolder device;
  const fs::path target = fs::path(device.Path()) / "Man AXEL 1 Turn.zip";
  platform::HttpClient client;
  platform::HttpRequestId id =
      client.GetToFile(relay.Url(ArchiveTree::kPath), target, Resuming(payload));
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.Error(id), platform::HttpError::Incomplete);
  ASSERT_TRUE(fs::exists(target.string() + ".part.meta"));
  id = client.GetToFile(host_url + ArchiveTree::kPath, target, Resuming(payload));
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.State(id), platform::HttpRequestState::Succeeded) << client.Error_text(id);
  EXPECT_EQ(client.Status_code(id), 206);
  EXPECT_TRUE(testing::ReadFile(target) == payload);
}

TEST(FileDownloader, ResumesFromTheContentServerAndFromNginx) {
  const std::string payload = testing::PatternBytes(600 * 1024 + 5);
  ArchiveTree tree(payload);
  VELMORA_START_CONTENT_SERVER(server, tree.root);
  {
    SCOPED_TRACE("velmora-server");
    ExpectResumesFrom(server.Url(""), payload);
  }
  if (testing::NginxProgram().empty())
    VELMORA_REQUIREMENT_MISSING(
        "nginx is not installed (scripts/bootstrap.sh installs nginx-light)");
  testing::NginxProcess nginx(tree.root);
  ASSERT_TRUE(nginx.Running());
  SCOPED_TRACE("nginx");
  ExpectResumesFrom(nginx.Url(""), payload);
}

// A downloading process killed at many points of its transfer: the archive's name only ever
// holds the old file or the whole new one, a partial file is a prefix of the new one, and
// the next download finishes it.
TEST(FileDownloader, KilledMidWriteNeverLeavesAHalfArchive) {
  const std::string payload = testing::PatternBytes(8 * 1024 * 1024 + 13);
  ArchiveTree tree(payload);
  VELMORA_START_CONTENT_SERVER(server, tree.root);
  std::vector<std::string> hosts = {server.Url("")};
  std::unique_ptr<testing::NginxProcess> nginx;
  if (!testing::NginxProgram().empty()) {
    nginx = std::make_unique<testing::NginxProcess>(tree.root);
    ASSERT_TRUE(nginx->Running());
    hosts.push_back(nginx->Url(""));
  }
  testing::TempFolder device;
  const fs::path target = fs::path(device.Path()) / "Man AXEL 1 Turn.zip";
  const std::string part = target.string() + ".part";
  uint32_t random = 12345;
  int resumed = 0;
  int kills = 0;
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host);
    // Fifty rounds a host: a hundred kills at random points over the two servers (ten a
    // host in the sanitizer pass, where each transfer is several times slower).
    const int rounds = ::velmora::test::kSanitizedBuild ? 10 : 50;
    for (int round = 0; round < rounds; ++round) {
      testing::WriteFile(target, "old archive");
      std::error_code ignored;
      fs::remove(part, ignored);
      fs::remove(part + ".meta", ignored);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The child: nothing but the download, polled like a frame loop.
        platform::HttpClient client;
        const auto id = client.GetToFile(host + ArchiveTree::kPath, target, Resuming(payload));
        while (!client.Is_finished(id)) {
          client.Poll();
          ::usleep(300);
        }
        ::_exit(client.State(id) == platform::HttpRequestState::Succeeded ? 0 : 1);
      }
      random = random * 1103515245u + 12345u;
      ::usleep((random >> 8) % 25000);
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      if (WIFSIGNALED(status)) ++kills;

      const std::string now = testing::ReadFile(target);
      ASSERT_TRUE(now == "old archive" || now == payload)
          << "round " << round << ": " << now.size();
      if (fs::exists(part)) {
        const std::string partial = testing::ReadFile(part);
        ASSERT_LE(partial.size(), payload.size());
        ASSERT_TRUE(payload.compare(0, partial.size(), partial) == 0) << "round " << round;
      }
      platform::HttpClient client;
      const auto id = client.GetToFile(host + ArchiveTree::kPath, target, Resuming(payload));
      ASSERT_TRUE(PollUntilFinished(client, id));
      ASSERT_EQ(client.State(id), platform::HttpRequestState::Succeeded) << client.Error_text(id);
      if (client.Status_code(id) == 206) ++resumed;
      ASSERT_TRUE(testing::ReadFile(target) == payload);
      ASSERT_FALSE(fs::exists(part));
    }
  }
  ::testing::Test::RecordProperty("kills", kills);
  ::testing::Test::RecordProperty("resumed", resumed);
  std::printf("killed %d downloads mid-way, %d of the next downloads resumed\n", kills, resumed);
  EXPECT_GT(kills, 0);
  if (!nginx)
    VELMORA_REQUIREMENT_MISSING(
        "nginx is not installed (scripts/bootstrap.sh installs nginx-light)");
}

}  // namespace
}  // namespace orvant::velmora
