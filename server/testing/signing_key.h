#pragma once
// A P-256 key made for one test, standing in for vendor support's key.

#include <memory>
#include <string>
#include <string_view>

namespace pv::testing {

class SigningKey {
 public:
  SigningKey();
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  std::string publicPem() const;
  // ECDSA over SHA-256(message), DER-encoded.
  std::string sign(std::string_view message) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::string base64Url(std::string_view bytes);

// A reset code in the vendor's form for the given payload JSON.
std::string resetCode(const SigningKey& key, const std::string& payloadJSON);

}  // namespace pv::testing
