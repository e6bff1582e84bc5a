#pragma once

// The accounts allowed to read the content tree under HTTP Basic authentication.
//
// Credentials file, one account a line; empty lines and lines starting with "#" are skipped:
//   user:password                     the password as it stands (it may contain ":", and
//                                     cannot begin with "$sha256$")
//   user:$sha256$SALT$HEX             HEX = lower- or upper-case hex of SHA-256(SALT + password),
//                                     SALT any text without "$"; made for example with
//                                     printf '%s%s' "$salt" "$password" | sha256sum
// The file must not be accessible to other users (no "other" permission bits): such a file is
// refused. A file the group may read is accepted with a warning.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::server {

class BasicCredentials {
 public:
  struct LoadResult;

  // Reads and checks a credentials file (permissions first, then every line).
  static LoadResult LoadFile(const std::string& path);
  // Parses the file's text; `error` names the first bad line ("line 3: ...").
  static LoadResult Parse(std::string_view text);

  // True when `authorization` (the Authorization header's value) is "Basic " + Base64 of
  // "user:password" for one of the accounts. Every account is checked, each by a
  // constant-time comparison of equal-length SHA-256 digests, so the time taken does not
  // depend on how much of a user name or password was right.
  bool Accepts(std::string_view authorization) const;

  std::size_t Account_count() const { return accounts_.size(); }

 private:
  using Digest = std::array<std::uint8_t, 32>;
  struct Account {
    Digest user_digest{};
    std::string salt;          // empty for a password given as it stands
    Digest password_digest{};  // SHA-256(salt + password)
  };
  std::vector<Account> accounts_;
};

struct BasicCredentials::LoadResult {
  std::optional<BasicCredentials> credentials;  // none when the file was refused
  std::string error;                            // fixed diagnostic text when refused
  std::string warning;                          // non-empty when accepted with a warning
};

// The credentials-file line "user:$sha256$SALT$HEX" for `password`. `salt` must not contain
// "$"; an empty salt draws 16 random hex digits from the system's generator. Empty when no
// random salt could be drawn.
std::string HashedAccountLine(std::string_view user, std::string_view password,
                              std::string salt = {});

// Decodes standard Base64 with padding; none for malformed text.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace velmora::server
