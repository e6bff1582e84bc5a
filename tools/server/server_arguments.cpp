/*
 * Turns argv into a ServerArguments in one left-to-right pass, then checks how the options
 * combine. The first problem found ends the work with error set, so a caller must look at
 * show_help and error before using the options. Rules that span several options, such as the TLS
 * pair, wait until the loop has ended, because options may come in any order.
 */
#include "tools/server/server_arguments.h"

#include <charconv>
#include <string_view>

namespace velmora::server {

std::string ServerUsage() {
  return "usage: velmora-server --root DIR [--bind 127.0.0.1] [--port 8080] [--auth-file FILE]\n"
         "                      [--tls-cert CERT.pem --tls-key KEY.pem]\n"
         "       velmora-server --hash-password USER   (reads the password from stdin)\n"
         "       velmora-server --version\n"
         "  --port 0 picks a free port; the first line on stdout names the address.\n";
}

namespace {
bool argument_has_equals(std::string_view argument) {
  return argument.find('=') != std::string_view::npos;
}
}  // namespace

ServerArguments ParseServerArguments(int argc, const char* const* argv) {
  ServerArguments result;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      result.show_help = true;
      return result;
    }
    std::string_view name = argument;
    std::string value;
    bool has_value = false;
    // Splits at the first equals sign only, so a value may contain more of them: "--root=/a=b"
    // gives "/a=b".
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = std::string(argument.substr(equals + 1));
      has_value = true;
    }
    std::string* target = nullptr;
    if (name == "--root") target = &result.options.root;
    if (name == "--bind") target = &result.options.bind;
    if (name == "--auth-file") target = &result.options.auth_file;
    if (name == "--tls-cert") target = &result.options.tls_cert;
    if (name == "--tls-key") target = &result.options.tls_key;
    if (name == "--hash-password") target = &result.hash_password_user;
    const bool is_port = name == "--port";
    if (target == nullptr && !is_port) {
      result.error = "unknown argument " + std::string(name);
      return result;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        result.error = std::string(name) + " needs a value";
        return result;
      }
      // Takes the next argument whatever it looks like; the increment keeps the loop from reading
      // it again as an option.
      value = argv[++i];
    }
    if (is_port) {
      int port = -1;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
      // The whole text must be a number: "80x" stops before the end, while an empty value or one
      // too large for int sets error. "-1" does parse, hence the range test.
      if (error != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
        result.error = "--port needs a number from 0 to 65535";
        return result;
      }
      result.options.port = port;
    } else {
      *target = value;
    }
  }
  // Comes before the --root check, since this mode needs no root. argc counts the program name, so
  // "--hash-password USER" gives 3 and "--hash-password=USER" gives 2.
  if (!result.hash_password_user.empty()) {
    if (argc != 3 && !(argc == 2 && argument_has_equals(argv[1]))) {
      result.error = "--hash-password takes a user name and nothing else";
    }
    return result;
  }
  if (result.options.root.empty()) {
    result.error = "--root is required";
  } else if (result.options.tls_cert.empty() != result.options.tls_key.empty()) {
    // Reached when exactly one of the two is empty; both or neither passes.
    result.error = "--tls-cert and --tls-key go together";
  }
  return result;
}

}  // namespace velmora::server
