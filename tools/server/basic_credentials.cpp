/*
 * Stores login accounts as SHA-256 digests and checks HTTP Basic headers against them. LoadFile
 * tests the file's permissions and hands its text to Parse, which turns each account line into a
 * user digest, a salt and a password digest, so no plain password stays in the object. Accepts
 * decodes a header with DecodeBase64 and hashes both parts the same way before comparing.
 * HashedAccountLine writes the salted form that Parse reads, so the two must agree on the
 * "$sha256$" marker and on hashing the salt before the password.
 */
#include "tools/server/basic_credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/core/check.h"

namespace velmora::server {
namespace {

using Digest = std::array<std::uint8_t, 32>;

// Feeding two pieces in turn gives the digest of their concatenation, so salt and password need
// not be joined in a temporary string. With `second` left out, the result is the plain digest of
// `first`.
Digest Sha256(std::string_view first, std::string_view second = {}) {
  Digest digest{};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned int size = 0;
  const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(context, first.data(), first.size()) == 1 &&
                  EVP_DigestUpdate(context, second.data(), second.size()) == 1 &&
                  EVP_DigestFinal_ex(context, digest.data(), &size) == 1;
  // Released before the check so that the context is freed on failure too; freeing null is
  // allowed.
  EVP_MD_CTX_free(context);
  VELMORA_CHECK(ok && size == digest.size());
  return digest;
}

// Accepts exactly 64 hex digits, two per byte with the high half first: "1f" gives 1 * 16 + 15 =
// 31. A trailing space or a missing digit yields no digest.
std::optional<Digest> ParseHexDigest(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  Digest digest{};
  for (std::size_t i = 0; i < 32; ++i) {
    int byte = 0;
    for (int half = 0; half < 2; ++half) {
      const char c = hex[i * 2 + static_cast<std::size_t>(half)];
      int value = -1;
      if (c >= '0' && c <= '9') value = c - '0';
      if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
      if (value < 0) return std::nullopt;
      byte = byte * 16 + value;
    }
    digest[i] = static_cast<std::uint8_t>(byte);
  }
  return digest;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// CRYPTO_memcmp goes through all 32 bytes wherever the first difference lies, which an ordinary ==
// need not do.
bool EqualDigests(const Digest& a, const Digest& b) {
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string HashedAccountLine(std::string_view user, std::string_view password, std::string salt) {
  static const char* digits = "0123456789abcdef";
  if (salt.empty()) {
    unsigned char random[8];
    if (RAND_bytes(random, sizeof(random)) != 1) return {};
    // Eight bytes become 16 hex digits, which can never contain the "$" that ends the salt.
    for (const unsigned char byte : random) {
      salt.push_back(digits[byte >> 4]);
      salt.push_back(digits[byte & 15]);
    }
  }
  // Parse ends the salt at the first "$", so a salt containing one would be cut short when the
  // line is read back.
  VELMORA_CHECK(salt.find('$') == std::string::npos);
  const Digest digest = Sha256(salt, password);
  std::string line = std::string(user) + ":$sha256$" + salt + "$";
  for (const std::uint8_t byte : digest) {
    line.push_back(digits[byte >> 4]);
    line.push_back(digits[byte & 15]);
  }
  return line;
}

// Each group of four characters carries 24 bits, or three bytes, less one byte for each "=".
// "TWE=" gives 19, 22, 4 and 0, packed as 0x4D6100; with one padding character only 0x4D and 0x61
// are kept, so the result is "Ma". Empty text decodes to an empty string, not to a failure.
std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last_group = i + 4 == text.size();
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      // Padding counts only in the last two places of the last group; elsewhere "=" falls through
      // to Base64Value, which rejects it.
      if (c == '=' && last_group && k >= 2) {
        values[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after "="
      values[k] = Base64Value(c);
      if (values[k] < 0) return std::nullopt;
    }
    const unsigned bits =
        (static_cast<unsigned>(values[0]) << 18) | (static_cast<unsigned>(values[1]) << 12) |
        (static_cast<unsigned>(values[2]) << 6) | static_cast<unsigned>(values[3]);
    out.push_back(static_cast<char>((bits >> 16) & 0xff));
    if (padding < 2) out.push_back(static_cast<char>((bits >> 8) & 0xff));
    if (padding < 1) out.push_back(static_cast<char>(bits & 0xff));
  }
  return out;
}

BasicCredentials::LoadResult BasicCredentials::LoadFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return {std::nullopt, "the credentials file cannot be read", {}};
  }
  // Any single permission bit for others is enough to refuse: mode 0604 fails, 0640 passes with
  // the warning below, and 0600 passes without one.
  if ((status.st_mode & S_IRWXO) != 0) {
    return {std::nullopt,
            "the credentials file is accessible to other users; make it private (chmod 600)",
            {}};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return {std::nullopt, "the credentials file cannot be read", {}};
  std::ostringstream text;
  text << file.rdbuf();
  std::string contents = text.str();
  LoadResult result = Parse(contents);
  // The result holds its own digests, salts and messages and no view into `contents`, so the plain
  // text can be wiped as soon as Parse returns.
  OPENSSL_cleanse(contents.data(), contents.size());
  if (result.credentials && (status.st_mode & S_IRGRP) != 0) {
    result.warning = "the credentials file is readable by its group; chmod 600 is advised";
  }
  return result;
}

// Stops at the first bad line and returns no accounts at all, so a file is never partly loaded.
BasicCredentials::LoadResult BasicCredentials::Parse(std::string_view text) {
  BasicCredentials credentials;
  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a newline, `end` is the text's size, so this steps past it and ends
    // the loop.
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the file.
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    const std::string where = "line " + std::to_string(line_number) + ": ";
    // Splitting at the first colon must match Accepts: "a:b:c" is user "a" with password "b:c" in
    // both places.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      return {std::nullopt, where + "expected user:password", {}};
    }
    const std::string_view user = line.substr(0, colon);
    const std::string_view secret = line.substr(colon + 1);
    Account account;
    account.user_digest = Sha256(user);
    constexpr std::string_view hashed = "$sha256$";
    if (secret.substr(0, hashed.size()) == hashed) {
      const std::string_view rest = secret.substr(hashed.size());
      const std::size_t dollar = rest.find('$');
      const auto digest =
          dollar == std::string_view::npos ? std::nullopt : ParseHexDigest(rest.substr(dollar + 1));
      if (!digest) return {std::nullopt, where + "expected user:$sha256$SALT$64 hex digits", {}};
      account.salt = std::string(rest.substr(0, dollar));
      account.password_digest = *digest;
    } else {
      if (secret.empty()) return {std::nullopt, where + "empty password", {}};
      // The salt stays empty here, so Accepts can hash salt and password alike for both kinds of
      // account.
      account.password_digest = Sha256(secret);
    }
    credentials.accounts_.push_back(std::move(account));
  }
  if (credentials.accounts_.empty()) {
    return {std::nullopt, "the credentials file holds no account", {}};
  }
  return {std::move(credentials), {}, {}};
}

bool BasicCredentials::Accepts(std::string_view authorization) const {
  constexpr std::string_view scheme = "basic ";
  // Refuses a bare scheme with nothing after it, and keeps the index in the loop below within the
  // header.
  if (authorization.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const char c = authorization[i];
    // The scheme name is matched without regard to case, so "BASIC " and "Basic " both pass.
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != scheme[i]) return false;
  }
  std::string_view encoded = authorization.substr(scheme.size());
  while (!encoded.empty() && encoded.front() == ' ') encoded.remove_prefix(1);
  while (!encoded.empty() && encoded.back() == ' ') encoded.remove_suffix(1);
  std::optional<std::string> decoded = DecodeBase64(encoded);
  if (!decoded) return false;
  const std::size_t colon = decoded->find(':');
  bool accepted = false;
  if (colon != std::string::npos) {
    const std::string_view user = std::string_view(*decoded).substr(0, colon);
    const std::string_view password = std::string_view(*decoded).substr(colon + 1);
    const Digest user_digest = Sha256(user);
    for (const Account& account : accounts_) {
      const bool user_matches = EqualDigests(user_digest, account.user_digest);
      const bool password_matches =
          EqualDigests(Sha256(account.salt, password), account.password_digest);
      // Both results are computed beforehand and the loop has no early exit. Both must hold for
      // the same account, so one user's name with another's password is refused.
      accepted |= user_matches & password_matches;
    }
  }
  // Comes after the last use of `user` and `password`, which are views into this buffer.
  OPENSSL_cleanse(decoded->data(), decoded->size());
  return accepted;
}

}  // namespace velmora::server
