#pragma once

// Plain HTTP with the HTTP library's request handling and file bodies that never pass through
// user space: the library reads the request, runs the handlers and writes the headers, and the
// connection then hands the file to the kernel (sendfile), which moves the bytes from the page
// cache to the socket. Each accepted connection is served by one of the library's worker
// threads; its requests are answered in order, pipelined ones included.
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
  // What a handler may leave to the connection it answers on.
  class Answer {
   public:
    // The answer's body is `length` bytes of `file` from `offset`, sent once the library has
    // written the headers. The handler sets Content-Length to `length` itself and leaves the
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
  // PlainHttpServer; null on any other thread, and for TLS servers. The library calls handlers
  // synchronously on the connection's own worker thread, so the calling thread names the
  // connection.
  static Answer* Answering();

 private:
  // Replaces the library's per-connection loop (keep-alive, time-outs) with one whose stream
  // can send a file body after the headers.
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace velmora::server
