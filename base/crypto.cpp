/*
 * Wraps OpenSSL for SHA-256, HMAC-SHA-256, random bytes, P-256 ECDSA verification and
 * constant-time comparison, and adds its own hex and base64 coding. The small deleter structs let
 * unique_ptr free OpenSSL objects on every return path. decodeBase64 serves both base64 alphabets,
 * and rawToDer feeds verifyDer so verifyP256 accepts either signature form. When the digest, the
 * MAC or the random source fails, the process aborts through fatal. Malformed text or keys come
 * back as Result errors instead. verifyDer clears the thread's OpenSSL error queue after each
 * verification it runs.
 */
#include "base/crypto.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace pv::crypto {

namespace {

// Reinterprets the bytes in place for OpenSSL calls that take unsigned char pointers; nothing is
// copied.
const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Deleters for the OpenSSL objects, so each unique_ptr below releases its object with the matching
// free call.
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct SigFree {
  void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
struct BnFree {
  void operator()(BIGNUM* b) const { BN_free(b); }
};

[[noreturn]] void fatal(const char* what) {
  // Carrying on with weak or missing randomness would hand out guessable
  // tokens and keys; stopping is the only safe answer.
  std::fprintf(stderr, "fatal: %s\n", what);
  std::abort();
}

// kHex is indexed by a 4-bit value (0..15) and kB64 by a 6-bit value (0..63); encoding only ever
// emits the standard alphabet.
constexpr char kHex[] = "0123456789abcdef";
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Accepts both letter cases and returns -1 for anything else, which the callers turn into an
// error.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes base64 in either alphabet: '+' '/' (standard) or '-' '_' (URL).
// Padding may be left out; when present it must complete the last group.
Result<std::string> decodeBase64(std::string_view text, bool url) {
  const char c62 = url ? '-' : '+', c63 = url ? '_' : '/';
  size_t len = text.size();
  size_t pad = 0;
  // Strips at most two '=' from the end: "Zg==" leaves len 2, pad 2, while in "Zg===" the third
  // '=' stays and later fails as an unexpected character.
  while (len > 0 && text[len - 1] == '=' && pad < 2) {
    --len;
    ++pad;
  }
  // Padding, when present, must bring the text to a multiple of 4, so "Zg=" (3) and "Zm8==" (5)
  // are refused, and so is "=".
  if (pad > 0 && text.size() % 4 != 0) return makeError("bad base64: wrong padding");
  // A lone leftover character holds only 6 bits, not enough for a byte, so "Z" and "Zm9vY" are
  // refused.
  if (len % 4 == 1) return makeError("bad base64: wrong length");
  std::string out;
  out.reserve(len / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == c62) v = 62;
    else if (c == c63) v = 63;
    else return makeError("bad base64: unexpected character at " + std::to_string(i));
    // Each character adds 6 bits; a byte is emitted once 8 are available. For "Zg": Z=25, g=32,
    // acc=25<<6|32=1632 with 12 bits, so it emits (1632>>4)&0xff = 102 = 'f' and drops the last 4
    // bits.
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((acc >> bits) & 0xff));
    }
  }
  return out;
}

// A 64-byte r||s signature in the DER form that OpenSSL verifies.
std::string rawToDer(std::string_view raw) {
  // Reads the first 32 bytes as r and the next 32 as s, both big-endian; the caller passes exactly
  // 64 bytes. Any failure yields an empty string, which verifyDer treats as a bad signature.
  std::unique_ptr<ECDSA_SIG, SigFree> sig(ECDSA_SIG_new());
  std::unique_ptr<BIGNUM, BnFree> r(BN_bin2bn(bytesOf(raw), 32, nullptr));
  std::unique_ptr<BIGNUM, BnFree> s(BN_bin2bn(bytesOf(raw) + 32, 32, nullptr));
  if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1) return {};
  // ECDSA_SIG_set0 takes ownership only on success, so the release comes after the check; on
  // failure the unique_ptrs still free r and s.
  r.release();  // owned by sig now
  s.release();
  unsigned char* der = nullptr;
  // With der null, i2d_ECDSA_SIG allocates the buffer itself, and it is freed with OPENSSL_free
  // after copying.
  int n = i2d_ECDSA_SIG(sig.get(), &der);
  if (n <= 0) return {};
  std::string out(reinterpret_cast<char*>(der), size_t(n));
  OPENSSL_free(der);
  return out;
}

// True only for a good signature; a malformed one is simply not good.
bool verifyDer(EVP_PKEY* key, std::string_view message, std::string_view der) {
  // Also covers an empty result from rawToDer.
  if (der.empty()) return false;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // The context hashes the message with SHA-256 and checks the signature against that digest in
  // one call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1) return false;
  bool ok = EVP_DigestVerify(ctx.get(), bytesOf(der), der.size(), bytesOf(message), message.size()) == 1;
  // A refused signature leaves errors queued on this thread; later OpenSSL
  // users (TLS) must not find them.
  ERR_clear_error();
  return ok;
}

}  // namespace

std::string sha256(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr) != 1) fatal("SHA-256 failed");
  return std::string(reinterpret_cast<char*>(md), n);
}

std::string sha256Hex(std::string_view data) { return toHex(sha256(data)); }

// Uses the one-shot MAC call; out has room for the largest digest, and n receives 32.
std::string hmacSha256(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  size_t n = 0;
  // An empty key is legal HMAC; give OpenSSL a valid pointer for it.
  static const unsigned char kNone = 0;
  const unsigned char* k = key.empty() ? &kNone : bytesOf(key);
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, k, key.size(), bytesOf(data), data.size(), out,
                 sizeof out, &n))
    fatal("HMAC-SHA-256 failed");
  return std::string(reinterpret_cast<char*>(out), n);
}

// n == 0 skips RAND_bytes and returns an empty string.
std::string randomBytes(size_t n) {
  std::string out(n, '\0');
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(n)) != 1)
    fatal("the system's random source failed");
  return out;
}

std::string toHex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // Writes the high nibble first, so 0xab becomes "ab".
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

// The error names the position of the first bad digit in the pair: "0g" reports index 1.
Result<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return makeError("bad hex: odd length");
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return makeError("bad hex: unexpected character at " + std::to_string(hi < 0 ? i : i + 1));
    out.push_back(char(hi * 16 + lo));
  }
  return out;
}

// Always pads, so the output length is 4 times the input length divided by 3, rounded up.
std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  auto at = [&](size_t k) { return uint32_t(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out.push_back(kB64[v >> 18]);
    out.push_back(kB64[(v >> 12) & 63]);
    out.push_back(kB64[(v >> 6) & 63]);
    out.push_back(kB64[v & 63]);
  }
  size_t left = bytes.size() - i;
  if (left > 0) {
    // One or two bytes remain. For "f" (0x66), v = 0x660000 gives indices 25 and 32, that is "Zg",
    // then "==".
    uint32_t v = at(i) << 16 | (left == 2 ? at(i + 1) << 8 : 0);
    out.push_back(kB64[v >> 18]);
    out.push_back(kB64[(v >> 12) & 63]);
    out.push_back(left == 2 ? kB64[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Result<std::string> base64Decode(std::string_view text) { return decodeBase64(text, false); }

Result<std::string> base64UrlDecode(std::string_view text) { return decodeBase64(text, true); }

// An unusable key is an error; a signature that does not verify is a plain false.
Result<bool> verifyP256(std::string_view publicKeyPem, std::string_view message, std::string_view signature) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.data(), int(publicKeyPem.size())));
  if (!bio) return makeError("cannot read the public key");
  // A failed PEM parse leaves errors queued, so they are cleared before returning.
  std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key) {
    ERR_clear_error();
    return makeError("the public key is not a PEM public key");
  }
  char group[64] = {0};
  size_t glen = 0;
  // The curve is checked by its group name, so an EC key on another curve such as P-384 is refused
  // here.
  if (!EVP_PKEY_is_a(key.get(), "EC") ||
      EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &glen) != 1 ||
      std::string_view(group, glen) != "prime256v1")
    return makeError("the public key is not a P-256 key");

  // Both forms are tried for 64 bytes: a DER signature can be 64 bytes long
  // too, and either way only a real signature by this key passes.
  if (signature.size() == 64 && verifyDer(key.get(), message, rawToDer(signature))) return true;
  // Any other length, or a 64-byte signature that failed in the raw form, is checked as DER.
  return verifyDer(key.get(), message, signature);
}

// Unequal lengths return at once, so only the content comparison has a fixed running time; two
// empty inputs are equal without calling CRYPTO_memcmp.
bool equalConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace pv::crypto
