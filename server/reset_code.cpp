/*
 * Checks a support reset code in two steps. verifyResetCode splits the code at its single dot,
 * verifies the P-256 signature over the decoded payload and reads the claims. claimsFit then
 * compares those claims with this installation, this user and the clock.
 */
#include "server/reset_code.h"

#include "base/crypto.h"
#include "base/json.h"
#include "server/json_body.h"

namespace pv::server {

Result<ResetClaims> verifyResetCode(std::string_view code, std::string_view publicKeyPem) {
  auto dot = code.find('.');
  // Exactly one dot is required: "a.b.c" and a code with no dot both fail here.
  if (dot == std::string_view::npos || code.find('.', dot + 1) != std::string_view::npos)
    return makeError("malformed code");
  auto payload = crypto::base64UrlDecode(code.substr(0, dot));
  auto sig = crypto::base64UrlDecode(code.substr(dot + 1));
  if (!payload || !sig || payload->empty() || sig->empty()) return makeError("malformed code");
  auto ok = crypto::verifyP256(publicKeyPem, *payload, *sig);
  if (!ok || !*ok) return makeError("bad signature");
  // Only a payload that the vendor signed is read at all.
  ResetClaims c;
  Status st = decodeText(*payload, {{"inst", &c.inst}, {"user", &c.user}, {"exp", &c.exp}, {"n", &c.nonce}});
  if (!st) return st.error();
  // Empty text fields or an exp of zero or less are refused, whatever decodeText accepted.
  if (c.inst.empty() || c.user.empty() || c.nonce.empty() || c.exp <= 0) return makeError("incomplete code");
  return c;
}

bool claimsFit(const ResetClaims& c, std::string_view inst, std::string_view user, int64_t nowMs) {
  if (c.inst != inst || c.user != user) return false;
  // Example with now at 1,700,000,000,000: exp equal to now fails, exp at now + 604,800,000
  // passes, and one ms more fails.
  if (c.exp <= double(nowMs)) return false;
  return c.exp - double(nowMs) <= double(kMaxCodeLifeMs);
}

}  // namespace pv::server
