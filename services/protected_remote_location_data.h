#pragma once

// ProtectedRemoteLocationData: one content server location, its address and HTTP
// credentials kept as protected texts. A location is usable when it is in use and not
// limited to debug builds. Requests send HTTP authentication only when both the login and
// the password are non-empty.

#include "services/protected_text.h"

namespace orvant::velmora {

struct ProtectedRemoteLocationData {
  bool Use_right_now = true;
  bool Debug_mode_only = false;
  // Marks a location whose data travel scrambled; changes no request.
  bool Encrypt_data = false;
  ProtectedText URL;
  ProtectedText Login;
  ProtectedText Password;

  bool Is_usable() const { return Use_right_now && !Debug_mode_only; }
  bool Has_credentials() const { return !Login.IsNullOrEmpty() && !Password.IsNullOrEmpty(); }
};

}  // namespace orvant::velmora
