/*
 * Makes random tokens and salted PIN hashes and checks a PIN against a users document. setPin and
 * pinMatches use the same pinHash and salt fields and the same hashPin input, so whatever setPin
 * stores, pinMatches can check.
 */
#include "server/pin_hash.h"

#include "base/crypto.h"

namespace pv::server {

std::string randToken() { return crypto::toHex(crypto::randomBytes(24)); }

std::string hashPin(std::string_view salt, std::string_view pin) {
  std::string in;
  in.reserve(kPinLabel.size() + salt.size() + 1 + pin.size());
  in.append(kPinLabel).append(salt).append("|").append(pin);
  return crypto::sha256Hex(in);
}

bool pinMatches(const json::Object& user, std::string_view pin) {
  auto* h = user.if_contains("pinHash");
  if (!h || !h->is_string()) return false;
  std::string salt;
  if (auto* s = user.if_contains("salt"); s && s->is_string()) salt = s->get_string();
  std::string want = hashPin(salt, pin);
  std::string_view have = h->get_string();
  return have.size() == want.size() && crypto::equalConstantTime(have, want);
}

void setPin(json::Object& user, std::string_view pin) {
  // The salt is the first 16 hex digits of a fresh token, so it carries 8 random bytes.
  std::string salt = randToken().substr(0, 16);
  user["pinHash"] = hashPin(salt, pin);
  user["salt"] = salt;
}

}  // namespace pv::server
