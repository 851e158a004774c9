#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/crypto.h"
#include "setup/platform.h"
#include "setup/test_support.h"

namespace pv::platform {
namespace {

using pv::testing::ScopedEnv;
using pv::testing::TempDir;

// Each test seals under a key file of its own in a fresh folder.
class SealTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string keyFile = dir / "keys/seal.key";
  ScopedEnv keyEnv{"ZR_SEAL_KEY_FILE", keyFile};

  std::string sealed(const std::string& secret) {
    auto s = seal(secret);
    EXPECT_TRUE(s.ok()) << s.error().message;
    return s.ok() ? s.value() : "";
  }
  // The sealed bytes, changed by f, sealed text again.
  std::string alter(const std::string& text, void (*f)(std::string&)) {
    auto box = crypto::base64Decode(text.substr(4));
    EXPECT_TRUE(box.ok());
    f(box.value());
    return "dp1:" + crypto::base64Encode(box.value());
  }
  void expectLocked(const std::string& text) {
    auto got = unseal(text);
    ASSERT_FALSE(got.ok()) << "opened as: " << got.value();
    EXPECT_TRUE(got.error().message.starts_with("could not unlock: ")) << got.error().message;
  }
};

TEST_F(SealTest, RoundTrips) {
  const std::string secrets[] = {"", "smtp-p@ss w0rd", "\u0928\u092e\u0938\u094d\u0924\u0947",
                                 std::string("bin\0ary\xff", 8), std::string(5000, 'k')};
  for (const auto& s : secrets) {
    std::string text = sealed(s);
    EXPECT_TRUE(text.starts_with("dp1:"));
    if (!s.empty()) {
      EXPECT_EQ(text.find(s), std::string::npos) << "the secret shows in the sealed text";
    }
    auto back = unseal(text);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back.value(), s);
  }
  // A fresh nonce each time: the same secret never seals to the same text.
  EXPECT_NE(sealed("same"), sealed("same"));
}

TEST_F(SealTest, KeyFileIsPrivateAndKept) {
  std::string first = sealed("token");
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(::stat((dir / "keys").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Later seals reuse the key, so the first secret still opens.
  std::string key = pv::testing::readText(keyFile);
  sealed("another");
  EXPECT_EQ(pv::testing::readText(keyFile), key);
  auto back = unseal(first);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(back.value(), "token");
}

TEST_F(SealTest, ChangedOrCutTextDoesNotOpen) {
  std::string text = sealed("razorpay-key-secret");
  expectLocked(alter(text, [](std::string& b) { b[b.size() / 2] ^= 0x01; }));  // the ciphertext
  expectLocked(alter(text, [](std::string& b) { b[0] ^= 0x80; }));             // the nonce
  expectLocked(alter(text, [](std::string& b) { b.back() ^= 0x01; }));         // the tag
  expectLocked(alter(text, [](std::string& b) { b.resize(b.size() - 1); }));
  expectLocked(alter(text, [](std::string& b) { b.resize(27); }));  // shorter than nonce and tag
  expectLocked(alter(text, [](std::string& b) { b.clear(); }));
  expectLocked("dp1:");
  // Cut anywhere in the base64 (the padding aside, which may be left off):
  // either the base64 error or a refusal, never the secret.
  const size_t end = text.find_last_not_of('=') + 1;
  for (size_t cut = 4; cut < end; ++cut) {
    auto got = unseal(text.substr(0, cut));
    EXPECT_FALSE(got.ok()) << "cut at " << cut;
  }
}

TEST_F(SealTest, OtherKeyDoesNotOpen) {
  std::string text = sealed("view key");
  {
    ScopedEnv other("ZR_SEAL_KEY_FILE", dir / "other/seal.key");
    std::string mine = sealed("other secret");  // makes the other key
    expectLocked(text);
    ScopedEnv back("ZR_SEAL_KEY_FILE", keyFile);
    expectLocked(mine);
  }
  // Without any key (another user's account), nothing opens, and no key is
  // made by trying.
  ScopedEnv none("ZR_SEAL_KEY_FILE", dir / "nobody/seal.key");
  expectLocked(text);
  EXPECT_FALSE(std::filesystem::exists(dir / "nobody/seal.key"));
}

TEST_F(SealTest, NotSealedTexts) {
  for (const char* t : {"", "hunter2", "DP1:abcd", "dp2:abcd"}) {
    auto got = unseal(t);
    ASSERT_FALSE(got.ok()) << t;
    EXPECT_EQ(got.error().message, "unknown") << t;
  }
  auto badBase64 = unseal("dp1:***not base64***");
  ASSERT_FALSE(badBase64.ok());
  EXPECT_EQ(badBase64.error().message, crypto::base64Decode("***not base64***").error().message);
}

TEST_F(SealTest, DamagedKeyIsReportedAndKept) {
  std::string text = sealed("secret");
  pv::testing::writeText(keyFile, "short", 0600);
  auto s = seal("new");
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().message.starts_with("could not lock the password: ")) << s.error().message;
  expectLocked(text);
  // Replacing it would lose every secret sealed under the old key for good.
  EXPECT_EQ(pv::testing::readText(keyFile), "short");
}

TEST_F(SealTest, UnwritableKeyPlaceFailsToLock) {
  pv::testing::writeText(dir / "file", "x");
  ScopedEnv env("ZR_SEAL_KEY_FILE", dir / "file/seal.key");  // a folder that is a file
  auto s = seal("x");
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().message.starts_with("could not lock the password: ")) << s.error().message;
}

}  // namespace
}  // namespace pv::platform
