/*
 * Unit tests for reset codes. A code signed by one SigningKey must verify only with that key's
 * public PEM. A signed payload still needs all four claims, with a numeric exp. claimsFit is
 * checked at the exact expiry and at the seven-day limit.
 */
#include "server/reset_code.h"

#include <gtest/gtest.h>

#include "server/testing/signing_key.h"

namespace pv::server {
namespace {

using pv::testing::base64Url;
using pv::testing::resetCode;
using pv::testing::SigningKey;

// Fixed claims whose exp lies in the past; verifyResetCode does not look at time, only claimsFit
// does.
const std::string kPayload = R"({"inst":"0123456789abcdef0123456789abcdef","user":"u1","exp":1700000000000,"n":"nonce-1"})";

TEST(ResetCode, AcceptsOnlyWhatTheKeySigned) {
  SigningKey vendor, other;
  std::string code = resetCode(vendor, kPayload);
  auto ok = verifyResetCode(code, vendor.publicPem());
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->inst, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(ok->user, "u1");
  EXPECT_EQ(ok->exp, 1700000000000.0);
  EXPECT_EQ(ok->nonce, "nonce-1");

  // The vendor's signature over kPayload, reused below on other payloads to show it is bound to
  // the exact bytes.
  std::string sig = code.substr(code.find('.') + 1);
  std::string tampered = R"({"inst":"0123456789abcdef0123456789abcdef","user":"u2","exp":1700000000000,"n":"nonce-1"})";
  const std::string refused[] = {
      resetCode(other, kPayload),                  // signed by someone else
      base64Url(tampered) + "." + sig,             // payload changed after signing
      code.substr(0, code.find('.')),              // no signature
      code + ".x",                                 // three parts
      "." + sig,                                   // no payload
      "not base64!." + sig,                        //
      base64Url(kPayload) + "." + base64Url("xx"), // a signature that is no signature
      "",
  };
  for (auto& c : refused) EXPECT_FALSE(verifyResetCode(c, vendor.publicPem())) << c;
  // The right code with a public key that is not PEM text must fail too.
  EXPECT_FALSE(verifyResetCode(code, "not a key"));
}

TEST(ResetCode, SignedButIncompletePayloadsAreRefused) {
  SigningKey vendor;
  // Each payload is properly signed, so only the claim reading can refuse it; the last one is a
  // JSON array, not an object.
  const std::string payloads[] = {
      R"({"inst":"i","user":"u1","exp":1700000000000})",              // no nonce
      R"({"inst":"i","user":"u1","n":"x"})",                          // no expiry
      R"({"inst":"i","user":"u1","exp":"1700000000000","n":"x"})",    // expiry as text
      R"(["inst","user"])",                                           //
  };
  for (auto& p : payloads) EXPECT_FALSE(verifyResetCode(resetCode(vendor, p), vendor.publicPem())) << p;
}

TEST(ResetCode, ClaimsMustNameThisInstallationAndUserAndBeFresh) {
  // A fixed millisecond time keeps the boundary arithmetic exact in double.
  const int64_t now = 1'700'000'000'000;
  ResetClaims c{"inst-a", "u1", double(now + 3'600'000), "n1"};
  EXPECT_TRUE(claimsFit(c, "inst-a", "u1", now));
  EXPECT_FALSE(claimsFit(c, "inst-b", "u1", now));
  EXPECT_FALSE(claimsFit(c, "inst-a", "u2", now));
  c.exp = double(now);
  EXPECT_FALSE(claimsFit(c, "inst-a", "u1", now)) << "expires at this very moment";
  // kMaxCodeLifeMs is 604,800,000 ms; an exp exactly that far ahead is still allowed because
  // claimsFit uses <=.
  c.exp = double(now + kMaxCodeLifeMs);
  EXPECT_TRUE(claimsFit(c, "inst-a", "u1", now));
  c.exp = double(now + kMaxCodeLifeMs + 1);
  EXPECT_FALSE(claimsFit(c, "inst-a", "u1", now)) << "no code lives longer than 7 days";
}

}  // namespace
}  // namespace pv::server
