#pragma once
// A signed integer of fixed capacity: 70 words of 32 bits (2,240 bits) in two's complement,
// least significant word first. It carries the arithmetic of the RSA key exchange; every
// operation returns a new number and leaves its operands alone, and every failure (overflow,
// a zero divisor, bad text or bytes) is one of the typed errors below.
#include <array>
#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "net/RandomSource.h"

namespace net {

// Why a big-number operation failed; each kind has its own fixed message.
enum class BigNumberFault {
  Overflow,                // addition or subtraction left the range
  PositiveOverflow,        // text without "-" gave a negative value
  NegativeUnderflow,       // text with "-" gave a non-negative value
  InvalidText,             // a character that is no digit of the radix
  ByteOverflow,            // more than 280 bytes / 70 words, or a range past the end
  IncrementOverflow,
  DecrementUnderflow,
  MultiplicationOverflow,
  NegationOverflow,        // -(-2^2239)
  Radix,                   // radix outside 2..36
  PositiveExponent,        // negative exponent for ModPow
  BitCount,                // random bit count outside 1..2240
  NoInverse,
  OddOnly,                 // Jacobi symbol of an even number
  DivideByZero,
  ModulusTooLong,          // ModPow modulus above 34 words
  BitIndex,                // SetBit at 2240 or above
  NoCoprime,               // RandomCoprime found nothing (zero modulus, or a hopeless search)
};

std::string_view BigNumberFaultMessage(BigNumberFault fault);

class BigNumberArithmeticError : public std::runtime_error {
 public:
  explicit BigNumberArithmeticError(BigNumberFault fault);
  BigNumberFault fault() const { return fault_; }

 private:
  BigNumberFault fault_;
};

class BigNumberArgumentError : public std::invalid_argument {
 public:
  explicit BigNumberArgumentError(BigNumberFault fault);
  BigNumberFault fault() const { return fault_; }

 private:
  BigNumberFault fault_;
};

class BigNumberIndexError : public std::out_of_range {
 public:
  explicit BigNumberIndexError(BigNumberFault fault);
  BigNumberFault fault() const { return fault_; }

 private:
  BigNumberFault fault_;
};

class BigNumber {
 public:
  static constexpr int MaxWords = 70;
  static constexpr int MaxBits = MaxWords * 32;
  // Largest modulus ModPow accepts, in words.
  static constexpr int MaxModulusWords = 34;

  BigNumber() = default;  // zero
  // Integers convert implicitly: signed values are sign-extended over all 70 words.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  BigNumber(T value) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T>)
      SetInt64(static_cast<int64_t>(value));
    else
      SetUInt64(static_cast<uint64_t>(value));
  }
  // Text in a radix (digits 0-9 then A-Z, any case, surrounding white space ignored, a leading
  // "-" for negative values). The radix itself is not checked here; no digit is valid in a
  // radix below 1.
  explicit BigNumber(std::string_view text, int radix = 10);
  // Unsigned big-endian bytes: `length` bytes from `offset` (-1: all from the offset on).
  // 280 bytes whose first byte has its top bit set give a negative number.
  explicit BigNumber(std::span<const uint8_t> bytes, int length = -1, int offset = 0);
  // 32-bit words, most significant first.
  static BigNumber FromWords(std::span<const uint32_t> words);

  // Words and length, as stored.
  const std::array<uint32_t, MaxWords>& Words() const { return words_; }
  int UsedWords() const { return used_; }
  bool IsNegative() const { return (words_[MaxWords - 1] & 0x80000000u) != 0; }
  bool IsZero() const;

  friend BigNumber operator+(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator-(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator*(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator/(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator%(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator&(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator|(const BigNumber& a, const BigNumber& b);
  friend BigNumber operator^(const BigNumber& a, const BigNumber& b);
  BigNumber operator<<(int bits) const;
  BigNumber operator>>(int bits) const;  // arithmetic: rounds toward minus infinity
  BigNumber operator~() const;
  BigNumber operator-() const;
  BigNumber& operator++();
  BigNumber operator++(int);
  BigNumber& operator--();
  BigNumber operator--(int);
  BigNumber& operator+=(const BigNumber& b) { return *this = *this + b; }
  BigNumber& operator-=(const BigNumber& b) { return *this = *this - b; }
  BigNumber& operator*=(const BigNumber& b) { return *this = *this * b; }
  BigNumber& operator/=(const BigNumber& b) { return *this = *this / b; }
  BigNumber& operator%=(const BigNumber& b) { return *this = *this % b; }

  // Same length and the same words below it.
  bool Equals(const BigNumber& other) const;
  friend bool operator==(const BigNumber& a, const BigNumber& b) { return a.Equals(b); }
  friend bool operator<(const BigNumber& a, const BigNumber& b);
  friend bool operator>(const BigNumber& a, const BigNumber& b) { return b < a; }
  friend bool operator<=(const BigNumber& a, const BigNumber& b) { return a == b || a < b; }
  friend bool operator>=(const BigNumber& a, const BigNumber& b) { return a == b || b < a; }
  size_t GetHashCode() const;

  // Quotient and remainder in one division (quotient toward zero, remainder with a's sign).
  static std::pair<BigNumber, BigNumber> DivRem(const BigNumber& a, const BigNumber& b);

  BigNumber Max(const BigNumber& other) const { return *this > other ? *this : other; }
  BigNumber Min(const BigNumber& other) const { return *this < other ? *this : other; }
  BigNumber Abs() const { return IsNegative() ? -*this : *this; }

  std::string ToString(int radix = 10) const;
  // Top word without leading zeros, then every lower word as eight upper-case digits.
  std::string ToHexString() const;

  BigNumber ModPow(const BigNumber& exponent, const BigNumber& modulus) const;
  // Significant bits; 1 for zero.
  int BitCount() const;
  BigNumber Gcd(const BigNumber& other) const;
  // The inverse modulo |m|, in 0 .. |m| - 1.
  BigNumber ModInverse(const BigNumber& modulus) const;
  // Fills this number in place with exactly `bits` significant bits (a 1-bit request gives 0
  // or 1; 2,240 bits give a negative number).
  void RandomBits(int bits, RandomSource& source);
  // A `bits`-bit random number whose gcd with this number is 1.
  BigNumber RandomCoprime(int bits, RandomSource& source) const;
  // Minimal big-endian bytes (one 0 byte for zero; 280 bytes of two's complement when negative).
  std::vector<uint8_t> GetBytes() const;

  void SetBit(int index);
  void ClearBit(int index);
  // Integer square root (0 for a negative value).
  BigNumber Sqrt() const;
  int32_t IntValue() const { return static_cast<int32_t>(words_[0]); }
  int64_t LongValue() const {
    return static_cast<int64_t>(static_cast<uint64_t>(words_[0]) | (static_cast<uint64_t>(words_[1]) << 32));
  }

  // Probabilistic primality tests on the magnitude. Each round draws a random base from the
  // source; the forms without a source use a fresh clock-seeded generator.
  bool FermatTest(int confidence, RandomSource& source) const;
  bool FermatTest(int confidence) const;
  bool RabinMillerTest(int confidence, RandomSource& source) const;
  bool RabinMillerTest(int confidence) const;
  bool SolovayStrassenTest(int confidence, RandomSource& source) const;
  bool SolovayStrassenTest(int confidence) const;
  bool LucasStrongTest() const;
  // Trial division by the small primes, then Rabin-Miller with `confidence` rounds.
  bool IsProbablePrime(int confidence, RandomSource& source) const;
  bool IsProbablePrime(int confidence) const;
  // Trial division, a strong test to base 2, then the strong Lucas test.
  bool IsProbablePrime() const;
  static int Jacobi(const BigNumber& a, const BigNumber& b);
  static BigNumber RandomProbablePrime(int bits, int confidence, RandomSource& source);
  // U_k, V_k and Q^k modulo `modulus` of the Lucas sequences of (P, Q).
  static std::array<BigNumber, 3> LucasSequence(const BigNumber& p, const BigNumber& q, const BigNumber& k,
                                                const BigNumber& modulus);

  // The primes below 2,000, ascending.
  static const std::vector<uint32_t>& SmallPrimes();

 private:
  void SetInt64(int64_t v);
  void SetUInt64(uint64_t v);
  void Trim();
  // Negative numbers use every word; others are trimmed.
  void Normalise();
  bool IsOne() const { return used_ == 1 && words_[0] == 1; }
  static int CompareMagnitude(const BigNumber& a, const BigNumber& b);
  static void DivideMagnitudes(const BigNumber& a, const BigNumber& b, BigNumber& q, BigNumber& r);
  static BigNumber Barrett(const BigNumber& x, const BigNumber& n, const BigNumber& mu);
  bool StrongBase2Test() const;
  bool SmallCases(bool& result) const;

  std::array<uint32_t, MaxWords> words_{};
  int used_ = 1;
};

}  // namespace net

template <>
struct std::hash<net::BigNumber> {
  size_t operator()(const net::BigNumber& n) const { return n.GetHashCode(); }
};
