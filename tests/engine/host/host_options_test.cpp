/*
 * Checks how command-line arguments become host options, or an error message when they can't. Most
 * tests hand a list of arguments to a small wrapper and look at the result's ok flag, then at
 * either its options or its error. Tables of bad and boundary values pin down the accepted ranges
 * from both sides, and a last test covers the argc/argv form and the usage text.
 */
#include "engine/host/host_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::engine::host {
namespace {

// The vector is taken by value so that braced lists can be passed; it owns the array behind the
// span until the call returns. The program name is not part of this form.
HostOptionsResult Parse(std::vector<std::string_view> args) {
  return ParseHostOptions(std::span<const std::string_view>(args));
}

TEST(HostOptions, DefaultsWithNoArguments) {
  const HostOptionsResult r = Parse({});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.options.size, IVec2(1280, 720));
  EXPECT_FALSE(r.options.headless);
  EXPECT_FALSE(r.options.frames.has_value());
  EXPECT_FALSE(r.options.fixed_dt.has_value());
  EXPECT_TRUE(r.options.screenshot_path.empty());
}

TEST(HostOptions, FullCommandLine) {
  // Mixes the two ways to give a value, as the next argument and after an equals sign.
  const HostOptionsResult r =
      Parse({"--data-dir", "/tmp/d", "--config=/tmp/c.cfg", "--headless", "--size", "640x480",
             "--frames", "120", "--screenshot", "out.png", "--script", "in.txt", "--dump-state",
             "state.json", "--fixed-dt", "0.0166", "--debug"});
  ASSERT_TRUE(r.ok) << r.error;
  const HostOptions& o = r.options;
  EXPECT_EQ(o.data_dir, "/tmp/d");
  EXPECT_EQ(o.config_file, "/tmp/c.cfg");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.size, IVec2(640, 480));
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.screenshot_path, "out.png");
  EXPECT_EQ(o.script_path, "in.txt");
  EXPECT_EQ(o.dump_state_path, "state.json");
  ASSERT_TRUE(o.fixed_dt.has_value());
  EXPECT_FLOAT_EQ(*o.fixed_dt, 0.0166f);
  EXPECT_TRUE(o.debug);
  EXPECT_FALSE(o.help);
}

struct BadCase {
  std::vector<std::string_view> args;
  std::string_view message_part;  // the error must name what is wrong
};

TEST(HostOptions, BadArgumentsGiveAMessage) {
  // Where the expected part is just the option's name, the wording of the rest of the message is
  // free to change.
  const std::vector<BadCase> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--size"}, "--size needs a value"},
      {{"--size", "1280"}, "--size"},
      {{"--size", "0x720"}, "--size"},
      {{"--size", "1280x"}, "--size"},
      {{"--size", "16385x10"}, "--size"},
      {{"--size", "-5x10"}, "--size"},
      {{"--size", "12a0x720"}, "--size"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},
      {{"--frames", "2.5"}, "--frames"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--fixed-dt", "0"}, "--fixed-dt"},
      {{"--fixed-dt", "-0.1"}, "--fixed-dt"},
      {{"--fixed-dt", "1.5"}, "--fixed-dt"},
      {{"--fixed-dt", "nan"}, "--fixed-dt"},
      {{"--fixed-dt", "fast"}, "--fixed-dt"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--screenshot="}, "--screenshot needs a non-empty path"},
      {{"--frames", "10", "--script"}, "--script needs a value"},
  };
  for (const BadCase& c : cases) {
    const HostOptionsResult r = Parse(c.args);
    EXPECT_FALSE(r.ok) << c.args.front();
    EXPECT_NE(r.error.find(c.message_part), std::string::npos)
        << "error '" << r.error << "' does not contain '" << c.message_part << "'";
  }
}

TEST(HostOptions, BoundaryValuesAreAccepted) {
  struct Good {
    std::vector<std::string_view> args;
    IVec2 size;
    long long frames;
    float dt;
  };
  const std::vector<Good> cases = {
      {{"--size", "1x1", "--frames", "1", "--fixed-dt", "1"}, {1, 1}, 1, 1.0f},
      {{"--size=16384X2", "--frames=5", "--fixed-dt=0.0001"}, {16384, 2}, 5, 0.0001f},
  };
  for (const Good& c : cases) {
    const HostOptionsResult r = Parse(c.args);
    // Stops the test on failure, because the step is dereferenced below without a check of its
    // own.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.size, c.size);
    EXPECT_EQ(r.options.frames, c.frames);
    EXPECT_FLOAT_EQ(*r.options.fixed_dt, c.dt);
  }
}

TEST(HostOptions, HelpAndArgvForm) {
  const char* argv[] = {"velmora", "--help"};
  // This form skips argv[0]; otherwise "velmora" would be refused as a stray argument.
  const HostOptionsResult r = ParseHostOptions(2, argv);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.options.help);
  const std::string usage = HostUsage("velmora");
  for (std::string_view option :
       {"--data-dir", "--config", "--headless", "--size", "--frames", "--screenshot", "--script",
        "--dump-state", "--fixed-dt", "--debug"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace velmora::engine::host
