#include "tools/server/content_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tools/server/basic_credentials.h"
#include "tools/server/byte_range.h"
#include "tools/server/content_root.h"
#include "tools/server/open_file.h"
#include "tools/server/plain_http_server.h"
#include "tools/server/request_path.h"

namespace velmora::server {
namespace {

using httplib::Request;
using httplib::Response;

// Bytes read from disk per provider call over TLS: large enough that loopback transfers are
// not bound by system calls, small enough that a buffer per worker thread stays cheap.
constexpr std::size_t kChunkBytes = 256 * 1024;

std::string HttpDate(std::time_t time) {
  std::tm parts{};
  ::gmtime_r(&time, &parts);
  char text[64];
  const std::size_t size = std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return std::string(text, size);
}

std::string Hex(std::uint64_t value) {
  char text[32];
  const int size =
      std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(value));
  return std::string(text, static_cast<std::size_t>(size));
}

// The logged path: the target without its query (it may carry tokens), control bytes,
// spaces, quotes and bytes above 0x7e escaped so that one request stays one log line.
std::string LoggedPath(const std::string& target) {
  const std::string path = target.substr(0, target.find('?'));
  std::string out;
  for (const char c : path.substr(0, 512)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  if (path.size() > 512) out += "...";
  return out;
}

void SetText(Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace

std::string ContentTypeFor(const std::string& file_name) {
  const std::size_t dot = file_name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "json") return "application/json";
  if (extension == "zip") return "application/zip";
  if (extension == "txt") return "text/plain; charset=utf-8";
  if (extension == "glb") return "model/gltf-binary";
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  return "application/octet-stream";
}

struct ContentServer::State {
  ContentRoot root;
  std::optional<BasicCredentials> credentials;
  std::unique_ptr<httplib::Server> http;
  std::string scheme;
  std::string host;
  int port = 0;
  LogSink log;
  std::mutex log_mutex;
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> running{false};
  int listening_socket = -1;

  explicit State(ContentRoot content_root) : root(std::move(content_root)) {}

  void Handle(const Request& request, Response& response);
  // `name` is the requested path, relative to the root; its extension gives the type.
  void ServeFile(const Request& request, Response& response, const std::string& name,
                 ContentRoot::File opened);
  void Log(const Request& request, const Response& response);
  void Emit(const std::string& line);
};

void ContentServer::State::Handle(const Request& request, Response& response) {
  // The library applies a parsed Range header to whatever answer a handler gives, without
  // checking it against the file's length and even to error bodies; ranges are handled here.
  const_cast<Request&>(request).ranges.clear();

  if (request.method != "GET" && request.method != "HEAD") {
    SetText(response, 405, "method not allowed\n");
    response.set_header("Allow", "GET, HEAD");
    return;
  }
  if (credentials && !credentials->Accepts(request.get_header_value("Authorization"))) {
    SetText(response, 401, "authentication required\n");
    response.set_header("WWW-Authenticate", "Basic realm=\"velmora\", charset=\"UTF-8\"");
    return;
  }
  const std::optional<std::string> relative = DecodeRequestPath(request.target);
  if (!relative) {
    SetText(response, 400, "bad request\n");
    return;
  }
  std::optional<ContentRoot::File> file = root.OpenRegularFile(*relative);
  if (!file) {
    SetText(response, 404, "not found\n");
    return;
  }
  ServeFile(request, response, *relative, std::move(*file));
}

void ContentServer::State::ServeFile(const Request& request, Response& response,
                                     const std::string& name, ContentRoot::File opened) {
  std::shared_ptr<OpenFile> file = std::move(opened.file);
  const struct stat& status = opened.status;
  const auto length = static_cast<std::uint64_t>(status.st_size);
  response.set_header("Accept-Ranges", "bytes");
  response.set_header("Last-Modified", HttpDate(status.st_mtime));
  response.set_header(
      "ETag", "\"" + Hex(static_cast<std::uint64_t>(status.st_mtime)) + "-" + Hex(length) + "\"");

  const ByteRange range = ParseByteRange(request.get_header_value("Range"), length);
  if (range.kind == RangeKind::Unsatisfiable) {
    SetText(response, 416, "range not satisfiable\n");
    response.set_header("Content-Range", "bytes */" + std::to_string(length));
    return;
  }
  response.status = 200;
  if (range.kind == RangeKind::Partial) {
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                             std::to_string(range.first + range.length - 1) + "/" +
                                             std::to_string(length));
  }
  const std::string type = ContentTypeFor(name);
  if (range.length == 0) {
    response.set_content("", type);
    return;
  }
  if (PlainHttpServer::Answer* answer = PlainHttpServer::Answering()) {
    // Plain HTTP: the kernel sends the bytes straight from the page cache after the headers.
    response.set_header("Content-Type", type);
    response.set_header("Content-Length", std::to_string(range.length));
    if (request.method != "HEAD") {
      answer->SendFileAfterHeaders(std::move(file), range.first, range.length);
    }
    return;
  }
  // TLS encrypts in user space anyway: the file is read into a buffer and written through the
  // library.
  const std::uint64_t first = range.first;
  response.set_content_provider(
      static_cast<std::size_t>(range.length), type,
      [file, first](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
        // One buffer per worker thread, reused by every answer that thread sends.
        thread_local const std::unique_ptr<char[]> buffer =
            std::make_unique_for_overwrite<char[]>(kChunkBytes);
        const ssize_t got = ::pread(file->Fd(), buffer.get(), std::min(wanted, kChunkBytes),
                                    static_cast<off_t>(first + offset));
        // A file cut short while being sent ends the connection: the client sees fewer bytes
        // than Content-Length promised, never bytes that belong to another offset.
        if (got <= 0) return false;
        return sink.write(buffer.get(), static_cast<std::size_t>(got));
      });
}

void ContentServer::State::Log(const Request& request, const Response& response) {
  if (!log) return;
  std::uint64_t bytes = 0;
  if (request.method != "HEAD" && response.has_header("Content-Length")) {
    bytes = std::strtoull(response.get_header_value("Content-Length").c_str(), nullptr, 10);
  }
  std::string line = request.remote_addr + " \"" + LoggedPath(request.method) + " " +
                     LoggedPath(request.target) + "\" " + std::to_string(response.status) + " " +
                     std::to_string(bytes);
  // The library logs once the headers are written; a plain-HTTP file body goes out after
  // that, and the line waits for it.
  if (PlainHttpServer::Answer* answer = PlainHttpServer::Answering()) {
    answer->WhenSent([this, line = std::move(line)] { Emit(line); });
  } else {
    Emit(line);
  }
}

void ContentServer::State::Emit(const std::string& line) {
  std::lock_guard<std::mutex> lock(log_mutex);
  log(line);
}

ContentServer::ContentServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

ContentServer::~ContentServer() { Stop(); }

ContentServer::CreateResult ContentServer::Create(const ServerOptions& options, LogSink log) {
  std::optional<ContentRoot> root = ContentRoot::Open(options.root);
  if (!root) return {nullptr, "the content root is not a readable folder", {}};
  auto state = std::make_unique<State>(std::move(*root));
  state->log = std::move(log);
  std::string warning;

  if (!options.auth_file.empty()) {
    BasicCredentials::LoadResult loaded = BasicCredentials::LoadFile(options.auth_file);
    if (!loaded.credentials) return {nullptr, loaded.error, {}};
    state->credentials = std::move(loaded.credentials);
    warning = loaded.warning;
  }

  if (options.tls_cert.empty() != options.tls_key.empty()) {
    return {nullptr, "TLS needs both a certificate and a key", {}};
  }
  if (!options.tls_cert.empty()) {
    auto tls =
        std::make_unique<httplib::SSLServer>(options.tls_cert.c_str(), options.tls_key.c_str());
    if (!tls->is_valid()) return {nullptr, "the TLS certificate or key cannot be loaded", {}};
    state->http = std::move(tls);
    state->scheme = "https";
  }
  State* raw = state.get();
  if (!state->http) {
    // Plain HTTP reads its requests itself and calls the same handler and log as TLS does.
    auto plain = std::make_unique<PlainHttpServer>();
    plain->SetHandlers(
        [raw](const Request& request, Response& response) { raw->Handle(request, response); },
        [raw](const Request& request, const Response& response) { raw->Log(request, response); });
    state->http = std::move(plain);
    state->scheme = "http";
  }
  // Short keep-alive and read time-outs bound how long Stop() waits for idle connections.
  state->http->set_keep_alive_timeout(2);
  state->http->set_keep_alive_max_count(1000);
  // Headers and body leave in separate writes; with Nagle's algorithm a small body would wait
  // for the client's delayed acknowledgement (tens of milliseconds a file). Accepted sockets
  // inherit the option from the listening one. Address reuse only: the library's default
  // also shares the port (SO_REUSEPORT), which would let a second server start on a port
  // already in use and take half of its connections.
  state->http->set_socket_options([raw](int socket) {
    raw->listening_socket = socket;
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  });
  state->http->set_read_timeout(10, 0);
  state->http->set_write_timeout(30, 0);
  state->http->set_pre_routing_handler([raw](const Request& request, Response& response) {
    raw->Handle(request, response);
    return httplib::Server::HandlerResponse::Handled;
  });
  state->http->set_error_handler([](const Request& request, Response& response) {
    const_cast<Request&>(request).ranges.clear();
    if (response.body.empty()) {
      response.set_content(std::to_string(response.status) + "\n", "text/plain; charset=utf-8");
    }
  });
  state->http->set_logger(
      [raw](const Request& request, const Response& response) { raw->Log(request, response); });

  if (options.port < 0 || options.port > 65535) return {nullptr, "the port is out of range", {}};
  state->host = options.bind;
  if (options.port == 0) {
    state->port = state->http->bind_to_any_port(options.bind);
    if (state->port <= 0) return {nullptr, "cannot listen on the given address", {}};
  } else {
    if (!state->http->bind_to_port(options.bind, options.port)) {
      return {nullptr, "cannot listen on the given address and port", {}};
    }
    state->port = options.port;
  }
  // The library listens with a backlog of 5: a sixth client connecting at the same moment
  // (a class of phones opening the app) has its connection attempt dropped and retried a
  // second later. Listening again on the bound socket raises the backlog.
  if (state->listening_socket >= 0) ::listen(state->listening_socket, SOMAXCONN);
  return {std::unique_ptr<ContentServer>(new ContentServer(std::move(state))), {}, warning};
}

int ContentServer::Port() const { return state_->port; }

std::string ContentServer::Url() const {
  const bool ipv6 = state_->host.find(':') != std::string::npos;
  return state_->scheme + "://" + (ipv6 ? "[" + state_->host + "]" : state_->host) + ":" +
         std::to_string(state_->port);
}

bool ContentServer::Run() {
  state_->running = true;
  if (state_->stop_requested) {
    state_->running = false;
    return true;
  }
  const bool listened = state_->http->listen_after_bind();
  state_->running = false;
  return listened;
}

void ContentServer::Stop() {
  state_->stop_requested = true;
  // Run() may not yet have reached the library's listening state, in which the library's
  // stop() does nothing; ask again until Run() has returned.
  while (state_->running) {
    state_->http->stop();
    if (!state_->running) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace velmora::server
