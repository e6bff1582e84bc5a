/*
 * Provides SHA-256, random bytes, text encodings and memory wiping on top of libcrypto and the
 * kernel's generator. The text overloads view their characters as bytes and go through the byte
 * versions, so both give the same result for the same content. RandomUuid builds on RandomBytes
 * and HexLower, and a failed RandomBytes clears its output through SecureWipe. The functions share
 * no mutable state of their own.
 */
#include "engine/platform/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace velmora::engine::platform {

Sha256Digest Sha256(std::span<const uint8_t> bytes) {
  Sha256Digest digest{};
  unsigned int length = 0;
  // EVP_Digest of SHA-256 cannot fail for in-memory input short of allocation failure.
  const int ok =
      EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  (void)ok;
  return digest;
}

Sha256Digest Sha256(std::string_view text) {
  return Sha256(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string HexLower(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // High half first, so 0x3f becomes "3f".
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 0x0f];
  }
  return hex;
}

std::string Sha256Hex(std::span<const uint8_t> bytes) { return HexLower(Sha256(bytes)); }
std::string Sha256Hex(std::string_view text) { return HexLower(Sha256(text)); }

bool RandomBytes(std::span<uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // getrandom may deliver fewer bytes than asked, so the loop continues from what is already
    // filled.
    const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<std::size_t>(n);
  }
  if (filled == out.size()) return true;
  // getrandom missing (very old kernels, seccomp): fall back to libcrypto's generator.
  if (out.size() <= static_cast<std::size_t>(INT_MAX) &&
      RAND_bytes(out.data(), static_cast<int>(out.size())) == 1) {
    return true;
  }
  SecureWipe(out.data(), out.size());
  return false;
}

std::string RandomUuid() {
  std::array<uint8_t, 16> bytes{};
  if (!RandomBytes(bytes)) return {};
  // Replaces the high half of the byte and keeps the low half random: 0xab becomes 0x4b.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  // Replaces only the top two bits, so 0xff becomes 0xbf and this group starts with 8, 9, a or b.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  const std::string hex = HexLower(bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character to its 6-bit value, or -1. '=' gives -1 as well, which is how Base64Decode
// refuses padding in a wrong place.
int DecodeChar(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Four characters for each group of three bytes begun: 4 bytes need 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Packs three bytes into 24 bits and cuts them into four 6-bit indexes: "Man" is 0x4d616e,
    // indexes 19, 22, 5 and 46, giving "TWFu".
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left; the absent ones count as zero bits. "M" alone gives indexes 19
    // and 16, so "TQ==".
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Encode(std::string_view text) {
  return Base64Encode(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int padding = 0;
    // Only the last group may be padded. "A===" counts as two padding characters, and its second
    // '=' then fails in DecodeChar.
    if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      int d = 0;
      if (k < 4 - padding) {
        d = DecodeChar(text[i + k]);
        if (d < 0) return std::nullopt;
      }
      // Padded positions shift in zeros, so v always ends up with 24 bits and the byte positions
      // below hold for every group.
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    // Bits that the padding hides must be zero, so every text has one decoding.
    if (padding == 1 && (v & 0xff) != 0) return std::nullopt;
    // "TQ==" leaves the low 16 bits zero; "TR==" sets 0x1000 there and is refused, though its
    // first byte would be the same.
    if (padding == 2 && (v & 0xffff) != 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (padding < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (padding < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

void SecureWipe(void* data, std::size_t size) {
  if (data != nullptr && size > 0) OPENSSL_cleanse(data, size);
}

void SecureWipe(std::string& text) {
  // Brings the bytes between size and capacity into the range that is wiped.
  text.resize(text.capacity());  // never reallocates
  SecureWipe(text.data(), text.size());
  text.clear();
}

void SecureWipe(std::vector<uint8_t>& bytes) {
  // Growing within the capacity keeps the same buffer, so the wipe reaches the old bytes and not a
  // fresh copy.
  bytes.resize(bytes.capacity());
  SecureWipe(bytes.data(), bytes.size());
  bytes.clear();
}

}  // namespace velmora::engine::platform
