// RsaKeySet: primes from the settings, key generation and the session-key decryption, checked
// with OpenSSL's BN as an independent implementation.
#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/RsaKeySet.h"

namespace {

using net::BigNumber;
using net::RsaKeySet;

// Lets unique_ptr free OpenSSL numbers through BN_free, so a test that leaves early on a failed
// ASSERT still releases them.
struct BnDeleter {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;
struct CtxDeleter {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

// Reads the bytes big-endian, first byte most significant. The null last argument makes OpenSSL
// allocate the number, which Bn then owns.
Bn FromBytes(const std::vector<uint8_t>& b) { return Bn(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr)); }
// Gives the shortest big-endian form: leading zero bytes are dropped, and the number zero gives an
// empty vector. Comparing a key part with this therefore also checks that the part carries no
// padding.
std::vector<uint8_t> ToBytes(const BIGNUM* b) {
  std::vector<uint8_t> out(static_cast<size_t>(BN_num_bytes(b)));
  BN_bn2bin(b, out.data());
  return out;
}
Bn FromHexText(const std::string& s) {
  // BN_hex2bn allocates a number only when the pointer it is given starts out null.
  BIGNUM* b = nullptr;
  BN_hex2bn(&b, s.c_str());
  return Bn(b);
}

nlohmann::json DemoSettings() {
  std::ifstream in(std::string(REELHOST_SOURCE_DIR) + "/demo/settings.json");
  return nlohmann::json::parse(in);
}

// Replaces randomness with a repeating byte sequence. The position carries over from one Fill to
// the next, so a longer request or a second call goes on in the cycle instead of starting again.
class FixedSource : public net::RandomSource {
 public:
  explicit FixedSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  void Fill(std::span<uint8_t> out) override {
    // The modulo needs at least one byte in bytes_.
    for (auto& b : out) b = bytes_[pos_++ % bytes_.size()];
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

class RsaKeySetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto settings = DemoSettings();
    pHex = settings.at("rsaPrimeP").get<std::string>();
    qHex = settings.at("rsaPrimeQ").get<std::string>();
    // The fixture stops at the primes. Tests that need an exponent call GenerateKeys themselves,
    // and one test relies on that call not having been made.
    keys = RsaKeySet::FromHex(pHex, qHex);
  }
  std::string pHex, qHex;
  RsaKeySet keys;
  std::unique_ptr<BN_CTX, CtxDeleter> ctx{BN_CTX_new()};
};

TEST_F(RsaKeySetTest, DemoSettingsHoldTwo512BitPrimes) {
  for (const auto& hex : {pHex, qHex}) {
    ASSERT_EQ(hex.size(), 128u);
    Bn p = FromHexText(hex);
    // 128 hex digits can hold 512 bits, but only a first digit of 8 or more makes the number
    // really 512 bits long.
    EXPECT_EQ(BN_num_bits(p.get()), 512);
    // BN_check_prime returns 0 for a composite and -1 for an error, so the result is compared with
    // 1 rather than taken as a boolean.
    EXPECT_EQ(BN_check_prime(p.get(), ctx.get(), nullptr), 1);
  }
}

TEST_F(RsaKeySetTest, GeneratedKeysAgreeWithOpenSsl) {
  keys.GenerateKeys();
  const auto parts = keys.GetKeyParts();
  Bn p = FromHexText(pHex), q = FromHexText(qHex), n(BN_new()), phi(BN_new()), pm1(BN_dup(p.get())),
     qm1(BN_dup(q.get())), g(BN_new()), ed(BN_new());
  BN_mul(n.get(), p.get(), q.get(), ctx.get());
  BN_sub_word(pm1.get(), 1);
  BN_sub_word(qm1.get(), 1);
  // phi = (p - 1)(q - 1), worked out apart from the class under test so that e and d are checked
  // against an independent value.
  BN_mul(phi.get(), pm1.get(), qm1.get(), ctx.get());
  EXPECT_EQ(parts.Modulus, ToBytes(n.get()));
  // Two 512-bit primes multiply to 1023 or 1024 bits, and either length takes 128 bytes.
  EXPECT_EQ(parts.Modulus.size(), 128u);
  ASSERT_EQ(parts.Exponent.size(), 4u);
  // The array is big-endian, so this says that bit 31 is set and the exponent fills all four
  // bytes.
  EXPECT_GE(parts.Exponent[0], 0x80);
  Bn e = FromBytes(parts.Exponent), d = FromBytes(parts.D);
  BN_gcd(g.get(), e.get(), phi.get(), ctx.get());
  EXPECT_TRUE(BN_is_one(g.get()));
  // e * d = 1 modulo phi is what makes d undo e. An inverse modulo lcm(p - 1, q - 1) would decrypt
  // as well but would in general fail here, so this ties d to phi.
  BN_mod_mul(ed.get(), e.get(), d.get(), phi.get(), ctx.get());
  EXPECT_TRUE(BN_is_one(ed.get()));
  EXPECT_LT(BN_cmp(d.get(), phi.get()), 0);
  // Every call makes new arrays with the same numbers.
  auto again = keys.GetKeyParts();
  again.Modulus[0] ^= 0xFF;
  EXPECT_EQ(keys.GetKeyParts().Modulus, parts.Modulus);
}

TEST_F(RsaKeySetTest, ExponentComesFromTheInjectedSource) {
  // The source's bytes are read little-endian: 0x80000003, coprime to the demo primes' phi.
  keys.SetRandomSource(std::make_shared<FixedSource>(std::vector<uint8_t>{0x03, 0x00, 0x00, 0x80}));
  keys.GenerateKeys();
  // 0x03 + 0x80 * 2^24 = 0x80000003: the drawn value becomes the exponent without being altered.
  EXPECT_EQ(keys.PublicExponent(), BigNumber(0x80000003u));
}

TEST_F(RsaKeySetTest, DecryptTurnsTheServerReplyIntoTheSessionKey) {
  keys.GenerateKeys();
  const auto parts = keys.GetKeyParts();
  Bn n = FromBytes(parts.Modulus), e = FromBytes(parts.Exponent);
  // Raw RSA, key^e mod n with no padding scheme. Leading zeros of the key vanish when it becomes a
  // number, so the receiver cannot get them back.
  auto serverSide = [&](const std::vector<uint8_t>& key) {
    Bn k = FromBytes(key), c(BN_new());
    BN_mod_exp(c.get(), k.get(), e.get(), n.get(), ctx.get());
    return ToBytes(c.get());
  };
  std::vector<uint8_t> session(16);
  // The first byte is 0xA0 and not zero, so all 16 bytes survive the way through a number.
  for (size_t i = 0; i < 16; ++i) session[i] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_EQ(keys.Decrypt(serverSide(session)), session);

  std::vector<uint8_t> lowTop = session;
  lowTop[0] = 0;  // below 2^120: 15 bytes, never padded
  EXPECT_EQ(keys.Decrypt(serverSide(lowTop)).size(), 15u);
  std::vector<uint8_t> longer(17, 0x11);
  // Decrypt hands back whatever length the number has and does not itself insist on 16 bytes.
  EXPECT_EQ(keys.Decrypt(serverSide(longer)).size(), 17u);

  // No bytes read as zero, and zero decrypts to zero, which comes back as one zero byte and not as
  // an empty array.
  EXPECT_EQ(keys.Decrypt(std::vector<uint8_t>{}), std::vector<uint8_t>{0});
  try {
    (void)keys.Decrypt(std::vector<uint8_t>(281, 1));
    FAIL() << "no error";
  } catch (const net::BigNumberArithmeticError& e) {
    // The fault code tells an input too long for the number type from other arithmetic errors.
    EXPECT_EQ(e.fault(), net::BigNumberFault::ByteOverflow);
  }
}

TEST_F(RsaKeySetTest, OperationsThatThisSystemDoesNotCall) {
  keys.GenerateKeys();
  const std::vector<uint8_t> m = {1, 2, 3, 4, 5};
  // The message starts with a nonzero byte; a leading zero would be lost and the round trip would
  // come back shorter.
  EXPECT_EQ(keys.Decrypt(keys.Encrypt(m)), m);
  EXPECT_EQ(keys.DecryptHex(keys.EncryptHex("ABCDEF")), "ABCDEF");
  EXPECT_EQ(RsaKeySet::BytesToHex(std::vector<uint8_t>{0x0A, 0xFF, 0x00}), "0AFF00");
  EXPECT_EQ(RsaKeySet::BytesToHex({}), "");
  ::testing::internal::CaptureStdout();
  keys.SelfTest(m);
  // Silence on standard output is the passing result of SelfTest.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(RsaKeySetTest, BadSettingsAreClearErrors) {
  // 2^512 - 1 has the right length and its top bit set but is divisible by 3, so only the
  // primality check can refuse it.
  const std::string composite(128, 'F');
  EXPECT_THROW(RsaKeySet::FromHex(pHex.substr(1), qHex), net::RsaKeyError);
  EXPECT_THROW(RsaKeySet::FromHex(pHex, qHex + "0"), net::RsaKeyError);
  // Swapping the first digit keeps the length at 128, so the refusal is about the digit and not
  // the size.
  EXPECT_THROW(RsaKeySet::FromHex("G" + pHex.substr(1), qHex), net::RsaKeyError);
  EXPECT_THROW(RsaKeySet::FromHex(composite, qHex), net::RsaKeyError);
  // Each value is a good prime alone; the pair is refused because p and q must differ.
  EXPECT_THROW(RsaKeySet::FromHex(pHex, pHex), net::RsaKeyError);
  try {
    RsaKeySet::FromHex(pHex, "");
    FAIL();
  } catch (const net::RsaKeyError& e) {
    EXPECT_NE(std::string(e.what()).find("rsaPrimeQ"), std::string::npos);
  }
  // Lower-case digits are as good as upper-case ones.
  std::string lower = pHex;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NO_THROW(RsaKeySet::FromHex(lower, qHex));

  RsaKeySet empty;
  EXPECT_FALSE(empty.HasPrimes());
  EXPECT_THROW(empty.GenerateKeys(), net::RsaKeyError);
  EXPECT_THROW((void)empty.GetKeyParts(), net::RsaKeyStateError);
  // This key set has its primes but no generated exponent yet, which is a state error and not a
  // bad-prime error.
  EXPECT_THROW((void)keys.Decrypt(std::vector<uint8_t>{1}), net::RsaKeyStateError);
}


// Primes that are primes but not of full size: a 128-digit text may hide a small prime behind
// leading zeros, which would make a short modulus. Each is one error naming its setting.
TEST_F(RsaKeySetTest, PrimesMustBeOfFullSize) {
  // For "D" this gives 127 zeros and a D: the right number of digits for the prime 13.
  auto padded = [](const std::string& hex) { return std::string(128 - hex.size(), '0') + hex; };
  Bn prime511(BN_new());
  // One bit short is the nearest miss. A 511-bit number still fills 128 hex digits, so padded()
  // adds nothing to it and the length check cannot catch it.
  ASSERT_EQ(BN_generate_prime_ex(prime511.get(), 511, 0, nullptr, nullptr, nullptr), 1);
  char* text = BN_bn2hex(prime511.get());
  const std::string hex511 = text;
  // BN_bn2hex allocates the text, which is why it is copied into a string before being freed here.
  OPENSSL_free(text);
  struct Case {
    std::string p, q, setting;
  };
  // Each small prime is tried in both places beside a good partner, so the message has to blame
  // the right setting.
  const std::vector<Case> cases = {
      {padded("D"), qHex, "rsaPrimeP"},
      {pHex, padded("D"), "rsaPrimeQ"},
      {padded(hex511), qHex, "rsaPrimeP"},
      {pHex, padded(hex511), "rsaPrimeQ"},
  };
  for (const auto& c : cases) {
    try {
      RsaKeySet::FromHex(c.p, c.q);
      ADD_FAILURE() << "accepted " << c.p << " / " << c.q;
    } catch (const net::RsaKeyError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.setting), std::string::npos) << what;
      EXPECT_NE(what.find("512"), std::string::npos) << what;
    }
  }
  std::vector<uint8_t> small(RsaKeySet::PrimeBytes, 0);
  // The same 13 as a big-endian array, given straight to the constructor: the size rule holds
  // there too and not only for hex text.
  small.back() = 13;
  EXPECT_THROW(RsaKeySet(small, ToBytes(FromHexText(qHex).get())), net::RsaKeyError);
}

}  // namespace
