/*
 * Feeds argument lists to ParseViewerArguments and checks how it divides them: the bundle path and
 * the viewer's own options become fields of the result, the rest goes on in host_args. Unusable
 * lists must give ok false and an error text.
 */
#include "samples/model_viewer/viewer_arguments.h"

#include <gtest/gtest.h>

namespace velmora::engine::samples {
namespace {

TEST(ViewerArguments, TakesItsOwnOptionsAndLeavesTheHostsInOrder) {
  const ViewerArguments parsed =
      ParseViewerArguments({"jump.glb", "--headless", "--frames", "3", "--seek", "0.5",
                            "--screenshot", "out.png", "--mirror", "--no-trails"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.bundle_path, "jump.glb");
  ASSERT_TRUE(parsed.seek.has_value());
  EXPECT_FLOAT_EQ(*parsed.seek, 0.5f);
  EXPECT_TRUE(parsed.mirror);
  EXPECT_FALSE(parsed.trails);
  EXPECT_EQ(parsed.host_args,
            (std::vector<std::string>{"--headless", "--frames", "3", "--screenshot", "out.png"}));
}

TEST(ViewerArguments, HostOptionValueIsNotTakenForTheBundle) {
  // The size value precedes the bundle and has no dashes, so the parser must know that --size
  // takes a value.
  const ViewerArguments parsed =
      ParseViewerArguments({"--size", "640x360", "jump.glb", "--seek=1"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.bundle_path, "jump.glb");
  // The fallback -1 lies outside [0, 1], so a missing seek fails here without dereferencing an
  // empty optional.
  EXPECT_FLOAT_EQ(parsed.seek.value_or(-1.0f), 1.0f);
}

TEST(ViewerArguments, RefusesWhatItCannotRunWith) {
  // NaN compares false with both bounds, so rejecting only v < 0 or v > 1 would accept it.
  const std::vector<std::vector<std::string>> cases = {
      {},                             // no bundle
      {"--headless"},                 // still no bundle
      {"a.glb", "b.glb"},             // two bundles
      {"a.glb", "--seek"},            // no value
      {"a.glb", "--seek", "1.0001"},  // outside [0, 1]
      {"a.glb", "--seek", "-0.1"},
      {"a.glb", "--seek", "half"},
      {"a.glb", "--seek=nan"},
  };
  for (const auto& args : cases) {
    const ViewerArguments parsed = ParseViewerArguments(args);
    // Calling back() on the empty list would be undefined, hence the placeholder.
    EXPECT_FALSE(parsed.ok) << (args.empty() ? std::string("(none)") : args.back());
    EXPECT_FALSE(parsed.error.empty());
  }
  // no_bundle tells an absent bundle from other refusals, such as two bundles.
  EXPECT_TRUE(ParseViewerArguments({"--headless"}).no_bundle);
  EXPECT_FALSE(ParseViewerArguments({"a.glb", "b.glb"}).no_bundle);
  EXPECT_TRUE(ParseViewerArguments({"--help"}).help);
}

}  // namespace
}  // namespace velmora::engine::samples
