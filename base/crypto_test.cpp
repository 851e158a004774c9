/*
 * Checks the crypto wrappers against known SHA-256, HMAC and base64 vectors. Hex and base64
 * round-trips run over all 256 byte values, and each decoder is fed a set of malformed inputs. The
 * P256 fixture generates fresh keys with OpenSSL and signs in both the DER and the raw r||s form,
 * so verifyP256 is tested with real good and bad signatures.
 */
#include "base/crypto.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pv::crypto {
namespace {

// Records a decode failure but returns an empty string, so the calling test keeps running.
std::string unhex(std::string_view h) {
  auto r = fromHex(h);
  EXPECT_TRUE(r.ok()) << h;
  return r.ok() ? r.value() : std::string{};
}

TEST(Sha256, KnownVectors) {
  struct Case {
    std::string input;
    std::string hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Only the first 20 characters go into the failure message, keeping the million-'a' case
    // readable.
    EXPECT_EQ(sha256Hex(c.input), c.hex) << c.input.substr(0, 20);
    EXPECT_EQ(sha256(c.input), unhex(c.hex));
  }
}

TEST(HmacSha256, Rfc4231Vectors) {
  struct Case {
    std::string key, data, hex;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      // A key longer than the block size is hashed first.
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHex(hmacSha256(c.key, c.data)), c.hex) << c.data;
  // An empty key is legal and must not be confused with no key at all.
  EXPECT_EQ(toHex(hmacSha256("", "")), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(RandomBytes, GivesFreshBytesOfTheAskedLength) {
  EXPECT_EQ(randomBytes(0), "");
  auto a = randomBytes(32), b = randomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Two independent 32-byte draws coincide with negligible probability, so equality means the
  // source is not fresh.
  EXPECT_NE(a, b);
  EXPECT_EQ(randomBytes(1000).size(), 1000u);
}

// Every byte value from 0 to 255 once, in order.
std::string allBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(char(i));
  return s;
}

TEST(Hex, RoundTripsAndRefusesBadText) {
  std::string all = allBytes();
  std::string hex = toHex(all);
  EXPECT_EQ(hex.substr(0, 8), "00010203");
  EXPECT_EQ(hex.substr(hex.size() - 4), "feff");
  EXPECT_EQ(unhex(hex), all);
  // Upper-case digits decode, although toHex only writes lower case.
  EXPECT_EQ(unhex("DEADbeef"), "\xde\xad\xbe\xef");
  EXPECT_EQ(unhex(""), "");
  // "abc", " 0a" and "12\n" fail on odd length; "0g", "zz" and "0x12" fail on a non-hex digit.
  for (std::string_view bad : {"abc", "0g", "zz", " 0a", "0x12", "12\n"})
    EXPECT_FALSE(fromHex(bad).ok()) << bad;
}

TEST(Base64, Rfc4648VectorsWithAndWithoutPadding) {
  struct Case {
    std::string plain, padded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(c.plain), c.padded);
    auto d = base64Decode(c.padded);
    ASSERT_TRUE(d.ok()) << c.padded;
    EXPECT_EQ(d.value(), c.plain);
    // With no '=', find returns npos and substr keeps the whole text.
    std::string bare = c.padded.substr(0, c.padded.find('='));
    auto d2 = base64Decode(bare);
    ASSERT_TRUE(d2.ok()) << bare;
    EXPECT_EQ(d2.value(), c.plain);
  }
  std::string all = allBytes();
  auto back = base64Decode(base64Encode(all));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), all);
}

TEST(Base64, UrlAlphabetIsKeptApart) {
  // 0xfb 0xff 0xbf encodes as "+/+/" in the standard alphabet, "-_-_" in the URL one.
  std::string bytes = "\xfb\xff\xbf";
  EXPECT_EQ(base64Encode(bytes), "+/+/");
  auto url = base64UrlDecode("-_-_");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url.value(), bytes);
  // Each decoder accepts only its own characters 62 and 63.
  EXPECT_FALSE(base64UrlDecode("+/+/").ok());
  EXPECT_FALSE(base64Decode("-_-_").ok());
  // Padding is optional in the URL form too.
  auto padded = base64UrlDecode("Zm8=");
  ASSERT_TRUE(padded.ok());
  EXPECT_EQ(padded.value(), "fo");
}

TEST(Base64, RefusesBadText) {
  // "Zm9v!", "Zm 9v" and "Zm9v\n" are five characters long, so the length rule refuses them before
  // their odd character is reached.
  for (std::string_view bad : {"Zm9v!", "Z", "Zm9vY", "Zg=", "Zm8==", "Zg===", "Zg==Zg==", "=", "Zm 9v", "Zm9v\n"})
    EXPECT_FALSE(base64Decode(bad).ok()) << bad;
}

TEST(EqualConstantTime, ComparesWholeTexts) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {{"", "", true},          {"abc", "abc", true}, {"abc", "abd", false},
               {"abc", "abcd", false},  {"", "a", false},     {std::string_view("a\0b", 3), std::string_view("a\0c", 3), false}};
  for (const auto& c : cases) EXPECT_EQ(equalConstantTime(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// A P-256 key made for the test, with helpers to sign in both signature forms.
class P256 : public ::testing::Test {
 protected:
  struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  };
  using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

  // Returns null if key generation fails; the tests assert on that.
  static Key makeKey(const char* curve) { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve)); }

  // The PEM text is copied out before the memory BIO is freed, since data points into the BIO's
  // buffer.
  static std::string publicPem(EVP_PKEY* k) {
    BIO* bio = BIO_new(BIO_s_mem());
    EXPECT_EQ(PEM_write_bio_PUBKEY(bio, k), 1);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, size_t(n));
    BIO_free(bio);
    return pem;
  }

  // The first DigestSign call only reports the largest size; the second writes the signature, and
  // resize trims it to its real DER length.
  static std::string signDer(EVP_PKEY* k, std::string_view msg) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EXPECT_EQ(EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, k), 1);
    size_t n = 0;
    auto m = reinterpret_cast<const unsigned char*>(msg.data());
    EXPECT_EQ(EVP_DigestSign(ctx, nullptr, &n, m, msg.size()), 1);
    std::string sig(n, '\0');
    EXPECT_EQ(EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n, m, msg.size()), 1);
    sig.resize(n);
    EVP_MD_CTX_free(ctx);
    return sig;
  }

  // BN_bn2binpad left-pads with zeros to 32 bytes, so a short r or s still lands in its fixed
  // half.
  static std::string derToRaw(std::string_view der) {
    auto p = reinterpret_cast<const unsigned char*>(der.data());
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, long(der.size()));
    EXPECT_NE(sig, nullptr);
    std::string raw(64, '\0');
    auto out = reinterpret_cast<unsigned char*>(raw.data());
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), out, 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), out + 32, 32);
    ECDSA_SIG_free(sig);
    return raw;
  }

  // gtest builds a new fixture for each test, so every test gets its own pair of keys.
  Key key = makeKey("P-256");
  Key other = makeKey("P-256");
  std::string pem = publicPem(key.get());
  std::string msg = "reset:install-42:1767225600";
};

TEST_F(P256, AcceptsOnlyGoodSignaturesInEitherForm) {
  ASSERT_TRUE(key && other);
  std::string der = signDer(key.get(), msg);
  std::string raw = derToRaw(der);
  std::string flipped = raw;
  // Byte 40 lies in s (bytes 32 to 63 of the raw form).
  flipped[40] ^= 0x01;
  std::string otherDer = signDer(other.get(), msg);

  struct Case {
    const char* name;
    std::string message, signature;
    bool good;
  } cases[] = {
      {"DER", msg, der, true},
      {"raw r||s", msg, raw, true},
      {"tampered message", msg + "0", der, false},
      {"tampered message, raw", "reset:install-43:1767225600", raw, false},
      {"flipped signature bit", msg, flipped, false},
      {"signed by another key", msg, otherDer, false},
      {"another key, raw", msg, derToRaw(otherDer), false},
      {"truncated DER", msg, der.substr(0, der.size() - 1), false},
      {"empty signature", msg, "", false},
      {"garbage", msg, std::string(70, 'x'), false},
  };
  for (const auto& c : cases) {
    auto r = verifyP256(pem, c.message, c.signature);
    // A bad signature must give ok() with false, never an error.
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().message;
    EXPECT_EQ(r.value(), c.good) << c.name;
  }
}

TEST_F(P256, RefusesKeysThatAreNotP256PublicKeys) {
  std::string sig = signDer(key.get(), msg);
  Key p384 = makeKey("P-384");
  ASSERT_TRUE(p384);
  // The cases are text that is not PEM, an empty key, a P-384 key and a cut-off PEM; each must be
  // an error.
  for (const std::string& badPem : {std::string("not a key"), std::string(), publicPem(p384.get()),
                                    pem.substr(0, pem.size() / 2)}) {
    auto r = verifyP256(badPem, msg, sig);
    EXPECT_FALSE(r.ok()) << badPem;
  }
}

}  // namespace
}  // namespace pv::crypto
