/*
 * Checks that text scrambled by Protect can be read back through GetDecryptedString, that
 * unreadable input gives empty text with a logged error, and that clear text is zeroed before its
 * memory goes. The Advanced key is static state of SecurityManager, so the tests that change it
 * put the earlier key back. Failures are looked for in a CaptureSink, which is cleared between
 * steps so that an old message cannot satisfy a later check. The wiping tests install a
 * process-wide hook that copies each wiped buffer into a global list.
 */
#include "services/protected_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "services/plain_text.h"
#include "services/security_manager.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

struct RoundTripCase {
  const char* name;
  std::string plain;
};

// A fixed key, so that what the scrambled form may hold is known.
class ProtectedTextRoundTrip : public ::testing::TestWithParam<EncryptionType> {
 protected:
  // 0xBEEF is odd, so no unit can scramble to itself under the Advanced kind: key minus unit
  // equals the unit only when twice the unit equals the key modulo 0x10000, and twice a unit is
  // even.
  ProtectedTextRoundTrip() { SecurityManager::SetAdvancedKey(0xBEEF); }
  ~ProtectedTextRoundTrip() override { SecurityManager::SetAdvancedKey(drawn_key_); }

 private:
  // Initialised before the constructor body runs, so it holds the key from before 0xBEEF was set,
  // and the destructor can restore it.
  uint16_t drawn_key_ = SecurityManager::Advanced_key();
};

TEST_P(ProtectedTextRoundTrip, GivesBackTheTextAndStoresNothingOfItInClear) {
  const std::vector<RoundTripCase> cases = {
      {"ascii", "http://127.0.0.1:43275"},
      {"base64 password", "q9Ou3+4p3w/Rf9J=="},
      {"two-byte", "Лёд и рёбра"},
      {"three-byte", "氷上"},
      {"outside the basic plane", "skate \xF0\x9F\x8E\xBF edge"},
      {"one character", "x"},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProtectedText text = ProtectedText::Protect(c.plain, GetParam());
    EXPECT_TRUE(text.Is_encrypted());
    EXPECT_EQ(text.Encryption_type(), GetParam());
    EXPECT_FALSE(text.IsNullOrEmpty());
    // The scrambled units are not the text's own UTF-16 units.
    const std::u16string scrambled = text.protected_text;
    // For "x" (0x78) the Simple kind stores 0xFF87 and the Advanced kind 0xBEEF - 0x78 = 0xBE77;
    // neither is 0x78.
    EXPECT_EQ(std::find(scrambled.begin(), scrambled.end(), static_cast<char16_t>(c.plain[0])),
              scrambled.end());
    const PlainText plain = text.GetDecryptedString();
    EXPECT_EQ(plain.View(), c.plain);
    EXPECT_STREQ(plain.C_string(), c.plain.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProtectedTextRoundTrip,
                         ::testing::Values(EncryptionType::Simple, EncryptionType::Advanced));

// Pins the stored units themselves, which a round trip alone would not. The bytes C3 A9 are one
// UTF-16 unit, 0xE9, so "Aé" gives two units: 0xFFBE and 0xFF16 as complements, 0x11F3 and 0x114B
// with the key 0x1234.
TEST(ProtectedText, SimpleIsTheComplementAndAdvancedTheKeyMinusEachUnit) {
  const uint16_t key = SecurityManager::Advanced_key();
  SecurityManager::SetAdvancedKey(0x1234);
  const ProtectedText simple = ProtectedText::Protect("A\xC3\xA9", EncryptionType::Simple);
  EXPECT_EQ(simple.protected_text, (std::u16string{char16_t(~u'A'), char16_t(~u'\u00e9')}));
  const ProtectedText advanced = ProtectedText::Protect("A\xC3\xA9", EncryptionType::Advanced);
  EXPECT_EQ(advanced.protected_text,
            (std::u16string{char16_t(0x1234 - 0x41), char16_t(0x1234 - 0xE9)}));
  // A text scrambled elsewhere with the same key reads back.
  ProtectedText from_elsewhere;
  // The kind is left at its default, Advanced. Subtracting from the key undoes itself: 'o' is
  // stored as 0x1234 - 0x6F = 0x11C5, and 0x1234 - 0x11C5 is 0x6F again.
  from_elsewhere.is_encrypted = true;
  from_elsewhere.protected_text = {char16_t(0x1234 - u'o'), char16_t(0x1234 - u'k')};
  EXPECT_EQ(from_elsewhere.GetDecryptedString().View(), "ok");
  // The expectations above are non-fatal, so the key is restored even when one of them fails.
  SecurityManager::SetAdvancedKey(key);
}

TEST(ProtectedText, UnmarkedEmptyAndUnreadableTextsReadAsEmpty) {
  engine::CaptureSink log;
  ProtectedText unmarked = ProtectedText::Protect("secret");
  // The scrambled units are still there; the cleared mark alone makes the text read as empty.
  unmarked.is_encrypted = false;
  EXPECT_TRUE(unmarked.GetDecryptedString().Empty());

  const ProtectedText empty;
  EXPECT_TRUE(empty.IsNullOrEmpty());
  EXPECT_FALSE(empty.Is_encrypted());
  EXPECT_EQ(empty.Encryption_type(), EncryptionType::Advanced);
  EXPECT_TRUE(empty.GetDecryptedString().Empty());

  // Units that do not form UTF-16 (a lone low surrogate after unscrambling).
  ProtectedText broken;
  broken.is_encrypted = true;
  broken.encryption_type = EncryptionType::Simple;
  // Stored as 0x23FF, whose complement is 0xDC00, a low surrogate with no high surrogate before
  // it.
  broken.protected_text = {char16_t(~0xDC00)};
  EXPECT_TRUE(broken.GetDecryptedString().Empty());
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "does not unscramble"));

  // Bytes that are not UTF-8 are not protected at all.
  log.Clear();
  // The byte 0xFF occurs nowhere in valid UTF-8, so Protect reports an error and returns an
  // unmarked, empty text instead of a partly converted one.
  const ProtectedText not_text = ProtectedText::Protect("a\xFF");
  EXPECT_FALSE(not_text.Is_encrypted());
  EXPECT_TRUE(not_text.IsNullOrEmpty());
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "not UTF-8"));
}

// The Microsoft kind is refused in both directions, reading and protecting, each with its own
// error. A number outside the known kinds is also answered with empty text and an error.
TEST(ProtectedText, PlatformKeyStoreKindGivesEmptyTextAndAnError) {
  engine::CaptureSink log;
  ProtectedText stored;
  stored.is_encrypted = true;
  stored.encryption_type = EncryptionType::Microsoft;
  stored.protected_text = u"QUJD";
  EXPECT_TRUE(stored.GetDecryptedString().Empty());
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "platform key store"));

  log.Clear();
  const ProtectedText made = ProtectedText::Protect("abc", EncryptionType::Microsoft);
  EXPECT_FALSE(made.Is_encrypted());
  EXPECT_TRUE(made.GetDecryptedString().Empty());
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "platform key store"));

  log.Clear();
  EXPECT_TRUE(SecurityManager::Decrypt(u"abc", static_cast<EncryptionType>(7)).Empty());
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "unknown kind"));
}

TEST(ProtectedText, MovingLeavesTheSourceEmptyAndUnmarked) {
  // Moving a short string copies its characters rather than handing over a heap buffer, and the
  // standard leaves the source's content unspecified. The source must therefore be emptied
  // explicitly, and its mark cleared as well, since moving a plain flag only copies it.
  ProtectedText source = ProtectedText::Protect("pw");  // short: kept inside the string
  ProtectedText target(std::move(source));
  EXPECT_TRUE(source.IsNullOrEmpty());
  EXPECT_FALSE(source.Is_encrypted());
  EXPECT_EQ(target.GetDecryptedString().View(), "pw");

  ProtectedText assigned;
  // Move assignment is separate code from move construction and has to leave its source empty too.
  assigned = std::move(target);
  EXPECT_TRUE(target.IsNullOrEmpty());
  EXPECT_EQ(assigned.GetDecryptedString().View(), "pw");
}

// What the wipe hook saw last: the buffer's bytes after the wipe, before it was freed.
std::vector<std::vector<char>> wiped_buffers;
// The bytes are copied because the span refers to a buffer that no longer exists when the test
// looks at the list.
void RecordWipe(std::span<const char> bytes) {
  wiped_buffers.emplace_back(bytes.begin(), bytes.end());
}

class PlainTextWipe : public ::testing::Test {
 protected:
  PlainTextWipe() {
    // The list outlives each test, so it is emptied before the hook can add to it.
    wiped_buffers.clear();
    PlainText::SetWipeObserverForTesting(&RecordWipe);
  }
  ~PlainTextWipe() override { PlainText::SetWipeObserverForTesting(nullptr); }

  // Also true for an empty vector, so a size check is needed to show that the buffer held a text.
  static bool AllZero(const std::vector<char>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
  }
};

TEST_F(PlainTextWipe, TheBufferIsZeroedWhenTheHolderLeavesItsScope) {
  const std::string secret = "ice-and-edges-password";
  {
    const PlainText plain = ProtectedText::Protect(secret).GetDecryptedString();
    ASSERT_EQ(plain.View(), secret);
    // No wipe may be seen while the holder lives, so the one counted after the scope is the
    // holder's own.
    EXPECT_TRUE(wiped_buffers.empty());
  }
  ASSERT_EQ(wiped_buffers.size(), 1u);
  // The text and its terminating NUL.
  EXPECT_EQ(wiped_buffers[0].size(), secret.size() + 1);
  EXPECT_TRUE(AllZero(wiped_buffers[0]));
}

TEST_F(PlainTextWipe, MovedHoldersWipeOnceAndAssignmentWipesTheOldText) {
  PlainText first = PlainText::Copy("first");
  PlainText moved(std::move(first));
  EXPECT_TRUE(first.Empty());
  EXPECT_EQ(moved.View(), "first");
  // The temporary gives its buffer away and is destroyed at the end of this statement without a
  // wipe being recorded; only the replaced "first", five characters and a NUL, is.
  moved = PlainText::Copy("second");
  ASSERT_EQ(wiped_buffers.size(), 1u);  // "first", as it was replaced
  EXPECT_EQ(wiped_buffers[0].size(), 6u);
  EXPECT_TRUE(AllZero(wiped_buffers[0]));
  SecurityManager::ClearTextImmediately(moved);
  EXPECT_TRUE(moved.Empty());
  EXPECT_EQ(wiped_buffers.size(), 2u);
  EXPECT_TRUE(AllZero(wiped_buffers[1]));
}

TEST(SecurityManager, ClearStringZerosTheWholeBuffer) {
  std::u16string text = u"a fairly long protected text beyond any small-string room";
  // Shrinking keeps the allocation, so most of the old text now lies past size(), where clearing
  // only the current characters would miss it.
  text.resize(4);  // the rest stays in the capacity
  const char16_t* data = text.data();
  const std::size_t capacity = text.capacity();
  SecurityManager::ClearString(text);
  EXPECT_TRUE(text.empty());
  // Fatal on purpose: if the string had moved to another buffer, the loop would read through a
  // stale pointer.
  ASSERT_EQ(text.data(), data);
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(data[i], 0) << i;
}

}  // namespace
}  // namespace orvant::velmora
