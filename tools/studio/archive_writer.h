#pragma once

// Element archives: a ZIP file with one entry, deflated and encrypted with WinZip AES-256
// (AE-1, so readers also check the CRC of the plain bytes). The bytes depend only on the
// entry name, the entry bytes and the password: the timestamp is fixed (1 January 2020,
// 00:00) and the 16-byte salt is derived from the password and the plain bytes (HMAC-SHA-256)
// instead of drawn at random. A salt is repeated only for the same password and the same
// content, which reveals no more than that two archives are equal.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::studio {

// The archive bytes; nullopt only when compression or the cipher library fails. `password`
// must not be empty and `entry_name` must be a plain relative name (no "/" at either end).
std::optional<std::vector<uint8_t>> WriteAesZip(std::string_view entry_name,
                                                std::span<const uint8_t> bytes,
                                                std::string_view password);

}  // namespace velmora::studio
