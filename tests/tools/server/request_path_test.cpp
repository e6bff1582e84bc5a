#include "tools/server/request_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::server {
namespace {

struct PathCase {
  std::string target;
  std::optional<std::string> relative;  // none: refused
};

TEST(RequestPath, DecodesFirstThenRefusesEscapes) {
  using std::nullopt;
  const PathCase cases[] = {
      {"/AppVersion_Linux.txt", "AppVersion_Linux.txt"},
      {"/AssetBundles/Linux/Woman%20AXEL%202%20Turns.zip",
       "AssetBundles/Linux/Woman AXEL 2 Turns.zip"},
      {"/a%2Fb", "a/b"},          // an encoded slash is a separator once decoded
      {"//a///b/", "a/b"},        // empty segments carry no meaning
      {"/a+b", "a+b"},            // "+" is a plus in a path, not a space
      {"/a%3Fb?query=1", "a?b"},  // the query ends at the first raw "?"
      {"/", ""},
      {"/%2e%2e/x", nullopt},
      {"/a/%2e%2e/%2e%2e/x", nullopt},
      {"/../etc/passwd", nullopt},
      {"/a/..", nullopt},
      {"/a/./b", nullopt},
      {"/%2E%2e/x", nullopt},
      {"/.%2e/x", nullopt},
      {"/a%00b", nullopt},
      {"/a%0ab", nullopt},
      {"/a\\b", nullopt},
      {"/a%5c..%5cb", nullopt},
      {"/a%", nullopt},  // an escape cut short
      {"/a%2", nullopt},
      {"/a%zz", nullopt},
      {"etc/passwd", nullopt},  // not an origin-form target
      {"http://host/x", nullopt},
      {"", nullopt},
      {"/...", "..."},  // only exactly "." and ".." are special here
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(DecodeRequestPath(c.target), c.relative) << c.target;
  }
}

}  // namespace
}  // namespace velmora::server
