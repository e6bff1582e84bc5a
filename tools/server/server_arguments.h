#pragma once

// The command line of velmora-server.

#include <string>

#include "tools/server/content_server.h"

namespace velmora::server {

struct ServerArguments {
  ServerOptions options;
  bool show_help = false;
  std::string hash_password_user;  // non-empty: print a hashed credentials line and exit
  std::string error;  // fixed text naming the bad argument; empty when the line is usable
};

// --root DIR (required) [--bind ADDRESS] [--port N] [--auth-file F] [--tls-cert C --tls-key K]
// [--help], or --hash-password USER alone. Each option takes the next argument or
// "--option=value".
ServerArguments ParseServerArguments(int argc, const char* const* argv);

std::string ServerUsage();

}  // namespace velmora::server
