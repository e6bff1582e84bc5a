/*
 * Turns UTF-8 text into scrambled UTF-16 units and back, and zeros clear copies once they are done
 * with. Encrypt decodes one code point at a time and scrambles its units; Decrypt applies the same
 * Scramble to undo this and writes UTF-8 straight into a PlainText. Both read one process-wide
 * key, so an Advanced text reads back correctly only under the key that scrambled it. ClearText
 * queues holders for one task that wipes the whole queue on the next frame, while disabling or
 * destroying the component wipes it at once.
 */
#include "services/security_manager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <random>

#include "engine/core/diagnostics.h"
#include "engine/platform/crypto.h"

namespace orvant::velmora {

namespace {

namespace platform = ::velmora::engine::platform;

uint16_t DrawProcessKey() {
  std::array<uint8_t, 2> bytes{};
  if (!platform::RandomBytes(bytes)) {
    engine::Log(engine::Severity::Warning,
                "the system's random generator failed; protected texts use a weaker key");
    std::random_device device;
    return static_cast<uint16_t>(device());
  }
  return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The function-local static is initialised once, on first use, even when threads race, so a text
// protected during start-up already finds a key. SetAdvancedKey also passes through here and
// replaces the drawn value.
std::atomic<uint16_t>& ProcessKey() {
  static std::atomic<uint16_t> key{DrawProcessKey()};
  return key;
}

bool IsReadableKind(EncryptionType type) {
  return type == EncryptionType::Simple || type == EncryptionType::Advanced;
}

void ReportUnreadableKind(EncryptionType type) {
  if (type == EncryptionType::Microsoft) {
    engine::Log(engine::Severity::Error,
                "a protected text of the platform key store kind cannot be read on this "
                "platform; it is taken as empty");
  } else {
    engine::Log(engine::Severity::Error, "a protected text of an unknown kind is taken as empty");
  }
}

// Both kinds are their own inverse: ~~c == c and K - (K - c) == c.
char16_t Scramble(char16_t unit, EncryptionType type, uint16_t key) {
  if (type == EncryptionType::Simple) return static_cast<char16_t>(~unit);
  // The subtraction wraps modulo 65536: with key 0x0010, unit 0x0041 becomes 0xFFCF, and 0x0010 -
  // 0xFFCF gives 0x0041 again.
  return static_cast<char16_t>(static_cast<uint16_t>(key - static_cast<uint16_t>(unit)));
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::size_t Utf8Length(uint32_t code_point) {
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  if (code_point < 0x10000) return 3;
  return 4;
}

// Decodes the code point starting at `text[index]` into `code_point` and returns its
// length in bytes; 0 for invalid UTF-8 (overlong forms, surrogates, beyond U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, std::size_t index, uint32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(index);
  std::size_t length = 0;
  uint32_t value = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // Tested before the continuation bytes are read, so a sequence cut off at the end of the text is
  // refused instead of read past the view.
  if (index + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(index + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: for C3 A9, 0x03 shifted left by six is 0xC0, and 0x29
    // makes it 0xE9.
    value = (value << 6) | (byte(index + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code_point = value;
  return length;
}

}  // namespace

uint16_t SecurityManager::Advanced_key() { return ProcessKey().load(); }

void SecurityManager::SetAdvancedKey(uint16_t key) { ProcessKey().store(key); }

std::u16string SecurityManager::Encrypt(std::string_view plain, EncryptionType encryption_type) {
  if (!IsReadableKind(encryption_type)) {
    ReportUnreadableKind(encryption_type);
    return {};
  }
  // Loaded once, so every unit of this text uses the same key even if SetAdvancedKey runs
  // meanwhile.
  const uint16_t key = Advanced_key();
  std::u16string scrambled;
  // At most one unit per byte: reserved once, so the buffer never moves while it is filled.
  scrambled.reserve(plain.size());
  for (std::size_t index = 0; index < plain.size();) {
    uint32_t code_point = 0;
    const std::size_t length = DecodeUtf8(plain, index, code_point);
    if (length == 0) {
      ClearString(scrambled);
      engine::Log(engine::Severity::Error, "a secret that is not UTF-8 text cannot be protected");
      return {};
    }
    index += length;
    if (code_point < 0x10000) {
      scrambled.push_back(Scramble(static_cast<char16_t>(code_point), encryption_type, key));
    } else {
      // A code point above 0xFFFF becomes a surrogate pair: U+1F600 has offset 0xF600 and gives
      // 0xD83D and 0xDE00, each scrambled on its own.
      const uint32_t offset = code_point - 0x10000;
      scrambled.push_back(
          Scramble(static_cast<char16_t>(0xD800 + (offset >> 10)), encryption_type, key));
      scrambled.push_back(
          Scramble(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)), encryption_type, key));
    }
    code_point = 0;
  }
  return scrambled;
}

PlainText SecurityManager::Decrypt(std::u16string_view decrypting_text,
                                   EncryptionType encryption_type) {
  if (!IsReadableKind(encryption_type)) {
    ReportUnreadableKind(encryption_type);
    return {};
  }
  const uint16_t key = Advanced_key();
  const auto unit = [&](std::size_t i) -> uint32_t {
    return Scramble(decrypting_text[i], encryption_type, key);
  };
  // Two passes over the scrambled text, measuring and then writing, so that no clear copy
  // exists outside the holder.
  std::size_t length = 0;
  bool valid = true;
  for (std::size_t i = 0; valid && i < decrypting_text.size(); ++i) {
    const uint32_t first = unit(i);
    if (IsHighSurrogate(first)) {
      // The bounds test comes first, so a high surrogate at the very end fails without a read past
      // the text. A valid pair takes four UTF-8 bytes, and the extra increment skips its low half.
      valid = i + 1 < decrypting_text.size() && IsLowSurrogate(unit(i + 1));
      length += 4;
      ++i;
    } else {
      valid = !IsLowSurrogate(first);
      length += Utf8Length(first);
    }
  }
  if (!valid) {
    engine::Log(engine::Severity::Error,
                "a protected text does not unscramble to text; it is taken as empty");
    return {};
  }
  // Sized exactly to the measured length. The writing pass has no bounds check, so its branches
  // must produce the same byte counts as Utf8Length.
  PlainText plain(length);
  char* out = plain.Bytes().data();
  for (std::size_t i = 0; i < decrypting_text.size(); ++i) {
    uint32_t code_point = unit(i);
    if (IsHighSurrogate(code_point)) {
      // Joins the pair again: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The low
      // half is sure to exist because the first pass refused unpaired surrogates.
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    if (code_point < 0x80) {
      *out++ = static_cast<char>(code_point);
    } else if (code_point < 0x800) {
      *out++ = static_cast<char>(0xC0 | (code_point >> 6));
      *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (code_point >> 12));
      *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (code_point >> 18));
      *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    }
  }
  return plain;
}

void SecurityManager::ClearString(std::span<char> text) {
  platform::SecureWipe(text.data(), text.size());
}

void SecurityManager::ClearString(std::span<char16_t> text) {
  platform::SecureWipe(text.data(), text.size() * sizeof(char16_t));
}

void SecurityManager::ClearString(std::string& text) { platform::SecureWipe(text); }

void SecurityManager::ClearString(std::u16string& text) {
  // The whole capacity, so that what a shorter assignment left behind goes too.
  text.resize(text.capacity());
  ClearString(std::span<char16_t>(text.data(), text.size()));
  text.clear();
}

void SecurityManager::ClearTextImmediately(PlainText& text) { text.Wipe(); }

void SecurityManager::ClearText(PlainText text) {
  if (!Can_run_tasks()) {
    text.Wipe();
    return;
  }
  pending_.push_back(std::move(text));
  // One task serves all holders queued before it wakes, so the flag keeps later calls from
  // starting another.
  if (!wipe_scheduled_) {
    wipe_scheduled_ = true;
    StartTask(PauseAndClearText());
  }
}

engine::Task SecurityManager::PauseAndClearText() {
  co_await engine::NextFrame();
  WipePending();
}

// Shared by the task and both shutdown hooks, and harmless on an empty queue. The flag must be
// reset here: left set, it would keep the next ClearText from starting a task, and its holder
// would stay queued.
void SecurityManager::WipePending() {
  for (PlainText& text : pending_) text.Wipe();
  pending_.clear();
  wipe_scheduled_ = false;
}

void SecurityManager::OnDisabled() { WipePending(); }

void SecurityManager::OnDestroyed() { WipePending(); }

}  // namespace orvant::velmora
