// Resetting a forgotten owner PIN with a code signed by vendor support.

#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "server/testing/shop.h"
#include "server/testing/signing_key.h"

namespace pv::testing {
namespace {

// Wall-clock milliseconds since 1970, the unit of a code's exp claim.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class PinReset : public ::testing::Test {
 protected:
  // Each test writes the vendor's public key to a temp file and starts the shop with
  // ZR_SUPPORT_KEY naming that file. It then reads the installation id from GET, so every code
  // below can name this installation.
  void SetUp() override {
    keyFile = keyDir / "support.pem";
    std::ofstream(keyFile) << vendor.publicPem();
    ASSERT_TRUE(shop.open({"ZR_SUPPORT_KEY=" + keyFile})) << shop.error;
    auto r = shop.prog.call("GET", "/api/pin-reset");
    ASSERT_EQ(r.status, 200) << r.body;
    inst = textOf(bodyJSON(r), "installation");
    ASSERT_EQ(inst.size(), 32u);
  }

  // Builds the claims JSON by hand with the keys verifyResetCode reads (inst, user, exp, n). exp
  // is written as a bare number because an exp given as text is refused.
  std::string payload(const std::string& instId, const std::string& user, int64_t exp, const std::string& nonce) {
    return R"({"inst":")" + instId + R"(","user":")" + user + R"(","exp":)" + std::to_string(exp) + R"(,"n":")" +
           nonce + "\"}";
  }
  // The default lifetime is one hour, 3,600,000 ms, well under the seven-day cap; a negative ttl
  // makes a code that has already expired.
  std::string code(const std::string& nonce, int64_t ttlMs = 3'600'000) {
    return resetCode(vendor, payload(inst, shop.ownerId, nowMs() + ttlMs, nonce));
  }
  // Posts an admin-mode reset; an empty user means the shop's owner.
  http::ClientResponse reset(const std::string& code, const std::string& pin = "4321", const std::string& user = "") {
    return shop.prog.post("/api/pin-reset", R"({"mode":"admin","userId":")" + (user.empty() ? shop.ownerId : user) +
                                                R"(","pin":")" + pin + R"(","code":")" + code + "\"}");
  }

  TempDir keyDir;
  std::string keyFile;
  SigningKey vendor;
  Shop shop;
  std::string inst;
};

void expectError(const http::ClientResponse& r, int status, const std::string& code, const std::string& message) {
  EXPECT_EQ(r.status, status) << r.body;
  EXPECT_EQ(textOf(bodyJSON(r), "error"), code) << r.body;
  EXPECT_EQ(textOf(bodyJSON(r), "message"), message) << r.body;
}

// The id is made once per data folder, so a second GET returns the same one, and the file holding
// it must be readable by its owner only.
TEST_F(PinReset, InstallationIdIsKeptPrivatelyAndStaysTheSame) {
  EXPECT_EQ(textOf(bodyJSON(shop.prog.call("GET", "/api/pin-reset")), "installation"), inst);
  struct stat st {};
  ASSERT_EQ(::stat((shop.dataDir + "/installation.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST_F(PinReset, AValidCodeResetsThePinOnce) {
  std::string c = code("n-1");
  auto r = reset(c);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(json::write(bodyJSON(r)), R"({"name":"Asha"})");
  EXPECT_FALSE(shop.login(shop.ownerId, "4321").empty());
  EXPECT_TRUE(shop.login(shop.ownerId, "1111").empty());
  // Nonce n-1 is now in the used list, so the same code is refused as invalid even with another
  // PIN.
  expectError(reset(c, "5678"), 403, "code", "That code is not valid");
  EXPECT_FALSE(shop.login(shop.ownerId, "4321").empty()) << "the reused code changed nothing";
  // The used code stays used after a restart.
  shop.prog.signal(SIGTERM);
  ASSERT_EQ(shop.prog.wait(), 0);
  // The used list lives in the data folder as pin-reset-used.json, so a server restarted on the
  // same folder still finds n-1 there.
  ASSERT_TRUE(shop.prog.startServer(shop.dataDir, shop.prog.port(), {"ZR_SUPPORT_KEY=" + keyFile}));
  expectError(reset(c, "5678"), 403, "code", "That code is not valid");
}

TEST_F(PinReset, CodesThatDoNotFitAreRefusedThenTheLimiterStops) {
  SigningKey stranger;
  std::string good = code("n-ok");
  std::string tamperedPayload = payload(inst, shop.ownerId, nowMs() + 3'600'000, "n-t");
  // The payload names the owner but the signature covers one naming "other", so the signature
  // check fails.
  std::string tampered = base64Url(tamperedPayload) + "." + base64Url(vendor.sign(payload(inst, "other", nowMs() + 3'600'000, "n-t")));
  // verifyResetCode refuses the tampered and stranger codes on their signatures. claimsFit refuses
  // the expired code, the one for another installation and the one expiring eight days
  // (691,200,000 ms) ahead.
  const std::string bad[] = {
      code("n-expired", -1000),                                                     // expired
      resetCode(vendor, payload(std::string(32, '0'), shop.ownerId, nowMs() + 3'600'000, "n-w")),  // other installation
      tampered,                                                                     // payload changed after signing
      resetCode(stranger, payload(inst, shop.ownerId, nowMs() + 3'600'000, "n-s")),  // not the vendor's key
      code("n-far", 8LL * 24 * 3'600'000),                                          // expires too far ahead
  };
  for (auto& c : bad) expectError(reset(c), 403, "code", "That code is not valid");
  // Five wrong codes: even a good one waits now.
  expectError(reset(good), 429, "wait", "Too many wrong codes. Wait 10 minutes.");
  // The limiter answered before the good code was checked, so the PIN is unchanged.
  EXPECT_TRUE(shop.login(shop.ownerId, "4321").empty());
}

TEST_F(PinReset, RequestsThatNeverReachTheCode) {
  // A real user who is not an owner, so the owner check can be tried on it.
  ASSERT_FALSE(shop.addUser("c1", "Ravi", "cashier", "2222").empty());
  std::string c = code("n-x");
  expectError(reset(c, "12a4"), 400, "bad", "PIN must be 4 to 8 digits");
  expectError(reset(c, "123"), 400, "bad", "PIN must be 4 to 8 digits");
  expectError(reset(c, "123456789"), 400, "bad", "PIN must be 4 to 8 digits");
  // c1 is found but is not an owner, so it gets the same 404 as an unknown id.
  expectError(reset(c, "4321", "c1"), 404, "missing", "User not found");
  expectError(reset(c, "4321", "ghost"), 404, "missing", "User not found");
  expectError(shop.prog.post("/api/pin-reset", "{not json"), 400, "bad", "bad request");
  auto r = shop.prog.post("/api/pin-reset", R"({"mode":"recovery","userId":")" + shop.ownerId + R"(","pin":"4321"})");
  EXPECT_EQ(r.status, 400);
  // Comparing the whole body fixes the key order and the trailing newline.
  EXPECT_EQ(r.body, "{\"error\":\"off\",\"message\":\"Online backup is off\"}\n");
  // A foreign Origin header is refused before the body is read.
  r = shop.prog.call("POST", "/api/pin-reset", R"({"mode":"admin","userId":")" + shop.ownerId + R"(","pin":"4321","code":")" + c + "\"}",
                     "", {{"Origin", "http://evil.example"}});
  expectError(r, 403, "local", "not allowed");
  // None of these spent the code.
  EXPECT_EQ(reset(c).status, 200);
}

// With no ZR_SUPPORT_KEY set, even a correctly built code for this installation and owner is
// refused before any signature check.
TEST(PinResetWithoutKey, EveryAdminCodeIsRefused) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  SigningKey vendor;
  std::string inst = textOf(bodyJSON(shop.prog.call("GET", "/api/pin-reset")), "installation");
  std::string c = resetCode(vendor, R"({"inst":")" + inst + R"(","user":")" + shop.ownerId + R"(","exp":)" +
                                        std::to_string(nowMs() + 3'600'000) + R"(,"n":"n1"})");
  auto r = shop.prog.post("/api/pin-reset",
                          R"({"mode":"admin","userId":")" + shop.ownerId + R"(","pin":"4321","code":")" + c + "\"}");
  expectError(r, 403, "code", "Support codes are not set up on this computer");
  EXPECT_TRUE(shop.login(shop.ownerId, "4321").empty());
}

}  // namespace
}  // namespace pv::testing
