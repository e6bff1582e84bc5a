/*
 * Builds the key and certificate in the constructor, owns both until destruction, and writes them
 * as PEM files for programs that load them from disk. A failed step leaves `cert` null, though
 * `key` may still be set, so callers check `cert` before use. The two writers return false when
 * their object is missing or the file could not be written completely.
 */
#pragma once

// SelfSignedCertificate: an EC P-256 key and a certificate for 127.0.0.1
// (subjectAltName IP, usable as its own CA), valid for an hour, for tests that
// speak TLS over loopback. `cert` is null when OpenSSL could not make one.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <utility>

namespace velmora::test {

struct SelfSignedCertificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;

  SelfSignedCertificate() {
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    cert = X509_new();
    bool ok = key != nullptr && cert != nullptr;
    if (ok) {
      // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
      X509_set_version(cert, 2);
      ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
      // Starting a minute in the past tolerates a small clock difference.
      X509_gmtime_adj(X509_getm_notBefore(cert), -60);
      X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
      X509_set_pubkey(cert, key);
      X509_NAME* name = X509_get_subject_name(cert);
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
      X509_set_issuer_name(cert, name);
      X509V3_CTX context;
      X509V3_set_ctx_nodb(&context);
      // The certificate is both issuer and subject here, matching the names set above.
      X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
      for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                       std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        // X509_add_ext stores a copy, so the extension is freed here in every case; freeing null
        // does nothing.
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        ok = ok && extension != nullptr && X509_add_ext(cert, extension, -1) == 1;
        X509_EXTENSION_free(extension);
      }
      // Signing comes last because the signature covers every field and extension set before it.
      // X509_sign returns the signature's length, 0 on failure.
      ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (!ok) {
      X509_free(cert);
      // Keeps the destructor from freeing the certificate a second time.
      cert = nullptr;
    }
  }
  ~SelfSignedCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  // A copy would free the same two pointers again.
  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  bool WriteCertificatePem(const std::filesystem::path& path) const {
    return cert != nullptr &&
           WritePem(path, [&](std::FILE* f) { return PEM_write_X509(f, cert) == 1; });
  }
  bool WriteKeyPem(const std::filesystem::path& path) const {
    // With no cipher and no passphrase, the key is written unencrypted.
    return key != nullptr && WritePem(path, [&](std::FILE* f) {
             return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
           });
  }

 private:
  template <class Write>
  static bool WritePem(const std::filesystem::path& path, Write write) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = write(file);
    // fclose runs first, so the file is closed even after a failed write, and an error in flushing
    // buffered data also counts.
    return std::fclose(file) == 0 && ok;
  }
};

}  // namespace velmora::test
