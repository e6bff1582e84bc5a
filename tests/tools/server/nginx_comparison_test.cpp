// The content tree is plain static files: nginx serving the same folder must give the
// client the same statuses, lengths and bytes as velmora-server.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_environment.h"
#include "tests/tools/server/server_test_support.h"

namespace velmora::server {
namespace {

TEST(NginxComparison, SameStatusLengthAndBytesAsNginx) {
  // NginxProgram returns an empty string when none of its three fixed paths holds an executable.
  if (testing::NginxProgram().empty()) {
    VELMORA_REQUIREMENT_MISSING(
        "nginx is not installed (scripts/bootstrap.sh installs nginx-light)");
  }
  // Declared before both hosts so that it is destroyed after them: the folder is still there while
  // they serve it and shut down.
  testing::TempFolder tree;
  // Other users must be able to read the tree in case nginx drops privileges.
  ::chmod(tree.Path().c_str(), 0755);
  tree.Write("AppVersion_Linux.txt", "1.25\n");
  tree.Write("AssetBundles/Linux/AssetBundlesList_Linux.json", "{\"Asset_bundle_files_list\":[]}");
  tree.Write("AssetBundles/Linux/Woman AXEL 2 Turns.zip", testing::PatternBytes(1 << 20));
  // The range cases below depend on this size: offsets run from 0 to 4320.
  tree.Write("AssetBundles/Linux/Man LUTZ 1 Turn.zip", testing::PatternBytes(4321));
  for (const char* folder : {"AssetBundles", "AssetBundles/Linux"}) {
    ::chmod((tree / folder).c_str(), 0755);
  }

  testing::NginxProcess nginx(tree.Path());
  ASSERT_TRUE(nginx.Running()) << "nginx did not start";
  ServerOptions options;
  // Only the root is set, because ServerThread overwrites the bind address and the port itself.
  options.root = tree.Path();
  testing::ServerThread ours(options);
  ASSERT_TRUE(ours.Running()) << ours.Error();

  struct Case {
    std::string path;
    std::string range;
    bool compare_body;  // error pages are each host's own text
  };
  // "-100" asks for the last 100 bytes. "4000-9999" runs past the end of the 4321-byte file, which
  // leaves 4000 to 4320, 321 bytes. "5000-" starts beyond the end, so its body is not compared.
  const Case cases[] = {
      {"/AppVersion_Linux.txt", "", true},
      {"/AssetBundles/Linux/AssetBundlesList_Linux.json", "", true},
      {"/AssetBundles/Linux/Woman%20AXEL%202%20Turns.zip", "", true},
      {"/AssetBundles/Linux/Man%20LUTZ%201%20Turn.zip", "", true},
      {"/AssetBundles/Linux/Woman%20AXEL%202%20Turns.zip", "0-1023", true},
      {"/AssetBundles/Linux/Woman%20AXEL%202%20Turns.zip", "-100", true},
      {"/AssetBundles/Linux/Man%20LUTZ%201%20Turn.zip", "4000-9999", true},
      {"/AssetBundles/Linux/Man%20LUTZ%201%20Turn.zip", "5000-", false},
      {"/AssetBundles/Linux/Missing%201%20Turn.zip", "", false},
      {"/AppVersion_iOS.txt", "", false},
  };
  for (const Case& c : cases) {
    testing::FetchOptions fetch;
    fetch.range = c.range;
    const auto reference = testing::Fetch(nginx.Url(c.path), fetch);
    const auto got = testing::Fetch(ours.Url(c.path), fetch);
    const std::string what = c.path + " " + c.range;
    // Status 0 means Fetch got no answer. Without this check, two failed fetches would agree with
    // each other.
    ASSERT_NE(reference.status, 0) << what;
    EXPECT_EQ(got.status, reference.status) << what;
    EXPECT_TRUE(got.Has("content-length")) << what;
    if (c.compare_body) {
      EXPECT_EQ(got.Header("content-length"), reference.Header("content-length")) << what;
      // Header gives an empty string for an absent field, so an unranged case also fails if just
      // one host sends a range.
      EXPECT_EQ(got.Header("content-range"), reference.Header("content-range")) << what;
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing bodies of up to 1 MiB.
      EXPECT_TRUE(got.body == reference.body)
          << what << ": " << got.body.size() << " vs " << reference.body.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace velmora::server
