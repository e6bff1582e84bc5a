/*
 * Runs the HTTP client against small servers inside the test process and checks what it reports
 * and what it leaves on disk. A request is queued when made and moves on as the test calls Poll(),
 * which also delivers the callbacks; the helpers repeat that call until a condition holds or time
 * runs out. Downloads to a file go through a ".part" neighbour that must be gone once the request
 * has ended, while the target changes only on success. The cases cover progress, error statuses,
 * time limits, cancelling, logins, TLS, forms and checksums.
 */
#include "engine/platform/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/crypto.h"
#include "tests/engine/platform/test_folder.h"
#include "tests/engine/platform/test_http_server.h"
#include "tests/support/self_signed_certificate.h"

namespace velmora::engine::platform {
namespace {

using testing::FreeLocalPort;
using testing::ReadText;
using testing::TestFolder;
using testing::TestHttpServer;
using testing::WriteText;
namespace fs = std::filesystem;

// Polls like a frame loop until `done` or the deadline; true when `done` was reached.
bool PollUntil(HttpClient& client, const std::function<bool()>& done, double seconds = 5.0) {
  // The steady clock keeps the deadline right when the system time is changed. The condition is
  // tested after each Poll(), so it sees the state that this very poll produced.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Finished covers failure and cancelling as well as success, so a true result only says that the
// request ended; callers check its state afterwards.
bool PollUntilFinished(HttpClient& client, HttpRequestId id, double seconds = 5.0) {
  return PollUntil(
      client, [&] { return client.Is_finished(id); }, seconds);
}

// Deterministic, non-repeating-looking bytes so that a misplaced chunk shows.
std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The xorshift state must start at a non-zero value, because zero would stay zero and give a
  // constant string. The fixed start makes the bytes the same for each run and size.
  uint32_t x = 2463534242u;
  for (auto& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return bytes;
}

// Serves `payload` in 64 KiB pieces, with or without a Content-Length.
void ServePayload(httplib::Server& server, const std::string& path, const std::string& payload,
                  bool announce_length) {
  // The payload is held by reference, so it must outlive the server; callers declare it first. For
  // 3 MiB + 17 bytes this makes 48 full pieces and a last one of 17 bytes.
  auto provide = [&payload](std::size_t offset, httplib::DataSink& sink) {
    const std::size_t n = std::min<std::size_t>(64 * 1024, payload.size() - offset);
    return sink.write(payload.data() + offset, n);
  };
  server.Get(path, [&payload, announce_length, provide](const httplib::Request&,
                                                        httplib::Response& res) {
    if (announce_length) {
      res.set_content_provider(payload.size(), "application/octet-stream",
                               [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 return provide(offset, sink);
                               });
    } else {
      // The count of sent bytes is made anew for each response, so a repeated request starts at
      // the beginning. It sits behind a shared pointer because the provider is stored as a
      // copyable function and its copies must advance the same count.
      auto sent = std::make_shared<std::size_t>(0);
      res.set_chunked_content_provider(
          "application/octet-stream",
          [&payload, sent, provide](std::size_t, httplib::DataSink& sink) {
            // A chunked answer has no length to stop at, so the provider itself must signal the
            // end with done(); returning true without it would have httplib ask again.
            if (*sent >= payload.size()) {
              sink.done();
              return true;
            }
            const std::size_t before = *sent;
            *sent += std::min<std::size_t>(64 * 1024, payload.size() - before);
            return provide(before, sink);
          });
    }
  });
}

// The label serves as the URL path and, without its leading slash, as the file name of the target.
struct DownloadCase {
  const char* label;
  bool announce_length;
};

TEST(HttpClient, DownloadsFileWithProgress) {
  const std::string payload = PatternBytes(3 * 1024 * 1024 + 17);
  TestHttpServer server;
  ServePayload(server.Server(), "/known.bin", payload, true);
  ServePayload(server.Server(), "/chunked.bin", payload, false);
  ASSERT_TRUE(server.Start());
  TestFolder folder;

  for (const DownloadCase& c :
       {DownloadCase{"/known.bin", true}, DownloadCase{"/chunked.bin", false}}) {
    SCOPED_TRACE(c.label);
    HttpClient client;
    std::vector<HttpProgress> reports;
    int completions = 0;
    HttpRequestOptions options;
    options.on_progress = [&](HttpRequestId, const HttpProgress& p) { reports.push_back(p); };
    options.on_complete = [&](HttpRequestId, HttpRequestState) { ++completions; };
    // The "sub" folder does not exist yet, so the client has to create it. Skipping the first
    // character turns "/known.bin" into "sub/known.bin".
    const fs::path target = folder / (std::string("sub/") + (c.label + 1));
    const HttpRequestId id = client.GetToFile(server.Url(c.label), target, options);
    // Making a request only queues it; nothing has been polled yet, so the state is certain here.
    EXPECT_EQ(client.State(id), HttpRequestState::Queued);
    ASSERT_TRUE(PollUntilFinished(client, id));

    EXPECT_EQ(client.State(id), HttpRequestState::Succeeded) << client.Error_text(id);
    EXPECT_EQ(client.Status_code(id), 200);
    EXPECT_EQ(completions, 1);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 3 MiB.
    EXPECT_TRUE(ReadText(target) == payload);
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    ASSERT_FALSE(reports.empty());
    // Even without an announced length the last report says 100 percent, since success itself
    // settles it, while the total stays at -1.
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(reports.back().bytes_received, static_cast<int64_t>(payload.size()));
    for (std::size_t i = 1; i < reports.size(); ++i) {
      EXPECT_GE(reports[i].bytes_received, reports[i - 1].bytes_received);
    }
    if (c.announce_length) {
      EXPECT_EQ(reports.back().total_bytes, static_cast<int64_t>(payload.size()));
      for (const auto& p : reports) EXPECT_GE(p.percent, 0);
    } else {
      // Without a length the percentage is unknown until the end.
      EXPECT_EQ(reports.front().percent, -1);
      EXPECT_EQ(client.Progress(id).total_bytes, -1);
    }
  }
}

TEST(HttpClient, ErrorStatusFailsAndKeepsOldFile) {
  TestHttpServer server;
  server.Server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such file", "text/plain");
  });
  server.Server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("server fault", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  TestFolder folder;
  struct Case {
    const char* path;
    int status;
    const char* text;
  };
  for (const Case& c : {Case{"/missing", 404, "HTTP 404"}, Case{"/broken", 500, "HTTP 500"}}) {
    SCOPED_TRACE(c.path);
    HttpClient client;
    const fs::path target = folder / "file.bin";
    // An earlier file is written anew for each case, to prove that an error answer neither
    // replaces nor removes it.
    WriteText(target, "previous version");
    const HttpRequestId id = client.GetToFile(server.Url(c.path), target);
    ASSERT_TRUE(PollUntilFinished(client, id));
    EXPECT_EQ(client.State(id), HttpRequestState::Failed);
    EXPECT_EQ(client.Error(id), HttpError::Http_status);
    EXPECT_EQ(client.Status_code(id), c.status);
    EXPECT_EQ(client.Error_text(id), c.text);
    EXPECT_EQ(ReadText(target), "previous version");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));

    // In memory the error page is kept for the caller to show or log.
    const HttpRequestId memory = client.GetToMemory(server.Url(c.path), 1024);
    ASSERT_TRUE(PollUntilFinished(client, memory));
    EXPECT_EQ(client.State(memory), HttpRequestState::Failed);
    EXPECT_EQ(client.Status_code(memory), c.status);
    EXPECT_FALSE(client.Body_text(memory).empty());
  }
}

TEST(HttpClient, ShortBodyOrUnwritableTargetFails) {
  TestHttpServer server;
  // Announces 10000 bytes, sends 4000 and hangs up.
  server.Server().Get("/short.bin", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(10000, "application/octet-stream",
                             [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The first call writes 4000 bytes at offset 0. The next one comes
                               // with offset 4000 and returns false, which makes httplib drop the
                               // connection 6000 bytes short.
                               if (offset >= 4000) return false;
                               const std::string piece(4000, 's');
                               return sink.write(piece.data(), piece.size());
                             });
  });
  server.Server().Get("/ok.bin", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("fine", "application/octet-stream");
  });
  ASSERT_TRUE(server.Start());
  TestFolder folder;
  WriteText(folder / "plain_file", "x");
  fs::create_directories(folder / "occupied");

  struct Case {
    const char* path;
    fs::path target;
    const char* error_text;
  };
  // The three cases fail at different stages: while receiving, when preparing the folder and at
  // the final rename. The last one has a complete ".part" file by then, which must still be
  // removed.
  const Case cases[] = {
      {"/short.bin", folder / "short.bin", "incomplete transfer"},
      {"/ok.bin", folder / "plain_file" / "ok.bin", "disk error"},  // folder cannot be made
      {"/ok.bin", folder / "occupied", "disk error"},               // rename onto a folder fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    HttpClient client;
    int completions = 0;
    HttpRequestOptions options;
    options.on_complete = [&](HttpRequestId, HttpRequestState) { ++completions; };
    const HttpRequestId id = client.GetToFile(server.Url(c.path), c.target, options);
    ASSERT_TRUE(PollUntilFinished(client, id));
    EXPECT_EQ(client.State(id), HttpRequestState::Failed);
    EXPECT_EQ(client.Error_text(id), c.error_text);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(fs::exists(c.target.string() + ".part"));
  }
  EXPECT_FALSE(fs::exists(folder / "short.bin"));
  EXPECT_TRUE(fs::is_directory(folder / "occupied"));
}

TEST(HttpClient, BasicAuthenticationOnlyOverTls) {
  test::SelfSignedCertificate certificate;
  ASSERT_NE(certificate.cert, nullptr);
  TestFolder folder;
  const fs::path ca_file = folder / "ca.pem";
  ASSERT_TRUE(certificate.WriteCertificatePem(ca_file));
  TestHttpServer server(std::make_unique<httplib::SSLServer>(certificate.cert, certificate.key),
                        "https");
  ASSERT_TRUE(server.Server().is_valid());
  // The password contains a colon itself. Basic authentication splits at the first colon only, so
  // "coach:s3cr:et" means user "coach" with password "s3cr:et".
  const std::string expected = "Basic " + Base64Encode(std::string_view("coach:s3cr:et"));
  std::atomic<int> requests{0};
  server.Server().Get("/private.txt", [&](const httplib::Request& req, httplib::Response& res) {
    ++requests;
    if (req.get_header_value("Authorization") != expected) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"content\"");
      return;
    }
    res.set_content("granted", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  HttpClientOptions client_options;
  // The self-signed certificate has to be named as an authority, or the TLS handshake would fail
  // before any login is tried.
  client_options.ca_file = ca_file;
  HttpClient client(client_options);

  struct Case {
    const char* user;
    const char* password;
    HttpRequestState state;
    const char* error_text;
  };
  // The successful login must stay last: it leaves a file at the shared target, and the cases
  // before it expect none there.
  const Case cases[] = {{"", "", HttpRequestState::Failed, "HTTP 401 unauthorized"},
                        {"coach", "wrong", HttpRequestState::Failed, "HTTP 401 unauthorized"},
                        {"coach", "", HttpRequestState::Failed, "HTTP 401 unauthorized"},
                        {"coach", "s3cr:et", HttpRequestState::Succeeded, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    HttpRequestOptions options;
    options.user = c.user;
    options.password = c.password;
    const fs::path target = folder / "private.txt";
    const HttpRequestId id = client.GetToFile(server.Url("/private.txt"), target, options);
    ASSERT_TRUE(PollUntilFinished(client, id));
    EXPECT_EQ(client.State(id), c.state);
    EXPECT_EQ(client.Error_text(id), c.error_text);
    EXPECT_EQ(fs::exists(target), c.state == HttpRequestState::Succeeded);
    if (c.state == HttpRequestState::Succeeded) {
      EXPECT_EQ(ReadText(target), "granted");
    }
  }

  // A login for a plain-HTTP address is refused before anything is sent.
  TestHttpServer plain;
  // The counter is atomic because the handler runs on a server thread while the test reads it. It
  // must stay at zero, which shows that the refusal happens in the client.
  std::atomic<int> plain_requests{0};
  plain.Server().Get("/private.txt", [&](const httplib::Request&, httplib::Response& res) {
    ++plain_requests;
    res.set_content("granted", "text/plain");
  });
  ASSERT_TRUE(plain.Start());
  HttpRequestOptions options;
  options.user = "coach";
  options.password = "s3cr:et";
  const fs::path target = folder / "plain.txt";
  const HttpRequestId id = client.GetToFile(plain.Url("/private.txt"), target, options);
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.Error(id), HttpError::Insecure_credentials);
  EXPECT_EQ(client.Error_text(id), "credentials need TLS");
  EXPECT_EQ(plain_requests.load(), 0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

// Streams `total` bytes in 4 KiB pieces with a pause after each, announcing the length.
void ServeSlowly(TestHttpServer& server, const std::string& path, std::size_t total, int pause_ms) {
  server.Server().Get(
      path, [&server, total, pause_ms](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            total, "application/octet-stream",
            [&server, total, pause_ms](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              const std::string piece(std::min<std::size_t>(4096, total - offset), 'x');
              if (!sink.write(piece.data(), piece.size())) return false;
              return server.SleepUnlessStopping(pause_ms);
            });
      });
}

TEST(HttpClient, CancelMidBodyRemovesPartialFile) {
  TestHttpServer server;
  ServeSlowly(server, "/slow.bin", 4096 * 200, 20);
  ASSERT_TRUE(server.Start());
  TestFolder folder;
  HttpClient client;
  std::vector<HttpRequestState> completions;
  HttpRequestOptions options;
  options.on_complete = [&](HttpRequestId, HttpRequestState state) {
    completions.push_back(state);
  };
  const fs::path target = folder / "slow.bin";
  const HttpRequestId id = client.GetToFile(server.Url("/slow.bin"), target, options);
  // Waiting for the first bytes makes sure that the cancel hits a running transfer with its
  // ".part" file already on disk.
  ASSERT_TRUE(PollUntil(client, [&] { return client.Progress(id).bytes_received > 0; }));
  EXPECT_TRUE(fs::exists(target.string() + ".part"));

  // Cancelling takes effect at once for the state and the partial file, but the completion
  // callback waits for the next Poll(). The second poll below shows that it is delivered only
  // once.
  client.Cancel(id);
  EXPECT_EQ(client.State(id), HttpRequestState::Cancelled);
  EXPECT_EQ(client.Error_text(id), "cancelled");
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_TRUE(completions.empty());  // callbacks only come from Poll()
  client.Poll();
  client.Poll();
  EXPECT_EQ(completions, std::vector<HttpRequestState>{HttpRequestState::Cancelled});
  client.Cancel(id);  // already ended: nothing changes
  client.Poll();
  EXPECT_EQ(completions.size(), 1u);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(client.Active_count(), 0);
}

TEST(HttpClient, CancelQueuedRequest) {
  TestHttpServer server;
  ServeSlowly(server, "/slow.bin", 4096 * 100, 20);
  ASSERT_TRUE(server.Start());
  HttpClientOptions client_options;
  // With one connection a single Poll() starts the first request and leaves the second queued, so
  // both kinds of cancel can be tried. The body needs about 2 seconds, so the first cannot end in
  // between.
  client_options.max_connections = 1;
  HttpClient client(client_options);
  const HttpRequestId first = client.GetToMemory(server.Url("/slow.bin"), 1 << 20);
  const HttpRequestId second = client.GetToMemory(server.Url("/slow.bin"), 1 << 20);
  client.Poll();
  EXPECT_EQ(client.State(first), HttpRequestState::In_progress);
  EXPECT_EQ(client.State(second), HttpRequestState::Queued);
  client.Cancel(second);
  EXPECT_EQ(client.State(second), HttpRequestState::Cancelled);
  client.Cancel(first);
  EXPECT_EQ(client.Active_count(), 0);
}

TEST(HttpClient, StalledOrSlowTransferTimesOut) {
  TestHttpServer server;
  // Headers and a first piece, then silence.
  server.Server().Get("/stall.bin", [&server](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(100000, "application/octet-stream",
                             [&server](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // Once 1000 bytes are out the handler stays silent for up to 10
                               // seconds, far beyond the limits under test, so only the client can
                               // end the request in time.
                               if (offset == 0) {
                                 const std::string piece(1000, 'x');
                                 return sink.write(piece.data(), piece.size());
                               }
                               server.SleepUnlessStopping(10000);
                               return false;
                             });
  });
  ServeSlowly(server, "/trickle.bin", 4096 * 1000, 50);
  ASSERT_TRUE(server.Start());
  TestFolder folder;

  struct Case {
    const char* path;
    double stall_seconds;
    double total_seconds;
  };
  // The trickle never stalls for 0.3 s, only the total limit can end it.
  for (const Case& c : {Case{"/stall.bin", 0.3, 0.0}, Case{"/trickle.bin", 0.3, 0.4}}) {
    SCOPED_TRACE(c.path);
    HttpClient client;
    HttpRequestOptions options;
    options.stall_timeout_seconds = c.stall_seconds;
    options.timeout_seconds = c.total_seconds;
    const fs::path target = folder / "file.bin";
    const auto started = std::chrono::steady_clock::now();
    const HttpRequestId id = client.GetToFile(server.Url(c.path), target, options);
    ASSERT_TRUE(PollUntilFinished(client, id, 3.0));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(client.State(id), HttpRequestState::Failed);
    EXPECT_EQ(client.Error(id), HttpError::Timed_out);
    EXPECT_EQ(client.Error_text(id), "timed out");
    // Received bytes stay readable after the failure and prove that the time ran out in the body,
    // not while connecting.
    EXPECT_GT(client.Progress(id).bytes_received, 0);
    EXPECT_LT(client.Progress(id).percent, 100);
    // The later of the two limits is the earliest allowed end, less 0.05 seconds of tolerance:
    // 0.25 for the stall and 0.35 for the trickle.
    EXPECT_GE(elapsed.count(), std::max(c.stall_seconds, c.total_seconds) - 0.05);
    EXPECT_LT(elapsed.count(), 1.5);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
  }
}

TEST(HttpClient, RefusedConnectionAndBadAddress) {
  // Nothing listens on a port that was just found free, so connecting to it is refused at once
  // instead of timing out.
  const int port = FreeLocalPort();
  ASSERT_GT(port, 0);
  TestFolder folder;
  HttpClient client;
  const fs::path target = folder / "file.bin";
  const HttpRequestId refused =
      client.GetToFile("http://127.0.0.1:" + std::to_string(port) + "/x", target);
  // Only the scheme is at fault here. The request still gets an id and reports its failure like
  // any other, so callers need no separate path for malformed addresses.
  const HttpRequestId bad = client.GetToMemory("ftp://127.0.0.1/x", 100);
  ASSERT_TRUE(
      PollUntil(client, [&] { return client.Is_finished(refused) && client.Is_finished(bad); }));
  EXPECT_EQ(client.State(refused), HttpRequestState::Failed);
  EXPECT_EQ(client.Error_text(refused), "connection refused");
  // Status 0 means that no HTTP answer arrived.
  EXPECT_EQ(client.Status_code(refused), 0);
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_EQ(client.Error_text(bad), "bad address");
}

TEST(HttpClient, ConnectionLimitQueuesRequests) {
  TestHttpServer server;
  ServeSlowly(server, "/slow.bin", 4096 * 10, 20);
  ASSERT_TRUE(server.Start());
  HttpClientOptions client_options;
  client_options.max_connections = 1;
  HttpClient client(client_options);
  std::vector<HttpRequestId> order;
  HttpRequestOptions options;
  options.on_complete = [&](HttpRequestId id, HttpRequestState) { order.push_back(id); };
  const HttpRequestId first = client.GetToMemory(server.Url("/slow.bin"), 1 << 20, options);
  const HttpRequestId second = client.GetToMemory(server.Url("/slow.bin"), 1 << 20, options);
  bool second_waited = true;
  // The check runs after each poll, so it would notice the second request leaving the queue while
  // the first is still unfinished. Ten pieces with 20 ms pauses keep the first one busy for many
  // polls.
  ASSERT_TRUE(PollUntil(client, [&] {
    if (!client.Is_finished(first) && client.State(second) != HttpRequestState::Queued)
      second_waited = false;
    return client.Is_finished(second);
  }));
  EXPECT_TRUE(second_waited);
  EXPECT_EQ(client.State(first), HttpRequestState::Succeeded);
  EXPECT_EQ(client.State(second), HttpRequestState::Succeeded);
  // Completion order follows request order here because the single connection runs them one after
  // the other.
  EXPECT_EQ(order, (std::vector<HttpRequestId>{first, second}));
  EXPECT_EQ(client.Body(second).size(), 4096u * 10);
}

TEST(HttpClient, MemoryGetHonoursByteCapAndFollowsRedirects) {
  TestHttpServer server;
  server.Server().Get("/catalogue.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Generation", "7");
    res.set_content(std::string(5000, 'c'), "application/json");
  });
  server.Server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Hop", "first");
    res.set_redirect("/catalogue.json");
  });
  ASSERT_TRUE(server.Start());
  HttpClient client;
  // The cap is inclusive: a body of 5000 bytes fits a cap of 5000 and fails with 4999. The short
  // redirect answer does not end up in the body.
  const HttpRequestId fits = client.GetToMemory(server.Url("/moved"), 5000);
  const HttpRequestId too_big = client.GetToMemory(server.Url("/catalogue.json"), 4999);
  ASSERT_TRUE(
      PollUntil(client, [&] { return client.Is_finished(fits) && client.Is_finished(too_big); }));
  EXPECT_EQ(client.State(fits), HttpRequestState::Succeeded);
  EXPECT_EQ(client.Body(fits).size(), 5000u);
  // Header names are looked up without regard to case, as HTTP defines them, and a header that is
  // absent reads as an empty string.
  EXPECT_EQ(client.Response_header(fits, "x-generation"), "7");
  EXPECT_EQ(client.Response_header(fits, "X-Hop"), "");  // headers of the final answer only
  EXPECT_EQ(client.State(too_big), HttpRequestState::Failed);
  EXPECT_EQ(client.Error_text(too_big), "response too large");
}

TEST(HttpClient, FormPostSendsFieldsAndHeaders) {
  TestHttpServer server;
  std::string seen_body;
  std::string seen_type;
  std::string seen_accept;
  std::string seen_expect;
  std::string seen_mail;
  server.Server().Post("/survey", [&](const httplib::Request& req, httplib::Response& res) {
    seen_body = req.body;
    seen_type = req.get_header_value("Content-Type");
    seen_accept = req.get_header_value("Accept");
    seen_expect = req.get_header_value("Expect");
    seen_mail = req.get_param_value("mail");
    // The form itself chooses the answer, so one handler serves both the success and the error
    // case. Status 201 shows that success is not limited to 200.
    res.status = req.get_param_value("fail") == "yes" ? 500 : 201;
    res.set_header("X-Received", std::to_string(req.body.size()));
    res.set_content("stored " + req.get_param_value("age"), "text/plain");
  });
  ASSERT_TRUE(server.Start());
  HttpClient client;
  HttpRequestOptions options;
  options.headers = {{"Accept", "text/plain"},
                     {"Content-Type", "application/x-www-form-urlencoded"}};
  // The mail value holds the characters that would break a form body if sent raw: "&" and "="
  // would start a new field, and "+" would be read as a space.
  const HttpRequestId id = client.PostForm(
      server.Url("/survey"),
      {{"age", "18-25"}, {"mail", "a b+c@x.org&z=1"}, {"note", "\xC3\xA9t\xC3\xA9"}}, options);
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.State(id), HttpRequestState::Succeeded) << client.Error_text(id);
  EXPECT_EQ(client.Status_code(id), 201);
  EXPECT_EQ(client.Body_text(id), "stored 18-25");
  // Fields keep their order. A space becomes "+", a real plus becomes "%2B", and the letter é is
  // escaped byte by byte as "%C3%A9", while the hyphen stays as it is.
  EXPECT_EQ(seen_body, "age=18-25&mail=a+b%2Bc%40x.org%26z%3D1&note=%C3%A9t%C3%A9");
  EXPECT_EQ(seen_mail, "a b+c@x.org&z=1");
  EXPECT_EQ(seen_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen_accept, "text/plain");
  // An Expect header would ask the server to agree before the body is sent, which costs a round
  // trip, so the client must send none.
  EXPECT_EQ(seen_expect, "");
  EXPECT_EQ(client.Response_header(id, "X-Received"), std::to_string(seen_body.size()));

  // An error answer still carries its body for the caller's log line.
  const HttpRequestId failing =
      client.PostForm(server.Url("/survey"), {{"fail", "yes"}, {"age", "x"}});
  ASSERT_TRUE(PollUntilFinished(client, failing));
  EXPECT_EQ(client.State(failing), HttpRequestState::Failed);
  EXPECT_EQ(client.Error_text(failing), "HTTP 500");
  EXPECT_EQ(client.Body_text(failing), "stored x");
}

TEST(HttpClient, MultipartPostSendsParts) {
  TestHttpServer server;
  std::string seen;
  server.Server().Post("/upload", [&](const httplib::Request& req, httplib::Response& res) {
    const auto name = req.get_file_value("name");
    const auto picture = req.get_file_value("picture");
    seen =
        name.content + "|" + picture.filename + "|" + picture.content_type + "|" + picture.content;
    res.set_content("ok", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  HttpClient client;
  // The picture contains a zero byte, so its length of 6 is given explicitly; a plain literal
  // would stop there. The same goes for the expected text, 21 characters up to the last bar plus
  // those 6 bytes.
  const HttpRequestId id = client.PostMultipart(
      server.Url("/upload"),
      {{"name", "Axel", "", ""}, {"picture", std::string("\x89PNG\0\1", 6), "a.png", "image/png"}});
  ASSERT_TRUE(PollUntilFinished(client, id));
  EXPECT_EQ(client.State(id), HttpRequestState::Succeeded) << client.Error_text(id);
  EXPECT_EQ(seen, std::string("Axel|a.png|image/png|\x89PNG\0\1", 27));
}

TEST(HttpClient, ReleasingClientMidTransferRemovesPartialFile) {
  TestHttpServer server;
  ServeSlowly(server, "/slow.bin", 4096 * 200, 20);
  ASSERT_TRUE(server.Start());
  TestFolder folder;
  const fs::path target = folder / "slow.bin";
  bool called = false;
  {
    HttpClient client;
    HttpRequestOptions options;
    options.on_complete = [&](HttpRequestId, HttpRequestState) { called = true; };
    const HttpRequestId id = client.GetToFile(server.Url("/slow.bin"), target, options);
    // A second request, running or still waiting, shows that the clean-up is not limited to the
    // transfer being watched.
    client.GetToFile(server.Url("/slow.bin"), folder / "queued.bin");
    ASSERT_TRUE(PollUntil(client, [&] { return client.Progress(id).bytes_received > 0; }));
  }
  EXPECT_FALSE(called);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_FALSE(fs::exists(folder / "queued.bin.part"));
}

TEST(HttpClient, CallbacksMayReleaseAndStartRequests) {
  TestHttpServer server;
  server.Server().Get("/a", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("a", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  HttpClient client;
  HttpRequestId follow_up = 0;
  HttpRequestOptions options;
  // Releasing the request from its own progress callback must also drop the completion that would
  // follow; the callback below turns such a call into a test failure.
  options.on_progress = [&](HttpRequestId id, const HttpProgress&) { client.Release(id); };
  options.on_complete = [&](HttpRequestId, HttpRequestState) {
    ADD_FAILURE() << "released before completion";
  };
  const HttpRequestId released = client.GetToMemory(server.Url("/a"), 10, options);
  HttpRequestOptions chain;
  // The callback removes its own request and adds a new one while Poll() is still delivering, so
  // the client must not rely on its set of requests staying unchanged across a callback.
  chain.on_complete = [&](HttpRequestId id, HttpRequestState) {
    client.Release(id);
    follow_up = client.GetToMemory(server.Url("/a"), 10);
  };
  client.GetToMemory(server.Url("/a"), 10, chain);
  // An id of 0 stands for "not started yet" and must be ruled out before the client is asked about
  // the follow-up.
  ASSERT_TRUE(PollUntil(client, [&] { return follow_up != 0 && client.Is_finished(follow_up); }));
  EXPECT_FALSE(client.Has(released));
  EXPECT_EQ(client.Body_text(follow_up), "a");
}

TEST(HttpClient, TlsRequiresTrustedCertificate) {
  test::SelfSignedCertificate certificate;
  ASSERT_NE(certificate.cert, nullptr);
  TestFolder folder;
  const fs::path ca_file = folder / "ca.pem";
  ASSERT_TRUE(certificate.WriteCertificatePem(ca_file));
  TestHttpServer server(std::make_unique<httplib::SSLServer>(certificate.cert, certificate.key),
                        "https");
  ASSERT_TRUE(server.Server().is_valid());
  server.Server().Get("/v.txt", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("12", "text/plain");
  });
  ASSERT_TRUE(server.Start());

  {
    // Without the authority file the self-signed certificate is rejected, so the request fails
    // before an HTTP answer exists. The second block differs only in that option, which pins the
    // cause.
    HttpClient client;
    const HttpRequestId id = client.GetToMemory(server.Url("/v.txt"), 100);
    ASSERT_TRUE(PollUntilFinished(client, id));
    EXPECT_EQ(client.State(id), HttpRequestState::Failed);
    EXPECT_EQ(client.Error_text(id), "TLS error");
  }
  {
    HttpClientOptions options;
    options.ca_file = ca_file;
    HttpClient client(options);
    const HttpRequestId id = client.GetToMemory(server.Url("/v.txt"), 100);
    ASSERT_TRUE(PollUntilFinished(client, id));
    EXPECT_EQ(client.State(id), HttpRequestState::Succeeded) << client.Error_text(id);
    EXPECT_EQ(client.Body_text(id), "12");
  }
}

TEST(HttpClient, ChecksumIsCheckedBeforeTheFileIsReplaced) {
  const std::string payload = PatternBytes(200 * 1024 + 3);
  TestHttpServer server;
  ServePayload(server.Server(), "/archive.zip", payload, true);
  ASSERT_TRUE(server.Start());
  TestFolder folder;
  const fs::path target = folder / "archive.zip";
  WriteText(target, "old archive");
  HttpClient client;

  struct Case {
    std::string sha256;
    HttpRequestState state;
  };
  // The digest is also tried in capitals, because published checksums come in both forms and the
  // comparison must accept either.
  const std::string right = Sha256Hex(payload);
  std::string upper = right;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The mismatch has to come first: it must leave the old archive in place, and the success after
  // it replaces that file.
  const Case cases[] = {{std::string(64, '0'), HttpRequestState::Failed},
                        {upper, HttpRequestState::Succeeded}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sha256);
    HttpRequestOptions options;
    options.expected_sha256 = c.sha256;
    const HttpRequestId id = client.GetToFile(server.Url("/archive.zip"), target, options);
    ASSERT_TRUE(PollUntilFinished(client, id));
    EXPECT_EQ(client.State(id), c.state);
    // The checksum covers the finished ".part" file before it is renamed, so a mismatch discards
    // that file and never touches the target.
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    if (c.state == HttpRequestState::Failed) {
      EXPECT_EQ(client.Error(id), HttpError::Checksum_mismatch);
      EXPECT_EQ(client.Error_text(id), "checksum mismatch");
      EXPECT_EQ(ReadText(target), "old archive");
    } else {
      EXPECT_TRUE(ReadText(target) == payload);
    }
  }
}

TEST(HttpClient, LowSpeedLimitEndsADeadConnectionBetweenPolls) {
  TestHttpServer server;
  // Headers and a first piece, then nothing for far longer than the limit.
  server.Server().Get("/dead.bin", [&server](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(100000, "application/octet-stream",
                             [&server](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset == 0) {
                                 const std::string piece(1000, 'x');
                                 return sink.write(piece.data(), piece.size());
                               }
                               server.SleepUnlessStopping(10000);
                               return false;
                             });
  });
  ASSERT_TRUE(server.Start());
  TestFolder folder;
  HttpClient client;
  HttpRequestOptions options;
  // The engine averages the speed over its last seconds: 1000 bytes a second stays under
  // the limit from the start.
  options.low_speed_limit_bytes = 5000;
  // The speed has to stay below the limit for this whole second, hence the lower bound of 0.9 on
  // the elapsed time. The upper bound of 4 seconds lies well before the server would end its
  // silence of 10 seconds.
  options.low_speed_time_seconds = 1;
  const fs::path target = folder / "dead.bin";
  const auto started = std::chrono::steady_clock::now();
  const HttpRequestId id = client.GetToFile(server.Url("/dead.bin"), target, options);
  ASSERT_TRUE(PollUntilFinished(client, id, 5.0));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  // Too low a speed is reported as the same error as the other time limits, so callers handle one
  // case for all of them.
  EXPECT_EQ(client.Error(id), HttpError::Timed_out);
  EXPECT_GE(elapsed.count(), 0.9);
  EXPECT_LT(elapsed.count(), 4.0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

}  // namespace
}  // namespace velmora::engine::platform
