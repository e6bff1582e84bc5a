#pragma once

// Plain HTTP with requests read by the server itself and file bodies that never pass through
// user space: the connection reads each request head (RequestReader), runs the handler, writes
// the headers and then hands the file to the kernel (sendfile), which moves the bytes from the
// page cache to the socket. The HTTP library only listens and accepts; each accepted connection
// is served by one of its worker threads, and its requests are answered in order, pipelined
// ones included.
//
// Only this file's implementation includes socket code; handlers see the narrow Answer below.

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "tools/server/open_file.h"

namespace velmora::server {

class PlainHttpServer : public httplib::Server {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // `handle` answers every well-formed request (the library's own routing is not used);
  // `log` is called once per request after its headers are written, malformed requests
  // included. Both run on the connection's worker thread, with Answering() set.
  void SetHandlers(Handler handle, Handler log);

  // What a handler may leave to the connection it answers on.
  class Answer {
   public:
    // The answer's body is `length` bytes of `file` from `offset`, sent once the connection
    // has written the headers. The handler sets Content-Length to `length` itself and leaves the
    // response without body or content provider. A file that turns out shorter ends the
    // connection: the client sees fewer bytes than Content-Length, never other bytes.
    virtual void SendFileAfterHeaders(std::shared_ptr<const OpenFile> file, std::uint64_t offset,
                                      std::uint64_t length) = 0;
    // Runs `action` once the answer is complete: its body sent, or the attempt given up.
    virtual void WhenSent(std::function<void()> action) = 0;
    // Ends the connection once this answer is complete, whatever the request asked for.
    virtual void CloseAfterAnswer() = 0;

   protected:
    ~Answer() = default;
  };

  // The answer the calling thread is writing while it runs a handler for a connection of a
  // PlainHttpServer; null on any other thread, and for TLS servers. Handlers run synchronously
  // on the connection's own worker thread, so the calling thread names the connection.
  static Answer* Answering();

 private:
  // Replaces the library's per-connection loop (request reading, keep-alive, time-outs).
  bool process_and_close_socket(socket_t sock) override;

  Handler handle_;
  Handler log_;
};

}  // namespace velmora::server
