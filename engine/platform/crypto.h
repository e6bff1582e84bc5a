#pragma once

// Hashing, secure randomness, Base64 and wiping of secrets. Backed by libcrypto;
// no OpenSSL header leaks out of this file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine::platform {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::span<const uint8_t> bytes);
Sha256Digest Sha256(std::string_view text);
// 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const uint8_t> bytes);
std::string Sha256Hex(std::string_view text);

// Lower-case hexadecimal of `bytes`, two digits a byte.
std::string HexLower(std::span<const uint8_t> bytes);

// Fills `out` from the operating system's cryptographic generator. False only when
// the generator cannot deliver (then `out` is zeroed, never left half-random).
bool RandomBytes(std::span<uint8_t> out);

// A random (version 4) identifier as 32 lower-case hex digits grouped 8-4-4-4-12 with "-".
// Empty when the generator fails.
std::string RandomUuid();

// Standard alphabet with "=" padding.
std::string Base64Encode(std::span<const uint8_t> bytes);
std::string Base64Encode(std::string_view text);
// Strict: length a multiple of 4, padding only at the end, no whitespace, unused bits zero.
// Anything else is nullopt.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

// Overwrites the memory in a way the optimiser may not drop. A string or vector is wiped
// over its whole capacity (a moved-from or shortened one still holds old bytes past its
// size, in its own small buffer too) and is then cleared.
void SecureWipe(void* data, std::size_t size);
void SecureWipe(std::string& text);
void SecureWipe(std::vector<uint8_t>& bytes);

}  // namespace velmora::engine::platform
