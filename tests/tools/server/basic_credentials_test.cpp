/*
 * Checks how account lines are parsed into credentials and how those credentials judge an
 * Authorization header value. BasicHeader builds the header a client would send; the tests parse
 * text or load a file, then hold the outcome against a table or fixed values. Parse and LoadFile
 * return a result whose `credentials` tests false on failure, with the reason in `error`, so a
 * test asserts it before dereferencing. The last test takes the Base64 decoder alone, on fixed
 * strings.
 */
#include "tools/server/basic_credentials.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/server/server_test_support.h"

namespace velmora::server {
namespace {

// Encodes three bytes at a time into four Base64 characters and pads a short last group with "=".
// For "u:pw" the first group gives "dTpw" and the lone "w" gives "dw==", so the result is "Basic
// dTpwdw==".
std::string BasicHeader(const std::string& user_password) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "Basic ";
  for (std::size_t i = 0; i < user_password.size(); i += 3) {
    // The cast to unsigned char keeps a byte above 127 from being sign-extended and setting bits
    // outside its own eight.
    unsigned bits = static_cast<unsigned char>(user_password[i]) << 16;
    if (i + 1 < user_password.size()) bits |= static_cast<unsigned char>(user_password[i + 1]) << 8;
    if (i + 2 < user_password.size()) bits |= static_cast<unsigned char>(user_password[i + 2]);
    out += alphabet[(bits >> 18) & 63];
    out += alphabet[(bits >> 12) & 63];
    out += i + 1 < user_password.size() ? alphabet[(bits >> 6) & 63] : '=';
    out += i + 2 < user_password.size() ? alphabet[bits & 63] : '=';
  }
  return out;
}

TEST(BasicCredentials, PlainAndHashedAccounts) {
  // "$sha256$" line: SHA-256("pepper" + "s3cret pass"), as `printf '%s%s' pepper 's3cret pass'
  // | sha256sum` prints it.
  const auto loaded = BasicCredentials::Parse(
      "# content readers\n"
      "coach:ice:rink\r\n"
      "\n"
      "judge:$sha256$pepper$f7ef0270e53a401649c69c3399dea6316130a193545265e48948b2e0bf5acddd\n");
  ASSERT_TRUE(loaded.credentials) << loaded.error;
  const BasicCredentials& credentials = *loaded.credentials;
  // Four lines but two accounts: the comment and the blank line do not count. The "\r" before the
  // first account's line end must not join its password, or the "coach:ice:rink" case below would
  // fail.
  EXPECT_EQ(credentials.Account_count(), 2u);

  struct Case {
    std::string header;
    bool accepted;
  };
  // substr(6) drops the six characters of "Basic ", so the same encoded pair can be sent under
  // another scheme.
  const Case cases[] = {
      {BasicHeader("judge:s3cret pass"), true},
      {BasicHeader("judge:s3cret pasS"), false},
      {BasicHeader("coach:ice:rink"), true},                       // a password may hold ":"
      {"basic " + BasicHeader("coach:ice:rink").substr(6), true},  // scheme is case-blind
      {BasicHeader("coach:ice:rinK"), false},                      // same length, last byte wrong
      {BasicHeader("coach:ice:rin"), false},
      {BasicHeader("coach:"), false},
      {BasicHeader("Coach:ice:rink"), false},
      {BasicHeader("judge:ice:rink"), false},  // another account's password
      {BasicHeader("coachice:rink"), false},
      {"", false},
      {"Basic", false},
      {"Basic !!!!", false},
      {"Bearer " + BasicHeader("coach:ice:rink").substr(6), false},
  };
  for (const Case& c : cases) EXPECT_EQ(credentials.Accepts(c.header), c.accepted) << c.header;
}

TEST(BasicCredentials, HashedFormMatchesSha256OfSaltAndPassword) {
  // Digest of "salt" + "pw" from sha256sum, written in upper case.
  const auto loaded = BasicCredentials::Parse(
      "u:$sha256$salt$21BAED949B716C49CBF7D8FE79412F1DC104745650A32081AE0BE0B967AEB7F3\n");
  ASSERT_TRUE(loaded.credentials) << loaded.error;
  EXPECT_TRUE(loaded.credentials->Accepts(BasicHeader("u:pw")));
  EXPECT_FALSE(loaded.credentials->Accepts(BasicHeader("u:pW")));
  // The check puts the salt in front by itself: this attempt hashes "saltsaltpw", while the stored
  // digest is that of "saltpw".
  EXPECT_FALSE(loaded.credentials->Accepts(BasicHeader("u:saltpw")));
}

TEST(BasicCredentials, HashedLinesMadeByTheServerLoad) {
  EXPECT_EQ(HashedAccountLine("u", "pw", "salt"),
            "u:$sha256$salt$21baed949b716c49cbf7d8fe79412f1dc104745650a32081ae0be0b967aeb7f3");
  // Without a third argument the salt is chosen per call. Both lines name the same user, and a
  // file holding both must still load.
  const std::string first = HashedAccountLine("coach", "ice: and $ signs");
  const std::string second = HashedAccountLine("coach", "ice: and $ signs");
  EXPECT_NE(first, second);  // a fresh random salt each time
  const auto loaded = BasicCredentials::Parse(first + "\n" + second + "\n");
  ASSERT_TRUE(loaded.credentials) << loaded.error;
  EXPECT_TRUE(loaded.credentials->Accepts(BasicHeader("coach:ice: and $ signs")));
  EXPECT_FALSE(loaded.credentials->Accepts(BasicHeader("coach:ice: and $ signS")));
}

TEST(BasicCredentials, MalformedFilesAreRefusedWithTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Lines are counted from 1 and good ones count too, so the bad second line reports 2. A file
  // without accounts has no line to name, so its message carries no number.
  const Case cases[] = {
      {"", "the credentials file holds no account"},
      {"# only a comment\n", "the credentials file holds no account"},
      {"ok:pw\nnocolon\n", "line 2: expected user:password"},
      {":pw\n", "line 1: expected user:password"},
      {"user:\n", "line 1: empty password"},
      {"u:$sha256$salt$abc\n", "line 1: expected user:$sha256$SALT$64 hex digits"},
      {"u:$sha256$nodollar\n", "line 1: expected user:$sha256$SALT$64 hex digits"},
  };
  for (const Case& c : cases) {
    const auto loaded = BasicCredentials::Parse(c.text);
    EXPECT_FALSE(loaded.credentials) << c.text;
    EXPECT_EQ(loaded.error, c.error) << c.text;
  }
}

TEST(BasicCredentials, FilePermissionsDecideWhetherItLoads) {
  testing::TempFolder folder;
  // The three files differ only in mode: owner-only loads silently, group-readable loads with a
  // warning, and readable by others is refused with an error.
  folder.Write("private", "u:pw\n", 0600);
  folder.Write("group", "u:pw\n", 0640);
  folder.Write("world", "u:pw\n", 0604);
  EXPECT_TRUE(BasicCredentials::LoadFile(folder / "private").credentials);
  EXPECT_TRUE(BasicCredentials::LoadFile(folder / "private").warning.empty());
  const auto group = BasicCredentials::LoadFile(folder / "group");
  EXPECT_TRUE(group.credentials);
  EXPECT_FALSE(group.warning.empty());
  const auto world = BasicCredentials::LoadFile(folder / "world");
  EXPECT_FALSE(world.credentials);
  EXPECT_NE(world.error.find("other users"), std::string::npos);
  EXPECT_FALSE(BasicCredentials::LoadFile(folder / "missing").credentials);
  EXPECT_FALSE(BasicCredentials::LoadFile(folder.Path()).credentials);  // a folder
}

TEST(Base64, StrictDecoding) {
  EXPECT_EQ(DecodeBase64("dTpwdw=="), "u:pw");
  EXPECT_EQ(DecodeBase64("YWJj"), "abc");
  EXPECT_EQ(DecodeBase64(""), "");
  EXPECT_FALSE(DecodeBase64("dTpwdw="));   // length not a multiple of 4
  EXPECT_FALSE(DecodeBase64("d=pwdw=="));  // padding inside
  // Eight characters satisfy the length rule, but a last group made of padding alone is still
  // refused.
  EXPECT_FALSE(DecodeBase64("YWJj===="));
  EXPECT_FALSE(DecodeBase64("YW*j"));
}

}  // namespace
}  // namespace velmora::server
