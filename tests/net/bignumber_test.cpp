// BigNumber: the documented edge cases, then differential checks against GMP over random values
// of 0 to 70 words, negatives included.
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/BigNumber.h"
#include "net/MontgomeryPower.h"

namespace {

using net::BigNumber;
using net::BigNumberArgumentError;
using net::BigNumberArithmeticError;
using net::BigNumberFault;
using net::BigNumberIndexError;

// ---- GMP bridge ----

struct Mpz {
  mpz_t v;
  Mpz() { mpz_init(v); }
  explicit Mpz(long x) { mpz_init_set_si(v, x); }
  Mpz(const Mpz& o) { mpz_init_set(v, o.v); }
  Mpz& operator=(const Mpz& o) {
    mpz_set(v, o.v);
    return *this;
  }
  ~Mpz() { mpz_clear(v); }
  std::string Hex() const {
    char* s = mpz_get_str(nullptr, 16, v);
    std::string out(s);
    void (*freefunc)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &freefunc);
    freefunc(s, out.size() + 1);
    return out;
  }
};

// Two's complement words to a GMP integer, independently of BigNumber's own arithmetic.
Mpz ToMpz(const BigNumber& b) {
  Mpz z;
  const auto& w = b.Words();
  mpz_import(z.v, BigNumber::MaxWords, -1, sizeof(uint32_t), 0, 0, w.data());
  if (b.IsNegative()) {
    Mpz range;
    mpz_ui_pow_ui(range.v, 2, BigNumber::MaxBits);
    mpz_sub(z.v, z.v, range.v);
  }
  return z;
}

Mpz MinValue() {
  Mpz z;
  mpz_ui_pow_ui(z.v, 2, BigNumber::MaxBits - 1);
  mpz_neg(z.v, z.v);
  return z;
}
Mpz MaxValue() {
  Mpz z;
  mpz_ui_pow_ui(z.v, 2, BigNumber::MaxBits - 1);
  mpz_sub_ui(z.v, z.v, 1);
  return z;
}
bool InRange(const Mpz& z) { return mpz_cmp(z.v, MinValue().v) >= 0 && mpz_cmp(z.v, MaxValue().v) <= 0; }

// A GMP integer (in range) to BigNumber through its two's complement words.
BigNumber FromMpz(const Mpz& z) {
  Mpz u = z;
  if (mpz_sgn(z.v) < 0) {
    Mpz range;
    mpz_ui_pow_ui(range.v, 2, BigNumber::MaxBits);
    mpz_add(u.v, u.v, range.v);
  }
  std::vector<uint32_t> words(BigNumber::MaxWords, 0);
  size_t count = 0;
  mpz_export(words.data(), &count, -1, sizeof(uint32_t), 0, 0, u.v);
  std::vector<uint32_t> msFirst(words.rbegin(), words.rend());
  return BigNumber::FromWords(msFirst);
}

void ExpectSame(const BigNumber& got, const Mpz& want, const std::string& what) {
  ASSERT_EQ(mpz_cmp(ToMpz(got).v, want.v), 0) << what << ": got " << ToMpz(got).Hex() << " want " << want.Hex();
  // The stored length is the normalised one: 70 for negatives, else trimmed.
  int used = BigNumber::MaxWords;
  if (!got.IsNegative())
    while (used > 1 && got.Words()[used - 1] == 0) --used;
  ASSERT_EQ(got.UsedWords(), used) << what;
}

// Random values of 0..maxWords words, biased to the word values that break carries and
// trial quotients.
class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}
  uint32_t Word() {
    switch (rng_() % 8) {
      case 0: return 0;
      case 1: return 0xFFFFFFFFu;
      case 2: return 0x80000000u;
      case 3: return 1;
      case 4: return 0x7FFFFFFFu;
      default: return static_cast<uint32_t>(rng_());
    }
  }
  Mpz Magnitude(int words) {
    std::vector<uint32_t> w(static_cast<size_t>(words));
    for (auto& x : w) x = Word();
    if (words == BigNumber::MaxWords) w.back() &= 0x7FFFFFFFu;
    Mpz z;
    if (words > 0) mpz_import(z.v, w.size(), -1, sizeof(uint32_t), 0, 0, w.data());
    return z;
  }
  Mpz Value(int maxWords = BigNumber::MaxWords, bool allowNegative = true) {
    Mpz z = Magnitude(static_cast<int>(rng_() % static_cast<uint64_t>(maxWords + 1)));
    if (allowNegative && rng_() % 2 == 0) mpz_neg(z.v, z.v);
    return z;
  }
  int Int(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<uint64_t>(hi - lo + 1)); }

 private:
  std::mt19937_64 rng_;
};

template <class F>
BigNumberFault FaultOf(F f) {
  try {
    f();
  } catch (const BigNumberArithmeticError& e) {
    return e.fault();
  } catch (const BigNumberArgumentError& e) {
    return e.fault();
  } catch (const BigNumberIndexError& e) {
    return e.fault();
  }
  ADD_FAILURE() << "no error raised";
  return BigNumberFault::Overflow;
}

BigNumber Pow2(int n) { return BigNumber(1) << n; }
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> out;
  for (int x : b) out.push_back(static_cast<uint8_t>(x));
  return out;
}

// ---- construction and bytes ----

TEST(BigNumber, BytesConstructorAndGetBytes) {
  EXPECT_EQ(BigNumber(Bytes({0, 0, 0, 1, 2})), BigNumber(258));
  EXPECT_EQ(BigNumber(Bytes({0, 0, 0, 1, 2})).GetBytes(), Bytes({1, 2}));
  EXPECT_EQ(BigNumber(std::vector<uint8_t>{}), BigNumber());
  EXPECT_EQ(BigNumber().GetBytes(), Bytes({0}));
  EXPECT_EQ(BigNumber(Bytes({9, 1, 2, 3, 4, 5}), 3, 2), BigNumber(0x020304));

  std::vector<uint8_t> k16(16, 0x11);
  k16[0] = 0;
  EXPECT_EQ(BigNumber(k16).GetBytes().size(), 15u);  // never padded

  std::vector<uint8_t> b280(280, 0);
  b280[0] = 0x80;
  EXPECT_TRUE(BigNumber(b280).IsNegative());
  EXPECT_EQ(BigNumber(b280).GetBytes(), b280);
  b280[0] = 0x7F;
  EXPECT_FALSE(BigNumber(b280).IsNegative());

  EXPECT_EQ(FaultOf([] { BigNumber(std::vector<uint8_t>(281, 1)); }), BigNumberFault::ByteOverflow);
  EXPECT_EQ(FaultOf([] { BigNumber(Bytes({1, 2, 3}), 4, 0); }), BigNumberFault::ByteOverflow);
  EXPECT_EQ(FaultOf([] { BigNumber(Bytes({1, 2, 3}), 2, 2); }), BigNumberFault::ByteOverflow);
  EXPECT_EQ(FaultOf([] { BigNumber(Bytes({1, 2, 3}), -1, 4); }), BigNumberFault::ByteOverflow);
  EXPECT_EQ(FaultOf([] { BigNumber::FromWords(std::vector<uint32_t>(71, 1)); }), BigNumberFault::ByteOverflow);
  EXPECT_EQ(BigNumber::FromWords(std::vector<uint32_t>{0, 1, 2}), (BigNumber(1) << 32) + BigNumber(2));
  EXPECT_EQ(BigNumber::FromWords(std::vector<uint32_t>{0, 1, 2}).UsedWords(), 2);
}

TEST(BigNumber, IntegerConversions) {
  EXPECT_EQ(BigNumber(-1).UsedWords(), 70);
  EXPECT_EQ(BigNumber(-1).LongValue(), -1);
  EXPECT_EQ(BigNumber(INT64_MIN).LongValue(), INT64_MIN);
  EXPECT_EQ(BigNumber(UINT64_MAX).ToString(), "18446744073709551615");
  EXPECT_EQ(BigNumber(static_cast<int32_t>(-5)).IntValue(), -5);
  EXPECT_EQ(BigNumber(0u).UsedWords(), 1);
}

struct TextCase {
  const char* text;
  int radix;
  long value;
};

TEST(BigNumber, TextConstructor) {
  const TextCase cases[] = {
      {"1Z", 36, 71}, {"1z", 36, 71}, {"  -ff \t", 16, -255}, {"0", 10, 0}, {"", 10, 0}, {"101", 2, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(BigNumber(c.text, c.radix), BigNumber(c.value)) << c.text;
  EXPECT_EQ(FaultOf([] { BigNumber("-0"); }), BigNumberFault::NegativeUnderflow);
  EXPECT_EQ(FaultOf([] { BigNumber("12", 2); }), BigNumberFault::InvalidText);
  EXPECT_EQ(FaultOf([] { BigNumber("1.5"); }), BigNumberFault::InvalidText);
  EXPECT_EQ(FaultOf([] { BigNumber("5", 0); }), BigNumberFault::InvalidText);
  // -2^2239 reads back; its magnitude does not fit.
  const std::string min = Pow2(2239).ToString(16);
  EXPECT_EQ(min.substr(0, 2), "-8");
  EXPECT_EQ(BigNumber(min, 16), Pow2(2239));
  EXPECT_EQ(FaultOf([&] { BigNumber(min.substr(1), 16); }), BigNumberFault::MultiplicationOverflow);
}

TEST(BigNumber, TextOutput) {
  EXPECT_EQ(BigNumber(0).ToString(), "0");
  EXPECT_EQ(BigNumber(-255).ToString(16), "-FF");
  EXPECT_EQ(BigNumber(71).ToString(36), "1Z");
  EXPECT_EQ(BigNumber(0x100000001ull).ToHexString(), "100000001");
  EXPECT_EQ(BigNumber(0x1ABCDEF00000002ull).ToHexString(), "1ABCDEF00000002");
  // A hexadecimal text reads back through the text constructor.
  const BigNumber v = BigNumber::FromWords(std::vector<uint32_t>{0x1F, 0, 0xABC});
  EXPECT_EQ(BigNumber(v.ToHexString(), 16), v);
  EXPECT_EQ(FaultOf([] { (void)BigNumber(1).ToString(1); }), BigNumberFault::Radix);
  EXPECT_EQ(FaultOf([] { (void)BigNumber(1).ToString(37); }), BigNumberFault::Radix);
  EXPECT_THROW((void)BigNumber(1).ToString(37), std::invalid_argument);
}

// ---- arithmetic edge cases ----

TEST(BigNumber, DivisionSigns) {
  struct Case {
    long a, b, q, r;
  } cases[] = {{-7, 2, -3, -1}, {7, -2, -3, 1}, {5, 7, 0, 5}, {-5, 7, 0, -5}, {-7, -2, 3, -1}, {0, 3, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(BigNumber(c.a) / BigNumber(c.b), BigNumber(c.q)) << c.a << "/" << c.b;
    EXPECT_EQ(BigNumber(c.a) % BigNumber(c.b), BigNumber(c.r)) << c.a << "%" << c.b;
  }
}

TEST(BigNumber, DivisionByZeroIsAnError) {
  EXPECT_EQ(FaultOf([] { (void)(BigNumber(5) / BigNumber(0)); }), BigNumberFault::DivideByZero);
  EXPECT_EQ(FaultOf([] { (void)(BigNumber(5) % BigNumber(0)); }), BigNumberFault::DivideByZero);
  EXPECT_EQ(FaultOf([] { (void)BigNumber(5).ModPow(BigNumber(3), BigNumber(0)); }), BigNumberFault::DivideByZero);
  EXPECT_EQ(FaultOf([] { (void)BigNumber(5).ModInverse(BigNumber(0)); }), BigNumberFault::DivideByZero);
}

TEST(BigNumber, OverflowErrors) {
  const BigNumber top = -(Pow2(2239) + BigNumber(1));  // 2^2239 - 1
  EXPECT_FALSE(top.IsNegative());
  EXPECT_EQ(FaultOf([&] { (void)(top + BigNumber(1)); }), BigNumberFault::Overflow);
  EXPECT_EQ(FaultOf([&] { (void)(Pow2(2239) - BigNumber(1)); }), BigNumberFault::Overflow);
  EXPECT_EQ(FaultOf([&] { BigNumber t = top; ++t; }), BigNumberFault::IncrementOverflow);
  EXPECT_EQ(FaultOf([&] { BigNumber t = Pow2(2239); --t; }), BigNumberFault::DecrementUnderflow);
  EXPECT_EQ(FaultOf([&] { (void)(-Pow2(2239)); }), BigNumberFault::NegationOverflow);
  EXPECT_EQ(FaultOf([&] { (void)(Pow2(36 * 32 - 1) * Pow2(35 * 32)); }), BigNumberFault::MultiplicationOverflow);
  EXPECT_EQ(FaultOf([&] { (void)(Pow2(1119) * Pow2(1120)); }), BigNumberFault::MultiplicationOverflow);
  EXPECT_EQ(Pow2(1119) * -Pow2(1120), Pow2(2239));  // exactly -2^2239
  EXPECT_TRUE(Pow2(2239).IsNegative());
  EXPECT_EQ(Pow2(2239) * BigNumber(1), Pow2(2239));
  EXPECT_EQ(FaultOf([&] { (void)(Pow2(2239) * BigNumber(-1)); }), BigNumberFault::MultiplicationOverflow);
  // A failing operation leaves its operands alone.
  BigNumber t = top;
  EXPECT_THROW(++t, BigNumberArithmeticError);
  EXPECT_EQ(t, top);
}

TEST(BigNumber, Shifts) {
  EXPECT_EQ(BigNumber(-1) >> 1, BigNumber(-1));
  EXPECT_EQ(BigNumber(-8) >> 1, BigNumber(-4));
  EXPECT_EQ(BigNumber(-7) >> 1, BigNumber(-4));
  EXPECT_EQ(BigNumber(-7) >> 5000, BigNumber(-1));
  EXPECT_EQ(BigNumber(7) >> 5000, BigNumber(0));
  EXPECT_TRUE((BigNumber(1) << 2239).IsNegative());
  EXPECT_EQ(BigNumber(1) << 2240, BigNumber(0));
  EXPECT_EQ(BigNumber(3) << 0, BigNumber(3));
}

TEST(BigNumber, BitsAndSmallOperations) {
  BigNumber b;
  b.SetBit(100);
  EXPECT_EQ(b, Pow2(100));
  EXPECT_EQ(b.UsedWords(), 4);
  b.ClearBit(100);
  EXPECT_EQ(b.UsedWords(), 3);  // one step only
  EXPECT_EQ(FaultOf([&] { b.SetBit(2240); }), BigNumberFault::BitIndex);
  EXPECT_THROW(b.SetBit(2240), std::out_of_range);
  EXPECT_EQ(BigNumber(0).BitCount(), 1);
  EXPECT_EQ(BigNumber(255).BitCount(), 8);
  EXPECT_EQ(BigNumber(-3).Abs(), BigNumber(3));
  EXPECT_EQ(BigNumber(4).Max(BigNumber(-9)), BigNumber(4));
  EXPECT_EQ(BigNumber(4).Min(BigNumber(-9)), BigNumber(-9));
  EXPECT_EQ(~BigNumber(0), BigNumber(-1));
  EXPECT_EQ(BigNumber(0).Sqrt(), BigNumber(0));
  EXPECT_EQ(BigNumber(-16).Sqrt(), BigNumber(0));
  EXPECT_EQ(std::hash<BigNumber>{}(BigNumber(12)), std::hash<std::string>{}("12"));
  BigNumber i = 5;
  EXPECT_EQ(i++, BigNumber(5));
  EXPECT_EQ(i, BigNumber(6));
  EXPECT_EQ(--i, BigNumber(5));
}

// ---- modular arithmetic ----

TEST(BigNumber, ModPowCases) {
  EXPECT_EQ(BigNumber(12345).ModPow(BigNumber(0), BigNumber(1)), BigNumber(1));
  EXPECT_EQ(BigNumber(12345).ModPow(BigNumber(0), BigNumber(97)), BigNumber(1));
  EXPECT_EQ(BigNumber(-2).ModPow(BigNumber(3), BigNumber(5)), BigNumber(-3));
  EXPECT_EQ(BigNumber(-2).ModPow(BigNumber(2), BigNumber(5)), BigNumber(4));
  EXPECT_EQ(FaultOf([] { (void)BigNumber(2).ModPow(BigNumber(-1), BigNumber(5)); }),
            BigNumberFault::PositiveExponent);
  const BigNumber m35 = Pow2(34 * 32) + BigNumber(1);
  EXPECT_EQ(FaultOf([&] { (void)BigNumber(2).ModPow(BigNumber(3), m35); }), BigNumberFault::ModulusTooLong);
  EXPECT_THROW((void)BigNumber(2).ModPow(BigNumber(3), m35), std::out_of_range);
  const BigNumber m34 = Pow2(34 * 32 - 1) + BigNumber(1);
  EXPECT_EQ(BigNumber(2).ModPow(BigNumber(3), m34), BigNumber(8));
}

TEST(BigNumber, ModInverseCases) {
  EXPECT_EQ(BigNumber(3).ModInverse(BigNumber(7)), BigNumber(5));
  EXPECT_EQ(BigNumber(10).ModInverse(BigNumber(7)), BigNumber(5));
  EXPECT_EQ(FaultOf([] { (void)BigNumber(2).ModInverse(BigNumber(4)); }), BigNumberFault::NoInverse);
  // A number whose first Euclid step divides exactly still has its inverse.
  EXPECT_EQ(BigNumber(1).ModInverse(BigNumber(7)), BigNumber(1));
  EXPECT_EQ(BigNumber(8).ModInverse(BigNumber(7)), BigNumber(1));
  EXPECT_EQ(BigNumber(-3).ModInverse(BigNumber(7)), BigNumber(2));
}

class CountingSource : public net::RandomSource {
 public:
  explicit CountingSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  void Fill(std::span<uint8_t> out) override {
    for (auto& b : out) b = bytes_[pos_++ % bytes_.size()];
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

TEST(BigNumber, RandomBits) {
  net::PseudoRandomSource source(42);
  for (int i = 0; i < 50; ++i) {
    BigNumber b;
    b.RandomBits(32, source);
    EXPECT_EQ(b.UsedWords(), 1);
    EXPECT_GE(b, BigNumber(1u << 31));
    b.RandomBits(1, source);
    EXPECT_TRUE(b == BigNumber(0) || b == BigNumber(1));
    b.RandomBits(33, source);
    EXPECT_EQ(b.UsedWords(), 2);
    EXPECT_EQ(b.Words()[1], 1u);
    b.RandomBits(100, source);
    EXPECT_EQ(b.BitCount(), 100);
  }
  BigNumber b;
  b.RandomBits(2240, source);
  EXPECT_TRUE(b.IsNegative());
  EXPECT_EQ(FaultOf([&] { b.RandomBits(0, source); }), BigNumberFault::BitCount);
  EXPECT_EQ(FaultOf([&] { b.RandomBits(2241, source); }), BigNumberFault::BitCount);
  // Bytes are taken little-endian per word.
  CountingSource fixed({0x01, 0x02, 0x03, 0x04});
  b.RandomBits(32, fixed);
  EXPECT_EQ(b, BigNumber(0x84030201u));
}

TEST(BigNumber, RandomCoprime) {
  net::PseudoRandomSource source(7);
  const BigNumber phi = BigNumber(2 * 3 * 5 * 7 * 11 * 13);
  for (int i = 0; i < 20; ++i) {
    const BigNumber c = phi.RandomCoprime(32, source);
    EXPECT_EQ(c.Gcd(phi), BigNumber(1));
    EXPECT_EQ(c.BitCount(), 32);
  }
  // No 2-bit number (2 or 3) is coprime to 6, and nothing is to 0: an error, not a hang.
  EXPECT_EQ(FaultOf([&] { (void)BigNumber(6).RandomCoprime(2, source); }), BigNumberFault::NoCoprime);
  EXPECT_EQ(FaultOf([&] { (void)BigNumber(0).RandomCoprime(32, source); }), BigNumberFault::NoCoprime);
  EXPECT_EQ(FaultOf([&] { (void)phi.RandomCoprime(0, source); }), BigNumberFault::BitCount);
}

TEST(BigNumber, JacobiAndPrimes) {
  EXPECT_EQ(FaultOf([] { (void)BigNumber::Jacobi(BigNumber(3), BigNumber(8)); }), BigNumberFault::OddOnly);
  EXPECT_EQ(BigNumber::SmallPrimes().size(), 303u);
  EXPECT_EQ(BigNumber::SmallPrimes().back(), 1999u);
  net::PseudoRandomSource source(3);
  for (long v : {0L, 1L, 4L, 9L, 561L, 1105L, 1373653L, 25326001L, 3215031751L}) {
    EXPECT_FALSE(BigNumber(v).IsProbablePrime()) << v;
    EXPECT_FALSE(BigNumber(v).IsProbablePrime(10, source)) << v;
    EXPECT_FALSE(BigNumber(v).LucasStrongTest() && BigNumber(v).RabinMillerTest(10, source)) << v;
  }
  for (long v : {2L, 3L, 5L, 7919L, 2147483647L, -7919L}) {
    EXPECT_TRUE(BigNumber(v).IsProbablePrime()) << v;
    EXPECT_TRUE(BigNumber(v).IsProbablePrime(10, source)) << v;
    EXPECT_TRUE(BigNumber(v).FermatTest(10, source)) << v;
    EXPECT_TRUE(BigNumber(v).RabinMillerTest(10, source)) << v;
    EXPECT_TRUE(BigNumber(v).SolovayStrassenTest(10, source)) << v;
    EXPECT_TRUE(BigNumber(v).LucasStrongTest()) << v;
  }
  // Strong Lucas pseudoprimes are caught by the base-2 test of the combined check.
  for (long v : {5459L, 5777L, 10877L}) EXPECT_FALSE(BigNumber(v).IsProbablePrime()) << v;
  const BigNumber p = BigNumber::RandomProbablePrime(128, 20, source);
  EXPECT_EQ(p.BitCount(), 128);
  EXPECT_TRUE(p.IsProbablePrime());
  EXPECT_EQ(FaultOf([&] { (void)BigNumber::RandomProbablePrime(1, 5, source); }), BigNumberFault::BitCount);
}

// ---- differential tests against GMP ----

class BigNumberVsGmp : public ::testing::Test {
 protected:
  BigNumberVsGmp() {
    gmp_randinit_default(state);
    gmp_randseed_ui(state, 12345);
  }
  ~BigNumberVsGmp() override { gmp_randclear(state); }
  Generator gen{20240601};
  gmp_randstate_t state;
};

TEST_F(BigNumberVsGmp, AdditiveAndBitwise) {
  for (int i = 0; i < 3000; ++i) {
    const Mpz a = gen.Value(), b = gen.Value();
    const BigNumber x = FromMpz(a), y = FromMpz(b);
    ExpectSame(x, a, "round trip");
    Mpz want;
    mpz_add(want.v, a.v, b.v);
    if (InRange(want))
      ExpectSame(x + y, want, "+");
    else
      EXPECT_EQ(FaultOf([&] { (void)(x + y); }), BigNumberFault::Overflow);
    mpz_sub(want.v, a.v, b.v);
    if (InRange(want))
      ExpectSame(x - y, want, "-");
    else
      EXPECT_EQ(FaultOf([&] { (void)(x - y); }), BigNumberFault::Overflow);
    mpz_and(want.v, a.v, b.v);
    ExpectSame(x & y, want, "&");
    mpz_ior(want.v, a.v, b.v);
    ExpectSame(x | y, want, "|");
    mpz_xor(want.v, a.v, b.v);
    ExpectSame(x ^ y, want, "^");
    mpz_com(want.v, a.v);
    ExpectSame(~x, want, "~");
    const int cmp = mpz_cmp(a.v, b.v);
    EXPECT_EQ(x < y, cmp < 0);
    EXPECT_EQ(x > y, cmp > 0);
    EXPECT_EQ(x == y, cmp == 0);
    EXPECT_EQ(x <= y, cmp <= 0);
    mpz_neg(want.v, a.v);
    ExpectSame(-x, want, "unary -");
  }
}

TEST_F(BigNumberVsGmp, Multiplication) {
  for (int i = 0; i < 3000; ++i) {
    const int wa = gen.Int(0, 70);
    const int wb = gen.Int(0, std::min(70, 72 - wa));
    Mpz a = gen.Magnitude(wa), b = gen.Magnitude(wb);
    if (gen.Int(0, 1)) mpz_neg(a.v, a.v);
    if (gen.Int(0, 1)) mpz_neg(b.v, b.v);
    const BigNumber x = FromMpz(a), y = FromMpz(b);
    Mpz want;
    mpz_mul(want.v, a.v, b.v);
    if (InRange(want))
      ExpectSame(x * y, want, "*");
    else
      EXPECT_EQ(FaultOf([&] { (void)(x * y); }), BigNumberFault::MultiplicationOverflow);
  }
}

TEST_F(BigNumberVsGmp, Shifts) {
  for (int i = 0; i < 2000; ++i) {
    const Mpz a = gen.Value();
    const BigNumber x = FromMpz(a);
    const int n = gen.Int(0, 2300);
    Mpz want;
    mpz_fdiv_q_2exp(want.v, a.v, static_cast<mp_bitcnt_t>(n));
    ExpectSame(x >> n, want, ">>");
    // Left shift keeps the low 2,240 bits, read as two's complement.
    Mpz shifted, range, half;
    mpz_mul_2exp(shifted.v, a.v, static_cast<mp_bitcnt_t>(n));
    mpz_ui_pow_ui(range.v, 2, BigNumber::MaxBits);
    mpz_fdiv_r(shifted.v, shifted.v, range.v);
    mpz_ui_pow_ui(half.v, 2, BigNumber::MaxBits - 1);
    if (mpz_cmp(shifted.v, half.v) >= 0) mpz_sub(shifted.v, shifted.v, range.v);
    ExpectSame(x << n, shifted, "<<");
  }
}

void CheckDivision(const Mpz& a, const Mpz& b) {
  const BigNumber x = FromMpz(a), y = FromMpz(b);
  Mpz q, r;
  mpz_tdiv_qr(q.v, r.v, a.v, b.v);
  ExpectSame(x / y, q, "/ of " + a.Hex() + " by " + b.Hex());
  ExpectSame(x % y, r, "% of " + a.Hex() + " by " + b.Hex());
}

TEST_F(BigNumberVsGmp, Division) {
  for (int i = 0; i < 4000; ++i) {
    const Mpz a = gen.Value();
    Mpz b = gen.Value();
    if (mpz_sgn(b.v) == 0) mpz_set_ui(b.v, 3);
    CheckDivision(a, b);
    if (HasFatalFailure()) return;
  }
}

// Dividends built as v * q + r around the values where the trial quotient of algorithm D is
// too large by one or two and the multiply-and-subtract step has to add back.
TEST_F(BigNumberVsGmp, DivisionCorrectionCases) {
  // The classic add-back case in base 2^32: (0x80000000 fffffffe 00000000) / (0x80000000 ffffffff).
  {
    Mpz a, b;
    mpz_set_str(a.v, "80000000fffffffe00000000", 16);
    mpz_set_str(b.v, "80000000ffffffff", 16);
    CheckDivision(a, b);
  }
  {
    Mpz a, b;
    mpz_set_str(a.v, "7fffffff800000000000000000000000", 16);
    mpz_set_str(b.v, "800000000000000000000003", 16);
    CheckDivision(a, b);
    mpz_set_str(a.v, "8000000000000000000000000000000000000000", 16);
    mpz_set_str(b.v, "800000000000000000000001", 16);
    CheckDivision(a, b);
  }
  for (int i = 0; i < 4000; ++i) {
    const int k = gen.Int(2, 35);
    Mpz v = gen.Magnitude(k);
    mpz_setbit(v.v, static_cast<mp_bitcnt_t>(32 * k - 1 - gen.Int(0, 3)));  // top word nearly full
    const int qWords = gen.Int(1, 70 - k);
    Mpz q = gen.Magnitude(qWords), r, a;
    mpz_urandomm(r.v, state, v.v);
    if (gen.Int(0, 3) == 0) mpz_sub_ui(r.v, v.v, 1);  // largest remainder
    mpz_mul(a.v, v.v, q.v);
    mpz_add(a.v, a.v, r.v);
    if (!InRange(a)) continue;
    CheckDivision(a, v);
    if (HasFatalFailure()) return;
  }
}

TEST_F(BigNumberVsGmp, ModPowGcdInverse) {
  for (int i = 0; i < 300; ++i) {
    Mpz m = gen.Magnitude(gen.Int(1, 34));
    if (mpz_cmp_ui(m.v, 2) < 0) mpz_set_ui(m.v, 97);
    const Mpz base = gen.Value(40);
    const Mpz e = gen.Value(gen.Int(0, 8), false);
    const BigNumber bm = FromMpz(m), bb = FromMpz(base), be = FromMpz(e);
    Mpz want, absBase;
    mpz_abs(absBase.v, base.v);
    mpz_powm(want.v, absBase.v, e.v, m.v);
    if (mpz_sgn(e.v) == 0) mpz_set_ui(want.v, 1);  // 1 is not reduced: also for the modulus 1
    if (mpz_sgn(base.v) < 0 && mpz_odd_p(e.v)) mpz_neg(want.v, want.v);
    ExpectSame(bb.ModPow(be, bm), want, "ModPow");
    if (HasFatalFailure()) return;

    Mpz g;
    mpz_gcd(g.v, base.v, m.v);
    ExpectSame(bb.Gcd(bm), g, "Gcd");
    Mpz inv;
    if (mpz_invert(inv.v, base.v, m.v) != 0)
      ExpectSame(bb.ModInverse(bm), inv, "ModInverse");
    else
      EXPECT_EQ(FaultOf([&] { (void)bb.ModInverse(bm); }), BigNumberFault::NoInverse);
  }
}

// Odd moduli take the Montgomery path: every size from 2 to 34 words, exponents up to the full
// 70 words, bases at the edges (0, 1, modulus - 1, above the modulus, negative).
TEST_F(BigNumberVsGmp, ModPowOddModuliOfEverySize) {
  for (int words = 2; words <= BigNumber::MaxModulusWords; ++words) {
    for (int round = 0; round < 12; ++round) {
      Mpz m = gen.Magnitude(words);
      mpz_setbit(m.v, static_cast<mp_bitcnt_t>(32 * words - 1 - (round % 3 == 0 ? 31 : 0)));
      mpz_setbit(m.v, 0);
      if (round == 1) {  // 2^(32 words) - 1: every limb all ones
        mpz_ui_pow_ui(m.v, 2, static_cast<unsigned long>(32 * words));
        mpz_sub_ui(m.v, m.v, 1);
      }
      Mpz base;
      switch (round % 6) {
        case 0: mpz_set_ui(base.v, 0); break;
        case 1: mpz_set_ui(base.v, 1); break;
        case 2: mpz_sub_ui(base.v, m.v, 1); break;
        default: base = gen.Value(BigNumber::MaxWords - 1); break;
      }
      Mpz e = round == 4 ? gen.Magnitude(BigNumber::MaxWords) : gen.Magnitude(gen.Int(1, 2 * words));
      if (mpz_sgn(e.v) == 0) mpz_set_ui(e.v, 3);
      Mpz want, absBase;
      mpz_abs(absBase.v, base.v);
      mpz_powm(want.v, absBase.v, e.v, m.v);
      if (mpz_sgn(base.v) < 0 && mpz_odd_p(e.v)) mpz_neg(want.v, want.v);
      ExpectSame(FromMpz(base).ModPow(FromMpz(e), FromMpz(m)), want,
                 "ModPow, " + std::to_string(words) + " words, modulus " + m.Hex());
      if (HasFatalFailure()) return;
    }
  }
}

// Both ways of adding a row of products (portable C and MULX/ADX where the processor has it) give
// GMP's result.
TEST_F(BigNumberVsGmp, MontgomeryRowEnginesAgree) {
  std::vector<net::MontgomeryRows> engines{net::MontgomeryRows::Portable};
  if (net::BestMontgomeryRows() == net::MontgomeryRows::Adx) engines.push_back(net::MontgomeryRows::Adx);
  for (int words = 2; words <= BigNumber::MaxModulusWords; ++words) {
    Mpz m = gen.Magnitude(words);
    mpz_setbit(m.v, static_cast<mp_bitcnt_t>(32 * words - 1));
    mpz_setbit(m.v, 0);
    Mpz base = gen.Magnitude(words), e = gen.Magnitude(gen.Int(1, 40));
    mpz_mod(base.v, base.v, m.v);
    if (mpz_sgn(e.v) == 0) mpz_set_ui(e.v, 5);
    const int limbs = net::MontgomeryLimbs(words);
    Mpz r2;
    mpz_ui_pow_ui(r2.v, 2, static_cast<unsigned long>(128 * limbs));
    mpz_mod(r2.v, r2.v, m.v);
    auto wordsOf = [](const Mpz& z) {
      std::vector<uint32_t> w(BigNumber::MaxWords, 0);
      size_t count = 0;
      mpz_export(w.data(), &count, -1, sizeof(uint32_t), 0, 0, z.v);
      w.resize(std::max<size_t>(count, 1));
      return w;
    };
    Mpz want;
    mpz_powm(want.v, base.v, e.v, m.v);
    std::vector<uint32_t> wantWords = wordsOf(want);
    wantWords.resize(static_cast<size_t>(words), 0);
    for (auto engine : engines) {
      std::vector<uint32_t> out(static_cast<size_t>(words), 0xDEADBEEFu);
      auto mw = wordsOf(m);
      net::MontgomeryModPow(wordsOf(base), wordsOf(e), mw, wordsOf(r2), out, engine);
      EXPECT_EQ(out, wantWords) << words << " words, engine " << static_cast<int>(engine);
    }
  }
}

TEST_F(BigNumberVsGmp, TextBytesAndRoots) {
  for (int i = 0; i < 500; ++i) {
    const Mpz a = gen.Value();
    const BigNumber x = FromMpz(a);
    for (int radix : {2, 10, 16, 36}) {
      char* s = mpz_get_str(nullptr, radix, a.v);
      std::string want(s);
      void (*freefunc)(void*, size_t);
      mp_get_memory_functions(nullptr, nullptr, &freefunc);
      freefunc(s, want.size() + 1);
      for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(x.ToString(radix), want);
      if (radix == 36 || i % 10 == 0) {
        EXPECT_EQ(BigNumber(want, radix), x);
      }
    }
    if (mpz_sgn(a.v) >= 0) {
      std::vector<uint8_t> want(300);
      size_t count = 0;
      mpz_export(want.data(), &count, 1, 1, 1, 0, a.v);
      want.resize(count == 0 ? 1 : count);
      EXPECT_EQ(x.GetBytes(), want);
      EXPECT_EQ(BigNumber(want), x);
      Mpz root;
      mpz_sqrt(root.v, a.v);
      ExpectSame(x.Sqrt(), root, "Sqrt");
      EXPECT_EQ(x.BitCount(), mpz_sgn(a.v) == 0 ? 1 : static_cast<int>(mpz_sizeinbase(a.v, 2)));
    }
  }
}

TEST_F(BigNumberVsGmp, JacobiAndPrimality) {
  net::PseudoRandomSource source(99);
  for (int i = 0; i < 400; ++i) {
    Mpz b = gen.Magnitude(gen.Int(1, 6));
    mpz_setbit(b.v, 0);
    const Mpz a = gen.Value(8);
    EXPECT_EQ(BigNumber::Jacobi(FromMpz(a), FromMpz(b)), mpz_jacobi(a.v, b.v));
    Mpz p;
    mpz_set(p.v, b.v);
    if (i % 2 == 0) mpz_nextprime(p.v, b.v);
    const bool prime = mpz_probab_prime_p(p.v, 30) != 0;
    const BigNumber bp = FromMpz(p);
    EXPECT_EQ(bp.IsProbablePrime(), prime) << p.Hex();
    EXPECT_EQ(bp.IsProbablePrime(20, source), prime) << p.Hex();
    EXPECT_EQ(bp.SolovayStrassenTest(20, source) || !prime, true) << p.Hex();
  }
}

TEST(BigNumber, LucasSequenceMatchesTheRecurrence) {
  for (long P : {1L, 3L, -2L}) {
    for (long Q : {-1L, 2L, 5L}) {
      for (long n : {101L, 1000L, 7L}) {
        Mpz u0(0), u1(1), v0(2), v1(P), qk(1);
        for (long k = 0; k < 60; ++k) {
          auto got = BigNumber::LucasSequence(BigNumber(P), BigNumber(Q), BigNumber(k), BigNumber(n));
          Mpz mu, mv, mq;
          mpz_fdiv_r_ui(mu.v, u0.v, static_cast<unsigned long>(n));
          mpz_fdiv_r_ui(mv.v, v0.v, static_cast<unsigned long>(n));
          mpz_fdiv_r_ui(mq.v, qk.v, static_cast<unsigned long>(n));
          ExpectSame(got[0], mu, "U");
          ExpectSame(got[1], mv, "V");
          ExpectSame(got[2], mq, "Q^k");
          if (::testing::Test::HasFatalFailure()) return;
          // X_{k+2} = P X_{k+1} - Q X_k
          Mpz u2, v2;
          mpz_mul_si(u2.v, u1.v, P);
          Mpz t;
          mpz_mul_si(t.v, u0.v, Q);
          mpz_sub(u2.v, u2.v, t.v);
          mpz_mul_si(v2.v, v1.v, P);
          mpz_mul_si(t.v, v0.v, Q);
          mpz_sub(v2.v, v2.v, t.v);
          u0 = u1;
          u1 = u2;
          v0 = v1;
          v1 = v2;
          mpz_mul_si(qk.v, qk.v, Q);
        }
      }
    }
  }
}

}  // namespace
