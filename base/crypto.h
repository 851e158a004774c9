#pragma once
// OpenSSL wrappers: hashing, the random source and signature checks.

#include <string>
#include <string_view>

#include "base/result.h"

namespace pv::crypto {

std::string sha256(std::string_view data);     // 32 raw bytes
std::string sha256Hex(std::string_view data);  // 64 lowercase hex digits
std::string hmacSha256(std::string_view key, std::string_view data);  // 32 raw bytes

// n bytes from the system's cryptographic random source.
std::string randomBytes(size_t n);

std::string toHex(std::string_view bytes);  // lowercase
Result<std::string> fromHex(std::string_view hex);
std::string base64Encode(std::string_view bytes);
Result<std::string> base64Decode(std::string_view text);     // standard alphabet, padding optional
Result<std::string> base64UrlDecode(std::string_view text);  // URL alphabet, padding optional

// Verifies an ECDSA P-256 signature (DER, or raw r||s of 64 bytes) over
// SHA-256(message) with a public key in PEM form.
Result<bool> verifyP256(std::string_view publicKeyPem, std::string_view message,
                        std::string_view signature);

// Constant-time comparison of equal-length texts.
bool equalConstantTime(std::string_view a, std::string_view b);

}  // namespace pv::crypto
