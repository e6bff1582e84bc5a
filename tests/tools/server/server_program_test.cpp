// The velmora-server program as scripts run it: the chosen port on stdout's first line,
// requests logged on stderr, a clean exit on SIGTERM and SIGINT.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/server/server_test_support.h"

namespace velmora::server {
namespace {

TEST(ServerProgram, PrintsItsPortServesAndStopsOnSignals) {
  testing::TempFolder tree;
  tree.Write("AppVersion_Linux.txt", "1.25\n");
  // Each signal gets a new process. ServerProcess truncates the log on opening it, so the second
  // round cannot pass on the first round's line.
  for (const int signal : {SIGTERM, SIGINT}) {
    testing::ServerProcess program(VELMORA_SERVER_PROGRAM, {"--root", tree.Path(), "--port", "0"},
                                   tree / "stderr.log");
    ASSERT_TRUE(program.Started());
    const std::string line = program.FirstLine();
    // FirstLine keeps what it has read, so the Url call below reuses this line to find the port.
    ASSERT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
    const auto got = testing::Fetch(program.Url("/AppVersion_Linux.txt"));
    EXPECT_EQ(got.status, 200) << line;
    EXPECT_EQ(got.body, "1.25\n");
    // Stop returns 128 plus the signal number for a program killed by it, 143 for SIGTERM, so 0
    // proves a normal exit. It must come before the log is read, because the request's line is
    // written after the answer has gone out.
    EXPECT_EQ(program.Stop(signal), 0) << "signal " << signal;
    std::ifstream stream(tree / "stderr.log");
    const std::string log{std::istreambuf_iterator<char>(stream), {}};
    EXPECT_NE(log.find("\"GET /AppVersion_Linux.txt\" 200 5"), std::string::npos) << log;
  }
}

TEST(ServerProgram, BadArgumentsExitWithUsage) {
  testing::TempFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
  };
  // Unusable arguments give 2, such as a port above 65535; a missing root folder gives 1.
  const Case cases[] = {
      {{}, 2},  // --root missing
      {{"--root", folder.Path(), "--port", "70000"}, 2},
      {{"--root", folder.Path(), "--tls-cert", "c.pem"}, 2},
      {{"--root", folder.Path(), "--frobnicate"}, 2},
      {{"--root", folder / "missing", "--port", "0"}, 1},  // refused at start
      {{"--hash-password", "coach", "--root", folder.Path()}, 2},
  };
  for (const Case& c : cases) {
    testing::ServerProcess program(VELMORA_SERVER_PROGRAM, c.arguments, folder / "stderr.log");
    ASSERT_TRUE(program.Started());
    // Wait gives -1 after five seconds, so a program that starts serving instead fails the case
    // without hanging the test.
    EXPECT_EQ(program.Wait(), c.exit_code) << (c.arguments.empty() ? "" : c.arguments.back());
  }
}

}  // namespace
}  // namespace velmora::server
