#pragma once
// The one-time code that vendor support gives an owner who forgot the PIN:
//
//   base64url(payload) "." base64url(signature)
//
// payload is JSON {"inst": installation id, "user": user id, "exp": ms since
// 1970, "n": nonce}; signature is ECDSA P-256 with SHA-256 over the payload's
// bytes, made with the vendor's key. Only the public key lives here, as a
// setting: a code is accepted only when that key verifies it.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pv::server {

struct ResetClaims {
  std::string inst;
  std::string user;
  double exp = 0;
  std::string nonce;
};

// A code is never valid for longer than this, however far its exp lies.
inline constexpr int64_t kMaxCodeLifeMs = 7LL * 24 * 3600 * 1000;

// Checks the signature and reads the claims; any fault is an error.
Result<ResetClaims> verifyResetCode(std::string_view code, std::string_view publicKeyPem);

// Whether verified claims fit this installation and user at nowMs: not
// expired, and not expiring more than kMaxCodeLifeMs ahead.
bool claimsFit(const ResetClaims& c, std::string_view inst, std::string_view user, int64_t nowMs);

}  // namespace pv::server
