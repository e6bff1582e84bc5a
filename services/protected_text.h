#pragma once

// ProtectedText: a secret (a server address, a user name, a password) as it is kept in
// memory: scrambled, 16-bit characters, unscrambled only into a PlainText at the moment of
// use. The record is plain data; SecurityManager does the scrambling.
//
// Kinds of scrambling (on the UTF-16 code units of the text):
//   Simple     every unit is replaced by its bitwise complement;
//   Advanced   every unit c becomes K - c (16-bit arithmetic), K being the process's key
//              (SecurityManager::Advanced_key);
//   Microsoft  a platform key store kind that cannot be read back on this platform: it
//              unscrambles to empty text and reports an error.

#include <cstdint>
#include <string>
#include <string_view>

#include "services/plain_text.h"

namespace orvant::velmora {

enum class EncryptionType : int32_t {
  Simple = 0,
  Advanced = 1,
  Microsoft = 2,
};

struct ProtectedText {
  // The scrambled form.
  std::u16string protected_text;
  EncryptionType encryption_type = EncryptionType::Advanced;
  // Only texts marked scrambled are ever unscrambled; an unmarked one reads as empty.
  bool is_encrypted = false;

  ProtectedText() = default;
  ~ProtectedText();
  ProtectedText(const ProtectedText&) = default;
  ProtectedText& operator=(const ProtectedText&) = default;
  ProtectedText(ProtectedText&& other) noexcept;
  ProtectedText& operator=(ProtectedText&& other) noexcept;

  // Scrambles `plain` (UTF-8) with the given kind. The result is unmarked and empty when
  // `plain` is not valid UTF-8 or the kind is Microsoft (both reported to the log).
  static ProtectedText Protect(std::string_view plain,
                               EncryptionType type = EncryptionType::Advanced);

  EncryptionType Encryption_type() const { return encryption_type; }
  bool Is_encrypted() const { return is_encrypted; }
  // The scrambled text is empty.
  bool IsNullOrEmpty() const { return protected_text.empty(); }

  // The clear text (UTF-8) in a holder that wipes it when it dies; empty when the text is
  // not marked scrambled, is empty, or its kind cannot be read (Microsoft: an error is
  // logged). Use the holder within the current piece of work and let it go.
  PlainText GetDecryptedString() const;
};

}  // namespace orvant::velmora
