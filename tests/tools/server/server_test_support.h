#pragma once

// Helpers shared by the content server's tests and benchmark: a throw-away folder, the
// server on a thread of its own or as the velmora-server program, a libcurl fetch, a raw-socket
// request for targets that no URL library would send as they stand, and nginx as a reference host.
// All traffic goes to 127.0.0.1; every wait is bounded.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/free_local_port.h"
#include "tools/server/content_server.h"

extern char** environ;

namespace velmora::server::testing {

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-server-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes `bytes` to `relative`, creating its folders.
  void Write(const std::string& relative, const std::string& bytes, int mode = 0644) const {
    const std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    ::chmod(file.c_str(), static_cast<mode_t>(mode));
  }

 private:
  std::string path_;
};

// Deterministic bytes that differ at every offset modulo 251, so a shifted range shows.
inline std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// velmora-server running on its own thread for the life of the object.
class ServerThread {
 public:
  explicit ServerThread(ServerOptions options) {
    options.bind = "127.0.0.1";
    options.port = 0;
    ContentServer::CreateResult created =
        ContentServer::Create(options, [this](const std::string& line) {
          std::lock_guard<std::mutex> lock(mutex_);
          log_ += line + "\n";
        });
    error_ = created.error;
    warning_ = created.warning;
    server_ = std::move(created.server);
    if (server_) thread_ = std::thread([this] { server_->Run(); });
  }
  ~ServerThread() {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  bool Running() const { return server_ != nullptr; }
  const std::string& Error() const { return error_; }
  const std::string& Warning() const { return warning_; }
  std::string Url(const std::string& path) const { return server_ ? server_->Url() + path : ""; }
  int Port() const { return server_ ? server_->Port() : 0; }
  std::string Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  // The log once it holds `lines` lines, or as it is after two seconds: the server
  // writes a request's line after the answer has gone out, so a client can be faster.
  std::string LogOfLines(std::size_t lines) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      std::string log = Log();
      if (static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')) >= lines ||
          std::chrono::steady_clock::now() >= deadline) {
        return log;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  std::unique_ptr<ContentServer> server_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string log_;
  std::string error_;
  std::string warning_;
};

// The velmora-server program (`program`) started with `arguments`: its standard output is read
// for the "listening on URL" line, its standard error goes to `stderr_path`. Stopped with
// SIGTERM when the object dies, if it still runs.
class ServerProcess {
 public:
  ServerProcess(const std::string& program, std::vector<std::string> arguments,
                const std::string& stderr_path = "/dev/null") {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    stdout_fd_ = pipe_fds[0];
  }
  ~ServerProcess() {
    if (pid_ > 0) Stop(SIGTERM);
    if (stdout_fd_ >= 0) ::close(stdout_fd_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool Started() const { return pid_ > 0; }

  // The first line the program prints, newline included; waits five seconds at most.
  const std::string& FirstLine() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (first_line_.find('\n') == std::string::npos && stdout_fd_ >= 0 &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd ready{stdout_fd_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(stdout_fd_, &c, 1) != 1) break;
      first_line_.push_back(c);
    }
    return first_line_;
  }

  // The address from "listening on URL", empty when the program printed none.
  std::string Url(const std::string& path) {
    const std::string prefix = "listening on ";
    const std::string& line = FirstLine();
    if (line.rfind(prefix, 0) != 0 || line.back() != '\n') return {};
    return line.substr(prefix.size(), line.size() - prefix.size() - 1) + path;
  }

  // The exit status, waiting five seconds at most; -1 when it has not ended by then.
  int Wait() {
    for (int i = 0; i < 500 && pid_ > 0; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  // Exit status after `signal`, or -1 when the program did not end within five seconds (it
  // is then killed).
  int Stop(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    const int status = Wait();
    if (status < 0 && pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    return status;
  }

 private:
  pid_t pid_ = 0;
  int stdout_fd_ = -1;
  std::string first_line_;
};

struct FetchResult {
  long status = 0;                             // 0: no answer
  std::map<std::string, std::string> headers;  // names lower-cased; last value wins
  std::string body;
  bool Has(const std::string& name) const { return headers.count(name) != 0; }
  std::string Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

struct FetchOptions {
  bool head = false;
  std::string range;          // "0-9", "-5": sent as "Range: bytes=<range>"
  std::string user_password;  // "user:password" for Basic authentication
  std::string ca_file;        // trusted certificate for https
};

namespace detail {
inline size_t AppendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}
inline size_t AppendHeader(char* data, size_t size, size_t count, void* target) {
  std::string line(data, size * count);
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
  }
  return size * count;
}
}  // namespace detail

// One request with libcurl's easy interface, ten seconds at most.
inline FetchResult Fetch(const std::string& url, const FetchOptions& options = {}) {
  FetchResult result;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return result;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &detail::AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &detail::AppendHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
  if (options.head) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (!options.range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, options.range.c_str());
  if (!options.user_password.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl, CURLOPT_USERPWD, options.user_password.c_str());
  }
  if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  }
  curl_easy_cleanup(curl);
  return result;
}

// Sends `request` as it stands over a fresh connection and reads until the server closes it
// (three seconds at most). Returns the whole answer; empty when nothing came back.
inline std::string RawExchange(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  timeval timeout{3, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (int reads = 0; reads < 1000; ++reads) {
      const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return answer;
}

// The status code of a raw GET of `target`; 0 when no status line came back.
inline int RawGetStatus(int port, const std::string& target, std::string* answer = nullptr) {
  const std::string reply = RawExchange(
      port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  if (answer != nullptr) *answer = reply;
  if (reply.compare(0, 9, "HTTP/1.1 ") != 0 || reply.size() < 12) return 0;
  return std::atoi(reply.substr(9, 3).c_str());
}

using ::velmora::test::FreeLocalPort;

// The nginx program, or empty when it is not installed.
inline std::string NginxProgram() {
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

// nginx in the foreground as the current user, serving `root` on 127.0.0.1 with every file
// it writes (pid, logs, temporary bodies) inside a folder of its own. `sendfile` on is how
// Debian's packaged configuration runs it; off is nginx's own default.
class NginxProcess {
 public:
  explicit NginxProcess(const std::string& root, bool sendfile = true) {
    const std::string program = NginxProgram();
    if (program.empty() || folder_.Path().empty()) return;
    for (int attempt = 0; attempt < 3 && pid_ <= 0; ++attempt) {
      port_ = FreeLocalPort();
      if (port_ <= 0) continue;
      const std::string prefix = folder_.Path();
      std::string config =
          "daemon off;\nmaster_process off;\nworker_processes 1;\n"
          "pid " +
          prefix + "/nginx.pid;\nerror_log " + prefix +
          "/error.log;\n"
          "events { worker_connections 64; }\n"
          "http {\n"
          "  access_log off;\n"
          "  client_body_temp_path " +
          prefix +
          "/body;\n"
          "  proxy_temp_path " +
          prefix +
          "/proxy;\n"
          "  fastcgi_temp_path " +
          prefix +
          "/fastcgi;\n"
          "  uwsgi_temp_path " +
          prefix +
          "/uwsgi;\n"
          "  scgi_temp_path " +
          prefix +
          "/scgi;\n"
          "  types { application/json json; application/zip zip; text/plain txt; }\n"
          "  default_type application/octet-stream;\n"
          "  sendfile " +
          std::string(sendfile ? "on" : "off") +
          ";\n"
          "  server {\n"
          "    listen 127.0.0.1:" +
          std::to_string(port_) +
          ";\n"
          "    root " +
          root +
          ";\n"
          "    autoindex off;\n"
          "  }\n"
          "}\n";
      folder_.Write("nginx.conf", config);
      std::vector<std::string> arguments = {
          program, "-p", prefix, "-e", prefix + "/error.log", "-c", prefix + "/nginx.conf"};
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        continue;
      pid_ = pid;
      if (!WaitUntilListening()) Terminate();
    }
  }
  ~NginxProcess() { Terminate(); }
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;

  bool Running() const { return pid_ > 0; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  // Up to five seconds for the port to accept a connection, giving up early if nginx exits.
  bool WaitUntilListening() {
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port_));
      const bool connected =
          ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
      ::close(fd);
      if (connected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Terminate() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

  TempFolder folder_;
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace velmora::server::testing
