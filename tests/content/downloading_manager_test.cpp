/*
 * Runs DownloadingManager through real transfers on loopback, served by velmora-server, nginx or a
 * scripted socket server that breaks the exchange on purpose. A test starts a process with
 * DownloadFile, runs world frames until its state settles, reads that state and then has the
 * manager destroy the process. The destination starts out holding an old archive, and the rule
 * checked throughout is that only a successful download replaces it, with no partial file left
 * after a failure. The states tell server faults, timeouts, lost network, full disk and cancelling
 * apart.
 */
#include "content/downloading_manager.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/platform/crypto.h"
#include "services/plain_text.h"
#include "tests/content/download_test_support.h"
#include "tests/support/self_signed_certificate.h"

namespace orvant::velmora {
namespace {

namespace platform = ::velmora::engine::platform;
using testing::RawHttpServer;
using testing::fs::path;

// This is 307211 bytes, deliberately not a multiple of 1024, so a transfer in whole blocks ends
// with a partial one.
constexpr std::size_t kArchiveSize = 300 * 1024 + 11;

// A manager with a client of its own, reachability as on a Wi-Fi network, and a short
// low-speed limit so that a dead connection ends within about two seconds.
class DownloadingManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = world.CreateObject("Downloading Manager")->AddComponent<DownloadingManager>();
    // The fixture owns the client and the manager only points to it, so a test can swap in another
    // client.
    manager->http_client = &client;
    // The override keeps the result independent of the network the test machine really has.
    manager->reachability.Override(platform::NetworkReachability::Via_local_area_network);
    // Fewer than 5000 bytes per second for one second counts as a dead connection. Tests that send
    // slowly on purpose have to change this limit.
    manager->low_speed_limit_bytes = 5000;
    manager->low_speed_time_seconds = 1;
    tree = folder.Path() + "/tree";
    testing::WriteFile(path(tree) / "AssetBundles/Linux/1.00/Man AXEL 1 Turn.zip", payload);
    ::chmod(folder.Path().c_str(), 0755);
    // Every directory from the temporary folder down to the archive must be open to other
    // accounts, or a server running under one of them could not reach the file.
    for (const char* sub : {"/tree", "/tree/AssetBundles", "/tree/AssetBundles/Linux",
                            "/tree/AssetBundles/Linux/1.00"})
      ::chmod((folder.Path() + sub).c_str(), 0755);
    ::chmod((tree + "/AssetBundles/Linux/1.00/Man AXEL 1 Turn.zip").c_str(), 0644);
    // The device folder lies beside the served tree, not inside it, so a download never writes
    // into what the servers publish.
    destination = path(folder.Path()) / "device/AssetBundles/Man AXEL 1 Turn.zip";
    testing::WriteFile(destination, "old archive");
  }

  // Downloads until the process stops; the process, destroyed afterwards, is returned
  // for its states (read before the next frame).
  struct Outcome {
    WebRequestState state;
    FileDownloadingState file_state;
    platform::HttpError failure;
  };
  // Starts one download, waits for its end and cleans up, so several calls can follow each other
  // in one test. Both the process object and its entry in the manager's list must be gone before
  // it returns.
  Outcome Download(const std::string& url, std::string sha256 = {}, std::string login = {},
                   std::string password = {}) {
    DownloadingProcess* process =
        manager->DownloadFile(url, destination, std::move(login), std::move(password), sha256);
    // The object is named after the destination file, and the wait below looks it up by that name
    // to see that it has gone.
    EXPECT_EQ(process->Object().Name(), "Man AXEL 1 Turn.zip");
    EXPECT_TRUE(testing::RunFramesUntil(world, [&] { return !process->Is_downloading(); }));
    // The states are copied before the process is destroyed, because the pointer must not be used
    // once frames run again.
    const Outcome outcome{process->Web_request_state(), process->File_downloading_state(),
                          process->Failure()};
    manager->DestroyDownloadingProcess(process);
    EXPECT_TRUE(testing::RunFramesUntil(
        world, [&] { return world.FindObject("Man AXEL 1 Turn.zip", true) == nullptr; }));
    EXPECT_TRUE(manager->downloading_processes.empty());
    return outcome;
  }

  // ReadFile gives an empty string for a missing file, so the first check also catches an archive
  // that was deleted and not just one that was overwritten.
  void ExpectOldArchiveIntact() {
    EXPECT_EQ(testing::ReadFile(destination), "old archive");
    EXPECT_FALSE(testing::fs::exists(destination.string() + ".part"));
    EXPECT_FALSE(testing::fs::exists(destination.string() + ".part.meta"));
  }

  const std::string payload = testing::PatternBytes(kArchiveSize);
  testing::TempFolder folder;
  std::string tree;
  path destination;
  ::velmora::engine::World world;
  ::velmora::engine::World::Scope scope{world};
  platform::HttpClient client;
  DownloadingManager* manager = nullptr;
};

// The spaces are percent-encoded for the request, while the file on disk has plain ones. The
// leading slash suits the servers' Url functions.
const char* kArchivePath = "/AssetBundles/Linux/1.00/Man%20AXEL%201%20Turn.zip";

TEST_F(DownloadingManagerTest, ArchiveFromTheContentServerAndFromNginx) {
  VELMORA_START_CONTENT_SERVER(server, tree);
  const std::string sha256 = platform::Sha256Hex(payload);
  Outcome outcome = Download(server.Url(kArchivePath), sha256);
  EXPECT_EQ(outcome.state, WebRequestState::Success);
  EXPECT_EQ(outcome.file_state, FileDownloadingState::Complete);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both 300 KB strings.
  EXPECT_TRUE(testing::ReadFile(destination) == payload);
  EXPECT_FALSE(testing::fs::exists(destination.string() + ".part"));

  // The nginx check comes after the first download, so the velmora-server half is still tested on
  // machines without nginx.
  if (testing::NginxProgram().empty())
    VELMORA_REQUIREMENT_MISSING(
        "nginx is not installed (scripts/bootstrap.sh installs nginx-light)");
  testing::NginxProcess nginx(tree);
  ASSERT_TRUE(nginx.Running());
  // The old content is put back, otherwise the payload left by the first download would make the
  // nginx check pass by itself.
  testing::WriteFile(destination, "old archive");
  outcome = Download(nginx.Url(kArchivePath), sha256);
  EXPECT_EQ(outcome.state, WebRequestState::Success);
  EXPECT_TRUE(testing::ReadFile(destination) == payload);
}

// Each fault ends in its state, the old archive stays whole and no partial file is left.
TEST_F(DownloadingManagerTest, FaultsEndInTheirStatesAndKeepTheOldArchive) {
  VELMORA_START_CONTENT_SERVER(server, tree);
  const std::string users = folder.Path() + "/users";
  testing::WriteFile(users, "coach:ice-and-edges\n");
  ::chmod(users.c_str(), 0600);
  // A second server offers the same tree but demands an account, so a request without one gets a
  // 401 for a file that does exist.
  testing::ServerProcess locked(testing::ServerProgram(),
                                {"--root", tree, "--port", "0", "--auth-file", users});
  ASSERT_FALSE(locked.Url("").empty());
  if (testing::NginxProgram().empty())
    VELMORA_REQUIREMENT_MISSING(
        "nginx is not installed (scripts/bootstrap.sh installs nginx-light)");
  testing::NginxProcess nginx(tree);
  ASSERT_TRUE(nginx.Running());

  const std::string body = payload.substr(0, 1000);
  // The header promises all 307211 bytes, so an answer using it with a shorter body is incomplete.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                           std::to_string(kArchiveSize) + "\r\n\r\n";
  // The handler refers to the server it belongs to. That works because it runs only when a request
  // arrives, after construction has finished.
  RawHttpServer misbehaving([&](const std::string& request, int fd) {
    if (request.find("GET /500") == 0) {
      RawHttpServer::SendAll(
          fd, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\noops!");
    } else if (request.find("GET /stall") == 0) {
      RawHttpServer::SendAll(fd, head + body);
      // Five seconds is well beyond the one-second low-speed limit, so the client gives up first.
      // HoldOpen then returns early, which frees the single serving thread for the next case.
      misbehaving.HoldOpen(fd, 5000);
    } else if (request.find("GET /drop") == 0) {
      // The linger option set below takes effect when the server closes the socket after the
      // handler returns: with a time of zero, close sends a reset.
      RawHttpServer::SendAll(fd, head + body);
      // A reset, not an orderly end: the connection breaks mid-body.
      linger hard{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    } else if (request.find("GET /short") == 0) {
      // Half the payload, 153605 bytes, is followed by an orderly close, so only the promised
      // length reveals that the body is cut short.
      RawHttpServer::SendAll(fd, head + payload.substr(0, kArchiveSize / 2));
    }
  });
  ASSERT_TRUE(misbehaving.Running());
  const int closed_port = testing::FreeLocalPort();

  struct Case {
    std::string label;
    std::string url;
    WebRequestState state;
    std::string sha256 = {};
  };
  // Only the stall is a timeout and only the checksum mismatch is a plain Error; the rest are
  // server access errors. The checksum case receives the whole payload, but 64 times 'a' is well
  // formed and not its digest, so it fails after the transfer itself has succeeded.
  const std::vector<Case> cases = {
      {"refused", "http://127.0.0.1:" + std::to_string(closed_port) + "/a.zip",
       WebRequestState::Server_access_error},
      {"404 velmora-server", server.Url("/AssetBundles/Linux/1.00/Missing.zip"),
       WebRequestState::Server_access_error},
      {"404 nginx", nginx.Url("/AssetBundles/Linux/1.00/Missing.zip"),
       WebRequestState::Server_access_error},
      {"401", locked.Url(kArchivePath), WebRequestState::Server_access_error},
      {"500", misbehaving.Url("/500"), WebRequestState::Server_access_error},
      {"stall mid-body", misbehaving.Url("/stall"), WebRequestState::Timeout_error},
      {"dropped connection", misbehaving.Url("/drop"), WebRequestState::Server_access_error},
      {"truncated body", misbehaving.Url("/short"), WebRequestState::Server_access_error},
      {"checksum mismatch", server.Url(kArchivePath), WebRequestState::Error, std::string(64, 'a')},
  };
  // All cases share one manager and one destination, so anything a failed download leaves behind
  // would also disturb the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = Download(c.url, c.sha256);
    EXPECT_EQ(outcome.state, c.state) << WebRequestStateName(outcome.state);
    EXPECT_EQ(outcome.file_state, FileDownloadingState::Canceled);
    ExpectOldArchiveIntact();
    // The time covers the clean-up as well. The bound lies below the 5 seconds the stalling server
    // would hold on, so it shows that the client ended the wait.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
              4.0);
    // The Error state alone does not name the cause, so the failure code is checked too.
    if (c.label == "checksum mismatch") {
      EXPECT_EQ(outcome.failure, platform::HttpError::Checksum_mismatch);
    }
  }
}

TEST_F(DownloadingManagerTest, FullDiskIsAnOutOfSpaceError) {
  VELMORA_START_CONTENT_SERVER(server, tree);
  // The partial file is the full device: every write fails with ENOSPC.
  testing::fs::create_symlink("/dev/full", destination.string() + ".part");
  const Outcome outcome = Download(server.Url(kArchivePath));
  EXPECT_EQ(outcome.state, WebRequestState::Out_of_space_error);
  EXPECT_EQ(outcome.file_state, FileDownloadingState::Canceled);
  // The existence check follows links and /dev/full exists, so it passes only if the link standing
  // in for the partial file was removed.
  ExpectOldArchiveIntact();
}

TEST_F(DownloadingManagerTest, CancelAndLostInternetWhileRunning) {
  // At most 100 pieces of 500 bytes are sent, 50000 of the promised 100000, with 20 ms between
  // them. The transfer therefore lasts about two seconds and can never complete by itself.
  RawHttpServer slow([&](const std::string&, int fd) {
    RawHttpServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    for (int i = 0; i < 100 && !slow.Stopping() && !RawHttpServer::PeerClosed(fd); ++i) {
      RawHttpServer::SendAll(fd, std::string(500, 'x'));
      slow.Pause(20);
    }
  });
  ASSERT_TRUE(slow.Running());
  // No rate is below zero, so the slow pace cannot end these downloads as a timeout before the
  // test acts.
  manager->low_speed_limit_bytes = 0;

  // Cancelled: the client's later report cannot turn it into an error.
  DownloadingProcess* process = manager->DownloadFile(slow.Url("/a.zip"), destination, "", "");
  // Waiting for some progress makes the cancel fall in the middle of the body and not before the
  // answer has begun.
  testing::RunFramesUntil(
      world, [&] { return process->Progress() > 0; }, 3.0);
  process->Cancel();
  EXPECT_TRUE(testing::RunFramesUntil(world, [&] { return process->Is_disposed(); }));
  EXPECT_EQ(process->Web_request_state(), WebRequestState::Canceled);
  EXPECT_EQ(process->File_downloading_state(), FileDownloadingState::Canceled);
  manager->DestroyDownloadingProcess(process);
  testing::RunFramesUntil(world, [&] { return manager->downloading_processes.empty(); });
  ExpectOldArchiveIntact();

  // The network goes away mid-transfer: Internet_error at the next frame.
  manager->loopback_needs_no_internet = false;
  // The server is on loopback, so the flag above is cleared before this start to make reachability
  // count for it.
  process = manager->DownloadFile(slow.Url("/a.zip"), destination, "", "");
  world.Frame(1.0f / 60.0f);
  // Seeing the process still running after one frame shows that the later Internet_error comes
  // from the change of reachability.
  EXPECT_TRUE(process->Is_downloading());
  manager->reachability.Override(platform::NetworkReachability::Not_reachable);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(process->Web_request_state(), WebRequestState::Internet_error);
  EXPECT_EQ(process->File_downloading_state(), FileDownloadingState::Canceled);
  manager->DestroyDownloadingProcess(process);
  testing::RunFramesUntil(world, [&] { return manager->downloading_processes.empty(); });
  ExpectOldArchiveIntact();

  // A process that is not listed is left alone.
  manager->DestroyDownloadingProcess(nullptr);
  EXPECT_TRUE(manager->downloading_processes.empty());
}

// Wipes of clear texts seen, and whether every one left only zeros.
std::atomic<int> clear_texts_wiped{0};
// The flag is only ever lowered by the observer, so one bad wipe stays visible until a test sets
// it back to true.
std::atomic<bool> wiped_to_zeros{true};
// The observer is installed as a plain function without captured state, so its results are kept in
// variables at namespace scope.
void ObserveWipe(std::span<const char> bytes) {
  ++clear_texts_wiped;
  for (const char byte : bytes) {
    if (byte != 0) wiped_to_zeros = false;
  }
}

// A location's address and account are clear only while DownloadFile makes the request:
// they reach velmora-server over TLS, and nothing of them is left or logged.
TEST_F(DownloadingManagerTest, ProtectedLocationIsClearOnlyWhileTheRequestIsMade) {
  if (testing::ServerProgram().empty())
    VELMORA_REQUIREMENT_MISSING("the velmora-server program was not built");
  // The key, certificate and account file get a folder of their own, outside the tree that the
  // server publishes.
  testing::TempFolder keys;
  const ::velmora::test::SelfSignedCertificate certificate;
  ASSERT_TRUE(certificate.WriteCertificatePem(keys / "cert.pem"));
  ASSERT_TRUE(certificate.WriteKeyPem(keys / "key.pem"));
  keys.Write("users", "coach:ice-and-edges\n", 0600);
  testing::ServerProcess secure(testing::ServerProgram(),
                                {"--root", tree, "--port", "0", "--tls-cert", keys / "cert.pem",
                                 "--tls-key", keys / "key.pem", "--auth-file", keys / "users"});
  const std::string base = secure.Url("/");
  ASSERT_EQ(base.rfind("https://127.0.0.1:", 0), 0u) << "velmora-server did not start over TLS";
  platform::HttpClientOptions trusting;
  // The certificate is self-signed, so it serves as its own authority and the client can verify
  // the server with it.
  trusting.ca_file = keys / "cert.pem";
  platform::HttpClient trusted(trusting);
  // The client is local to this test, so each round waits until the manager's process list is
  // empty before the client can go out of scope.
  manager->http_client = &trusted;

  // The base address already ends in a slash, so the leading one is dropped to avoid a double
  // slash when the two are joined.
  const std::string remote_path = std::string(kArchivePath).substr(1);
  ::velmora::engine::CaptureSink log;
  struct Case {
    const char* label;
    const char* password;
    WebRequestState state;
  };
  // The passwords differ only in the case of the last letter, so the second round also shows that
  // the comparison is exact.
  for (const Case& c :
       {Case{"right account", "ice-and-edges", WebRequestState::Success},
        Case{"wrong password", "ice-and-edgeS", WebRequestState::Server_access_error}}) {
    SCOPED_TRACE(c.label);
    testing::WriteFile(destination, "old archive");
    ProtectedRemoteLocationData location;
    location.URL = ProtectedText::Protect(base);
    location.Login = ProtectedText::Protect("coach");
    location.Password = ProtectedText::Protect(c.password);
    // The counters are reset after the Protect calls and the observer is set only around
    // DownloadFile, so wipes made while preparing the location are not counted.
    clear_texts_wiped = 0;
    wiped_to_zeros = true;
    PlainText::SetWipeObserverForTesting(&ObserveWipe);
    DownloadingProcess* process = manager->DownloadFile(location, remote_path, destination);
    PlainText::SetWipeObserverForTesting(nullptr);
    // The address, the login and the password, each wiped before DownloadFile returned.
    EXPECT_EQ(clear_texts_wiped, 3);
    EXPECT_TRUE(wiped_to_zeros);
    ASSERT_TRUE(testing::RunFramesUntil(world, [&] { return !process->Is_downloading(); }));
    EXPECT_EQ(process->Web_request_state(), c.state)
        << WebRequestStateName(process->Web_request_state());
    manager->DestroyDownloadingProcess(process);
    ASSERT_TRUE(
        testing::RunFramesUntil(world, [&] { return manager->downloading_processes.empty(); }));
    if (c.state == WebRequestState::Success) {
      EXPECT_TRUE(testing::ReadFile(destination) == payload);
    } else {
      ExpectOldArchiveIntact();
    }
  }
  // Finding this warning shows that the sink really captured the failure, so the searches below do
  // not pass on an empty log.
  EXPECT_TRUE(log.Contains(::velmora::engine::Severity::Warning, "Web error: HTTP 401"));
  for (const auto& record : log.Records()) {
    // The text "ice-and-edge" is the common start of both passwords, so one search covers the
    // right and the wrong one.
    for (const std::string& secret : {base, std::string("coach"), std::string("ice-and-edge")})
      EXPECT_EQ(record.text.find(secret), std::string::npos) << record.text;
  }
}

// The frame check: no progress while one frame lasts longer than ping_timeout.
TEST_F(DownloadingManagerTest, LongFrameWithoutProgressIsATimeout) {
  // The answer has a complete header but not a single chunk, so the request is under way while its
  // progress stays at zero.
  RawHttpServer silent([&](const std::string&, int fd) {
    RawHttpServer::SendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    silent.HoldOpen(fd, 2000);
  });
  ASSERT_TRUE(silent.Running());
  DownloadingProcess* process = manager->DownloadFile(silent.Url("/a.zip"), destination, "", "");
  world.Frame(1.0f / 60.0f);
  // The 0.6 seconds are frame time handed to the world, not time really waited. No sleep separates
  // the three frames, so the one-second low-speed limit has little chance to act first.
  world.Frame(0.6f);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(process->Web_request_state(), WebRequestState::Timeout_error);
  manager->DestroyDownloadingProcess(process);
  testing::RunFramesUntil(world, [&] { return manager->downloading_processes.empty(); });
  ExpectOldArchiveIntact();
}

}  // namespace
}  // namespace orvant::velmora
