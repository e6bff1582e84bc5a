#pragma once

// A static HTTP(S) host for a content tree: GET and HEAD of regular files under one root,
// single byte ranges, optional Basic authentication and TLS. Every answer carries
// Content-Length. No listings, nothing outside the root, no credentials in the log.

#include <functional>
#include <memory>
#include <string>

namespace velmora::server {

struct ServerOptions {
  std::string root;                // folder served as "/"
  std::string bind = "127.0.0.1";  // address listened on
  int port = 8080;                 // 0: the system picks a free port (see Port())
  std::string auth_file;           // empty: no authentication
  std::string tls_cert;            // PEM files; both or neither
  std::string tls_key;
};

class ContentServer {
 public:
  // One line a request: remote address, method, path (query dropped, control bytes escaped),
  // status and the answer's body length (0 for HEAD; a client that hangs up early received
  // less). Never a header. Called from the server's worker threads, one call at a time.
  using LogSink = std::function<void(const std::string& line)>;

  struct CreateResult {
    std::unique_ptr<ContentServer> server;  // null when it could not start
    std::string error;                      // fixed diagnostic text when `server` is null
    std::string warning;                    // non-empty: started, but the operator should know
  };

  // Opens the root, loads credentials and TLS files and binds the socket; nothing is served
  // before Run(). `log` may be empty (no request log).
  static CreateResult Create(const ServerOptions& options, LogSink log);

  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // The bound port (the chosen one when the options asked for 0).
  int Port() const;
  // "http://HOST:PORT" or "https://HOST:PORT".
  std::string Url() const;

  // Serves until Stop(); false when listening failed.
  bool Run();
  // Safe from any thread, also before Run() starts or after it returned.
  void Stop();

 private:
  struct State;
  explicit ContentServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The Content-Type sent for a file name: application/json, application/zip, text/plain,
// image and glTF types by extension, else application/octet-stream.
std::string ContentTypeFor(const std::string& file_name);

}  // namespace velmora::server
