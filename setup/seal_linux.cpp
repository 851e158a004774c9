// Secrets at rest on Linux: AES-256-GCM under a per-user key file that only
// its owner can read, kept outside the data folder. A data folder copied to
// another computer or user carries sealed texts that cannot be opened there.

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/crypto.h"
#include "base/files.h"
#include "setup/platform.h"
#include "setup/xdg_dirs.h"

namespace pv::platform {

namespace {

// Bound into every sealed text as additional authenticated data, so a text
// sealed by another program under the same key does not open here. A build
// setting: any fixed text of 17 ASCII characters serves, but changing it makes
// every secret sealed before unreadable.
#ifndef PV_SEAL_LABEL
#define PV_SEAL_LABEL "parvelok.seal.v01"
#endif
constexpr std::string_view kSealLabel = PV_SEAL_LABEL;
static_assert(kSealLabel.size() == 17, "the seal label is 17 ASCII characters");

constexpr std::string_view kPrefix = "dp1:";
constexpr size_t kKeyLen = 32;
constexpr size_t kNonceLen = 12;
constexpr size_t kTagLen = 16;

// Two seals in this process must not both create a key.
std::mutex keyMu;

// Wipes the key from memory when it goes out of scope.
struct KeyBytes {
  std::string bytes;
  ~KeyBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string opensslReason() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "the cipher failed";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

Status readKey(const std::string& path, KeyBytes& key) {
  auto data = files::readFile(path);
  if (!data) return data.error();
  key.bytes = std::move(data.value());
  if (key.bytes.size() != kKeyLen) {
    return makeError("the seal key " + path + " is damaged", "damaged");
  }
  return {};
}

// The key, made on first use. It is written under a passing name and then
// linked into place, which fails if another copy of the program made one in
// the meantime; then that one is read, so nothing is ever sealed under a key
// that a rival write replaces.
Status loadOrCreateKey(const std::string& path, KeyBytes& key) {
  std::lock_guard<std::mutex> lk(keyMu);
  auto st = readKey(path, key);
  if (st || st.error().code != "notfound") return st;

  const std::string dir = std::filesystem::path(path).parent_path().string();
  if (!dir.empty() && !files::exists(dir)) {
    if (auto made = files::makeDirs(dir); !made) return made;
    if (::chmod(dir.c_str(), 0700) != 0) {
      return makeError("protect folder " + dir + ": " + std::strerror(errno));
    }
  }
  KeyBytes fresh{crypto::randomBytes(kKeyLen)};
  if (fresh.bytes.size() != kKeyLen) return makeError("no random bytes for a key");
  const std::string staging = path + "." + std::to_string(::getpid()) + ".new";
  if (auto w = files::atomicWrite(staging, fresh.bytes, 0600); !w) return w;
  int linked = ::link(staging.c_str(), path.c_str());
  int linkErr = errno;
  ::unlink(staging.c_str());
  if (linked != 0 && linkErr != EEXIST) {
    return makeError("create " + path + ": " + std::strerror(linkErr));
  }
  if (!dir.empty()) (void)files::syncDir(dir);
  return readKey(path, key);
}

Result<std::string> gcmSeal(const std::string& key, std::string_view plain) {
  if (plain.size() > size_t(INT_MAX) - 64) return makeError("the secret is too long");
  std::string out = crypto::randomBytes(kNonceLen);
  if (out.size() != kNonceLen) return makeError("no random bytes for a nonce");
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* nonce = reinterpret_cast<const unsigned char*>(out.data());
  int len = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceLen), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kSealLabel.data()),
                        int(kSealLabel.size())) != 1) {
    return makeError(opensslReason());
  }
  out.resize(kNonceLen + plain.size() + kTagLen);
  auto* ct = reinterpret_cast<unsigned char*>(out.data()) + kNonceLen;
  int n = 0;
  if (EVP_EncryptUpdate(ctx.get(), ct, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                        int(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), ct + n, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagLen), ct + plain.size()) != 1) {
    return makeError(opensslReason());
  }
  return out;
}

Result<std::string> gcmOpen(const std::string& key, std::string_view box) {
  if (box.size() < kNonceLen + kTagLen) return makeError("the sealed text is cut short");
  const size_t ctLen = box.size() - kNonceLen - kTagLen;
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
  const auto* ct = nonce + kNonceLen;
  std::string tag(box.substr(kNonceLen + ctLen));
  std::string plain(ctLen, '\0');
  unsigned char spare[1];  // OpenSSL wants somewhere to write even for nothing
  auto* outp = ctLen ? reinterpret_cast<unsigned char*>(plain.data()) : spare;
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0, n = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceLen), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         nonce) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kSealLabel.data()),
                        int(kSealLabel.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), outp, &n, ct, int(ctLen)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagLen), tag.data()) != 1) {
    return makeError(opensslReason());
  }
  if (EVP_DecryptFinal_ex(ctx.get(), outp + n, &len) != 1) {
    ERR_clear_error();
    OPENSSL_cleanse(plain.data(), plain.size());
    return makeError("it was sealed by another user or computer, or it has been changed");
  }
  return plain;
}

}  // namespace

std::string sealKeyPath() {
  if (const char* p = std::getenv("ZR_SEAL_KEY_FILE"); p && *p) return p;
  return xdgConfigHome() + "/parvelok/seal.key";
}

Result<std::string> seal(std::string_view secret) {
  const std::string fail = "could not lock the password: ";
  KeyBytes key;
  if (auto st = loadOrCreateKey(sealKeyPath(), key); !st) return makeError(fail + st.error().message);
  auto box = gcmSeal(key.bytes, secret);
  if (!box) return makeError(fail + box.error().message);
  return std::string(kPrefix) + crypto::base64Encode(box.value());
}

Result<std::string> unseal(std::string_view sealed) {
  if (!sealed.starts_with(kPrefix)) return makeError("unknown");
  auto box = crypto::base64Decode(sealed.substr(kPrefix.size()));
  if (!box) return box.error();
  const std::string fail = "could not unlock: ";
  KeyBytes key;
  // Unsealing never makes a key: a fresh one could not open anything anyway.
  if (auto st = readKey(sealKeyPath(), key); !st) return makeError(fail + st.error().message);
  auto plain = gcmOpen(key.bytes, box.value());
  if (!plain) return makeError(fail + plain.error().message);
  return plain;
}

}  // namespace pv::platform
