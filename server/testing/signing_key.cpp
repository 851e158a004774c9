/*
 * Holds one OpenSSL EC key on the P-256 curve, made in the constructor and freed in the
 * destructor, behind a private Impl. publicPem exports the public half as PEM, and sign makes an
 * ECDSA signature over the message's SHA-256 hash. resetCode joins the base64url forms of a
 * payload and of its signature with a dot.
 */
#include "server/testing/signing_key.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

#include "base/crypto.h"

namespace pv::testing {

struct SigningKey::Impl {
  EVP_PKEY* key = nullptr;
};

SigningKey::SigningKey() : impl_(std::make_unique<Impl>()) {
  // A failed key generation throws, so a constructed object never holds a null key.
  impl_->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  if (!impl_->key) throw std::runtime_error("cannot make a P-256 key");
}

SigningKey::~SigningKey() { EVP_PKEY_free(impl_->key); }

std::string SigningKey::publicPem() const {
  // The PEM is written into a memory BIO and copied into a string before BIO_free, since data
  // points into the BIO's buffer.
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, impl_->key);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, size_t(n));
  BIO_free(bio);
  return pem;
}

std::string SigningKey::sign(std::string_view message) const {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  size_t len = 0;
  std::string sig;
  // Two passes: the first call, with no buffer, sets len to the largest possible size; the second
  // writes the signature and lowers len to its real DER length, hence the second resize.
  if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, impl_->key) == 1 &&
      EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) == 1) {
    sig.resize(len);
    if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1)
      sig.resize(len);
    else
      sig.clear();
  }
  EVP_MD_CTX_free(ctx);
  // Any failing step leaves sig empty, which is turned into an exception.
  if (sig.empty()) throw std::runtime_error("cannot sign");
  return sig;
}

// Turns standard base64 into the URL alphabet and drops padding: the bytes 0xfb 0xff encode as
// "+/8=", which becomes "-_8".
std::string base64Url(std::string_view bytes) {
  std::string s = crypto::base64Encode(bytes);
  for (char& c : s) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!s.empty() && s.back() == '=') s.pop_back();
  return s;
}

std::string resetCode(const SigningKey& key, const std::string& payloadJSON) {
  // The result has the form payload, a dot, then the signature, both base64url.
  return base64Url(payloadJSON) + "." + base64Url(key.sign(payloadJSON));
}

}  // namespace pv::testing
