#pragma once

// SecurityManager: scrambles and unscrambles protected texts and wipes clear copies.
// One live instance per World (found with SecurityManager::Instance); the scrambling
// itself needs no instance, so configuration read before any World exists is protected
// with the same operations.
//
// The Advanced kind's key K is drawn from the system's random generator once per process
// (there is no key built into the program): texts are scrambled when the configuration is
// read and unscrambled in the same process, so a fixed key would only help someone reading
// a memory dump. A process that must read texts scrambled elsewhere sets the key with
// SetAdvancedKey before protecting or reading any text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/instance_component.h"
#include "engine/core/task.h"
#include "services/plain_text.h"
#include "services/protected_text.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class SecurityManager : public engine::InstanceComponent<SecurityManager> {
 public:
  // The clear UTF-8 form of `decrypting_text` scrambled with `encryption_type`. Empty for
  // Microsoft (an error is logged: no such text can be read on this platform), for an
  // unknown kind, and when the unscrambled units are not valid UTF-16 (logged too).
  static PlainText Decrypt(std::u16string_view decrypting_text, EncryptionType encryption_type);
  // The inverse: the scrambled form of `plain` (UTF-8). Empty, with an error logged, for
  // Microsoft, an unknown kind, and text that is not valid UTF-8.
  static std::u16string Encrypt(std::string_view plain, EncryptionType encryption_type);

  // The Advanced kind's key of this process.
  static uint16_t Advanced_key();
  static void SetAdvancedKey(uint16_t key);

  // Zeros `text` in place with a wipe the optimiser may not drop.
  static void ClearString(std::span<char> text);
  static void ClearString(std::span<char16_t> text);
  static void ClearString(std::string& text);
  static void ClearString(std::u16string& text);
  // Wipes the holder now.
  static void ClearTextImmediately(PlainText& text);
  // Keeps the holder until the next frame and wipes it then, for a text the current frame
  // still hands on (a request being built). Wiped at once when this component cannot run
  // tasks.
  void ClearText(PlainText text);

  // Holders waiting for their wipe.
  std::size_t Pending_wipes() const { return pending_.size(); }

  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  engine::Task PauseAndClearText();
  void WipePending();

  std::vector<PlainText> pending_;
  bool wipe_scheduled_ = false;
};

}  // namespace orvant::velmora
