#include "services/protected_text.h"

#include <utility>

#include "services/security_manager.h"

namespace orvant::velmora {

ProtectedText::~ProtectedText() { SecurityManager::ClearString(protected_text); }

ProtectedText::ProtectedText(ProtectedText&& other) noexcept
    : encryption_type(other.encryption_type), is_encrypted(other.is_encrypted) {
  // A short string is copied rather than stolen: swap, so that the source keeps nothing.
  protected_text.swap(other.protected_text);
  SecurityManager::ClearString(other.protected_text);
  other.is_encrypted = false;
}

ProtectedText& ProtectedText::operator=(ProtectedText&& other) noexcept {
  if (this != &other) {
    SecurityManager::ClearString(protected_text);
    protected_text.swap(other.protected_text);
    SecurityManager::ClearString(other.protected_text);
    encryption_type = other.encryption_type;
    is_encrypted = std::exchange(other.is_encrypted, false);
  }
  return *this;
}

ProtectedText ProtectedText::Protect(std::string_view plain, EncryptionType type) {
  ProtectedText text;
  text.encryption_type = type;
  text.protected_text = SecurityManager::Encrypt(plain, type);
  // A text that could not be scrambled stays unmarked, so it reads as empty.
  text.is_encrypted = plain.empty() || !text.protected_text.empty();
  return text;
}

PlainText ProtectedText::GetDecryptedString() const {
  // Texts not marked scrambled are never handed out, whatever they hold.
  if (!is_encrypted || protected_text.empty()) return {};
  return SecurityManager::Decrypt(protected_text, encryption_type);
}

}  // namespace orvant::velmora
