/*
 * Builds a ZIP archive with one encrypted entry wholly in memory. The plain bytes are deflated,
 * the deflated bytes are encrypted in place, and the authentication code is taken over the result,
 * so those three steps can't change places. One key derivation supplies the cipher key, the
 * authentication key and the password check. The headers need the final sizes and the CRC, so
 * output is assembled last, and the failure returns all come before its first byte.
 */
#include "tools/studio/archive_writer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/check.h"

namespace velmora::studio {

namespace {

constexpr int kSaltBytes = 16;  // AES-256 in the WinZip scheme
constexpr int kKeyBytes = 32;
constexpr int kAuthBytes = 10;        // truncated HMAC-SHA-1 of the cipher text
constexpr int kKeyIterations = 1000;  // PBKDF2-HMAC-SHA-1, fixed by the scheme
constexpr uint16_t kMethodAes = 99;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kVersionNeeded = 51;                  // 5.1: AES encryption
constexpr uint16_t kFlags = 0x0001 | 0x0800;             // encrypted, UTF-8 name
constexpr uint16_t kDosTime = 0;                         // 00:00:00
// A DOS date packs years since 1980 from bit 9, the month from bit 5 and the day below: 1980 + 40
// = 2020.
constexpr uint16_t kDosDate = (40 << 9) | (1 << 5) | 1;  // 2020-01-01
// Size of the extra field's body without its 4-byte id and size: 2 version + 2 vendor + 1 key
// strength + 2 method.
constexpr uint16_t kAesExtraSize = 7;

// Writes the low 16 bits of v, low byte first; higher bits are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so the signature 0x04034b50 comes out as the bytes 50 4B 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

std::optional<std::vector<uint8_t>> Deflate(std::span<const uint8_t> bytes) {
  z_stream stream{};
  // Raw deflate (negative window bits): ZIP stores no zlib header.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  // deflateBound is an upper limit for these settings, so one Z_FINISH call can complete; an end
  // state other than Z_STREAM_END counts as failure.
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const size_t written = stream.total_out;
  // Runs before the result is tested, so both outcomes release zlib's state.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  out.resize(written);
  return out;
}

// WinZip's counter mode: AES of a 16-byte little-endian block counter starting at 1.
bool AesCtrLittleEndian(std::span<const uint8_t> key, std::vector<uint8_t>& data) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  // ECB serves as the bare block cipher. OpenSSL's own CTR mode counts big-endian, so the counter
  // is kept by hand here.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr) != 1) {
    return false;
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::array<uint8_t, 16> counter{};
  std::array<uint8_t, 16> stream{};
  for (size_t at = 0; at < data.size(); at += 16) {
    // Incremented before use, so the first block is 1. A carry moves on only when a byte wraps to
    // 0: FF 00 becomes 00 01.
    for (uint8_t& b : counter) {
      if (++b != 0) break;
    }
    int length = 0;
    if (EVP_EncryptUpdate(ctx.get(), stream.data(), &length, counter.data(), 16) != 1 ||
        length != 16) {
      return false;
    }
    // The last block may be short: 20 bytes use 16 and then 4 key stream bytes, so the length does
    // not change.
    const size_t n = std::min<size_t>(16, data.size() - at);
    for (size_t i = 0; i < n; ++i) data[at + i] ^= stream[i];
  }
  return true;
}

// The entry's method field says AES, so the real compression method has to be recorded here for a
// reader to inflate after decrypting.
void PutAesExtra(std::vector<uint8_t>& out) {
  Put16(out, 0x9901);
  Put16(out, kAesExtraSize);
  Put16(out, 1);  // AE-1: the CRC of the plain bytes is stored and checked
  out.push_back('A');
  out.push_back('E');
  out.push_back(3);  // AES-256
  Put16(out, kMethodDeflate);
}

// The fields the local header and the central directory record share, in order.
struct EntryFields {
  uint32_t crc;
  uint32_t stored_size;
  uint32_t plain_size;
  uint16_t name_length;
};

void PutEntryFields(std::vector<uint8_t>& out, const EntryFields& f) {
  Put16(out, kVersionNeeded);
  Put16(out, kFlags);
  Put16(out, kMethodAes);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, f.crc);
  Put32(out, f.stored_size);
  Put32(out, f.plain_size);
  Put16(out, f.name_length);
  Put16(out, 4 + kAesExtraSize);
}

}  // namespace

std::optional<std::vector<uint8_t>> WriteAesZip(std::string_view entry_name,
                                                std::span<const uint8_t> bytes,
                                                std::string_view password) {
  VELMORA_CHECK_OR_RETURN(!password.empty(), std::nullopt);
  VELMORA_CHECK_OR_RETURN(
      !entry_name.empty() && entry_name.front() != '/' && entry_name.back() != '/', std::nullopt);
  // The size fields are 32 bits wide and 0xFFFFFFFF itself marks a ZIP64 size. The limit also
  // keeps the casts to zlib's uInt lossless.
  VELMORA_CHECK_OR_RETURN(bytes.size() < 0xFFFFFFFFu, std::nullopt);  // no ZIP64

  std::optional<std::vector<uint8_t>> payload = Deflate(bytes);
  if (!payload) return std::nullopt;
  const uint32_t crc = static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));

  // HMAC-SHA-256 fills all 32 bytes; the first 16 serve as the salt, both for the key derivation
  // and in the file.
  std::array<uint8_t, 32> salt_source{};
  unsigned salt_length = 0;
  if (HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()), bytes.data(),
           bytes.size(), salt_source.data(), &salt_length) == nullptr) {
    return std::nullopt;
  }
  // 66 derived bytes: 0-31 cipher key, 32-63 authentication key, 64-65 password check.
  std::array<uint8_t, 2 * kKeyBytes + 2> keys{};
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt_source.data(),
                             kSaltBytes, kKeyIterations, static_cast<int>(keys.size()),
                             keys.data()) != 1) {
    return std::nullopt;
  }
  const std::span<const uint8_t> cipher_key(keys.data(), kKeyBytes);
  const std::span<const uint8_t> auth_key(keys.data() + kKeyBytes, kKeyBytes);
  if (!AesCtrLittleEndian(cipher_key, *payload)) return std::nullopt;
  std::array<uint8_t, 20> auth{};
  unsigned auth_length = 0;
  if (HMAC(EVP_sha1(), auth_key.data(), kKeyBytes, payload->data(), payload->size(), auth.data(),
           &auth_length) == nullptr) {
    return std::nullopt;
  }

  // 100 deflated bytes are stored as 16 + 2 + 100 + 10 = 128.
  const uint32_t stored_size = static_cast<uint32_t>(kSaltBytes + 2 + payload->size() + kAuthBytes);
  const uint32_t plain_size = static_cast<uint32_t>(bytes.size());
  const uint16_t name_length = static_cast<uint16_t>(entry_name.size());
  const EntryFields fields{crc, stored_size, plain_size, name_length};

  std::vector<uint8_t> out;
  // The fixed parts take 30 + 11 for the local header, 46 + 11 for the directory and 22 for the
  // end record, 120 in all, so the buffer need not grow.
  out.reserve(stored_size + 2 * entry_name.size() + 128);
  // Local file header.
  Put32(out, 0x04034b50);
  PutEntryFields(out, fields);
  out.insert(out.end(), entry_name.begin(), entry_name.end());
  PutAesExtra(out);
  // Entry data: salt, password check, cipher text, authentication code.
  out.insert(out.end(), salt_source.begin(), salt_source.begin() + kSaltBytes);
  // Lets a reader turn down most wrong passwords before it decrypts anything.
  out.insert(out.end(), keys.end() - 2, keys.end());
  out.insert(out.end(), payload->begin(), payload->end());
  out.insert(out.end(), auth.begin(), auth.begin() + kAuthBytes);
  // Central directory.
  const uint32_t directory_at = static_cast<uint32_t>(out.size());
  Put32(out, 0x02014b50);
  // The high byte names the host system, which is what gives the Unix mode in the external
  // attributes below its meaning.
  Put16(out, (3 << 8) | kVersionNeeded);  // made by: Unix
  PutEntryFields(out, fields);
  Put16(out, 0);               // comment
  Put16(out, 0);               // disk
  Put16(out, 0);               // internal attributes
  Put32(out, 0100644u << 16);  // regular file, rw-r--r--
  Put32(out, 0);               // local header at the start
  out.insert(out.end(), entry_name.begin(), entry_name.end());
  PutAesExtra(out);
  // Must be taken before the end record is appended, as that is not part of the directory.
  const uint32_t directory_size = static_cast<uint32_t>(out.size()) - directory_at;
  // End of central directory.
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // Entries on this disk, then entries in total.
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, directory_size);
  Put32(out, directory_at);
  Put16(out, 0);
  return out;
}

}  // namespace velmora::studio
