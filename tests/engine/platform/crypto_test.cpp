/*
 * Checks hashing and Base64 against known answers, and random output by its form and by the
 * absence of repeats, since its values cannot be predicted. Decoding is tested for strictness as
 * well as for correct results, and wiping by reading the memory afterwards.
 */
#include "engine/platform/crypto.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::engine::platform {
namespace {

TEST(Crypto, Sha256KnownAnswers) {
  EXPECT_EQ(Sha256Hex(std::string_view("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(std::string_view("")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // This message has 56 bytes. With the padding byte and the 8-byte length it needs 65, so the
  // padding spills into a second 64-byte block.
  EXPECT_EQ(Sha256Hex(std::string_view("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the padding takes a block of its own after
  // a long run.
  const std::vector<uint8_t> million(1000000, 'a');
  EXPECT_EQ(Sha256Hex(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct Base64Case {
  const char* plain;
  const char* encoded;
};

TEST(Crypto, Base64Rfc4648Vectors) {
  // Lengths 0 to 6 go through each remainder of division by three twice or more, and so through
  // no, two and one padding signs.
  const Base64Case cases[] = {{"", ""},
                              {"f", "Zg=="},
                              {"fo", "Zm8="},
                              {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="},
                              {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(std::string_view(c.plain)), c.encoded) << c.plain;
    const auto decoded = Base64Decode(c.encoded);
    ASSERT_TRUE(decoded.has_value()) << c.encoded;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.plain);
  }
}

TEST(Crypto, Base64AllByteValuesRoundTrip) {
  std::vector<uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  // These lengths leave remainders 2, 0 and 1 when divided by three, so each kind of ending is
  // tried.
  for (std::size_t length : {254u, 255u, 256u}) {
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + length);
    EXPECT_EQ(Base64Decode(Base64Encode(part)), part) << length;
  }
}

TEST(Crypto, Base64RejectsMalformedText) {
  // Some of these have the right length but stray bits: in "Zh==" the last four bits of 'h' belong
  // to no byte and are not zero, as they are in "Zg==". Whitespace and the URL alphabet's '-' and
  // '_' are refused too.
  for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "Zg==Zg==", "Zm=v", "Zm9v\n", " Zm9v", "Zm9-",
                          "Zm9_", "Zh==", "Zm9=", "===="}) {
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
  }
}

TEST(Crypto, RandomBytesAndUuidsDiffer) {
  std::array<uint8_t, 32> a{};
  std::array<uint8_t, 32> b{};
  ASSERT_TRUE(RandomBytes(a));
  ASSERT_TRUE(RandomBytes(b));
  // Two equal draws of 32 bytes are too unlikely to happen by chance, and the check also fails if
  // both arrays are left at zero.
  EXPECT_NE(a, b);

  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = RandomUuid();
    // Asserted first, because the fixed positions read below need the full length.
    ASSERT_EQ(id.size(), 36u);
    for (int dash : {8, 13, 18, 23}) EXPECT_EQ(id[dash], '-') << id;
    EXPECT_EQ(id[14], '4') << id;                                          // version
    // The variant's top two bits are 10, which leaves 8, 9, a and b as the possible hex digits.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;  // variant
    for (char c : id) EXPECT_TRUE(c == '-' || (std::isxdigit(c) && !std::isupper(c))) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Crypto, SecureWipeZeroesAndClears) {
  std::string secret = "hunter2";
  SecureWipe(secret);
  EXPECT_TRUE(secret.empty());

  char buffer[8] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
  SecureWipe(buffer, sizeof buffer);
  for (char c : buffer) EXPECT_EQ(c, 0);
}

}  // namespace
}  // namespace velmora::engine::platform
