#include "net/BigNumber.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>

#include "net/MontgomeryPower.h"
#include "net/NetBuildSettings.h"

namespace net {

namespace {

constexpr int kWords = BigNumber::MaxWords;
constexpr uint64_t kBase = 1ull << 32;
// RandomCoprime gives up after this many draws (only a zero or hopeless modulus gets there).
constexpr int kMaxCoprimeDraws = 10000;

uint32_t ReadBigEndian(std::span<const uint8_t> b, size_t at, size_t count) {
  uint32_t v = 0;
  for (size_t i = 0; i < count; ++i) v = (v << 8) | b[at + i];
  return v;
}

}  // namespace

std::string_view BigNumberFaultMessage(BigNumberFault fault) {
  using namespace settings;
  switch (fault) {
    case BigNumberFault::Overflow: return kOverflowMessage;
    case BigNumberFault::PositiveOverflow: return kPositiveOverflowMessage;
    case BigNumberFault::NegativeUnderflow: return kNegativeUnderflowMessage;
    case BigNumberFault::InvalidText: return kInvalidTextMessage;
    case BigNumberFault::ByteOverflow: return kByteOverflowMessage;
    case BigNumberFault::IncrementOverflow: return kIncrementOverflowMessage;
    case BigNumberFault::DecrementUnderflow: return kDecrementUnderflowMessage;
    case BigNumberFault::MultiplicationOverflow: return kMultiplicationOverflowMessage;
    case BigNumberFault::NegationOverflow: return kNegationOverflowMessage;
    case BigNumberFault::Radix: return kRadixMessage;
    case BigNumberFault::PositiveExponent: return kPositiveExponentMessage;
    case BigNumberFault::BitCount: return kBitCountMessage;
    case BigNumberFault::NoInverse: return kNoInverseMessage;
    case BigNumberFault::OddOnly: return kOddOnlyMessage;
    case BigNumberFault::DivideByZero: return kDivideByZeroMessage;
    case BigNumberFault::ModulusTooLong: return kModulusTooLongMessage;
    case BigNumberFault::BitIndex: return kBitIndexMessage;
    case BigNumberFault::NoCoprime: return kNoCoprimeMessage;
  }
  return kOverflowMessage;
}

BigNumberArithmeticError::BigNumberArithmeticError(BigNumberFault fault)
    : std::runtime_error(std::string(BigNumberFaultMessage(fault))), fault_(fault) {}
BigNumberArgumentError::BigNumberArgumentError(BigNumberFault fault)
    : std::invalid_argument(std::string(BigNumberFaultMessage(fault))), fault_(fault) {}
BigNumberIndexError::BigNumberIndexError(BigNumberFault fault)
    : std::out_of_range(std::string(BigNumberFaultMessage(fault))), fault_(fault) {}

// ---- construction ----

void BigNumber::SetInt64(int64_t v) {
  words_.fill(v < 0 ? 0xFFFFFFFFu : 0u);
  const auto u = static_cast<uint64_t>(v);
  words_[0] = static_cast<uint32_t>(u);
  words_[1] = static_cast<uint32_t>(u >> 32);
  used_ = v < 0 ? kWords : 2;
  Trim();
}

void BigNumber::SetUInt64(uint64_t v) {
  words_.fill(0);
  words_[0] = static_cast<uint32_t>(v);
  words_[1] = static_cast<uint32_t>(v >> 32);
  used_ = 2;
  Trim();
}

BigNumber::BigNumber(std::string_view text, int radix) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  std::string s(text.substr(b, e - b));
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  const bool negative = !s.empty() && s[0] == '-';
  const size_t limit = negative ? 1 : 0;
  BigNumber result;
  BigNumber multiplier(1);
  const BigNumber radixNumber(radix);
  for (size_t i = s.size(); i > limit; --i) {
    const char c = s[i - 1];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'Z')
      digit = c - 'A' + 10;
    else
      throw BigNumberArithmeticError(BigNumberFault::InvalidText);
    if (digit >= radix) throw BigNumberArithmeticError(BigNumberFault::InvalidText);
    result = result + multiplier * BigNumber(negative ? -digit : digit);
    if (i - 1 > limit) multiplier = multiplier * radixNumber;
  }
  if (negative && !result.IsNegative()) throw BigNumberArithmeticError(BigNumberFault::NegativeUnderflow);
  if (!negative && result.IsNegative()) throw BigNumberArithmeticError(BigNumberFault::PositiveOverflow);
  *this = result;
}

BigNumber::BigNumber(std::span<const uint8_t> bytes, int length, int offset) {
  const auto count = static_cast<int64_t>(bytes.size());
  if (offset < 0 || offset > count) throw BigNumberArithmeticError(BigNumberFault::ByteOverflow);
  const int64_t len = length == -1 ? count - offset : length;
  if (len < 0 || len > count - offset || (len + 3) / 4 > kWords)
    throw BigNumberArithmeticError(BigNumberFault::ByteOverflow);
  if (len == 0) return;
  const auto n = static_cast<size_t>(len);
  const auto at = static_cast<size_t>(offset);
  size_t i = 0;
  for (; 4 * (i + 1) <= n; ++i) words_[i] = ReadBigEndian(bytes, at + n - 4 * (i + 1), 4);
  if (n % 4 != 0) words_[i++] = ReadBigEndian(bytes, at, n % 4);
  used_ = static_cast<int>(i);
  Trim();
}

BigNumber BigNumber::FromWords(std::span<const uint32_t> words) {
  if (words.size() > static_cast<size_t>(kWords)) throw BigNumberArithmeticError(BigNumberFault::ByteOverflow);
  BigNumber r;
  if (words.empty()) return r;
  for (size_t i = 0; i < words.size(); ++i) r.words_[i] = words[words.size() - 1 - i];
  r.used_ = static_cast<int>(words.size());
  r.Trim();
  return r;
}

void BigNumber::Trim() {
  while (used_ > 1 && words_[used_ - 1] == 0) --used_;
}

void BigNumber::Normalise() {
  used_ = kWords;
  if (!IsNegative()) Trim();
}

// ---- additive operators ----

BigNumber operator+(const BigNumber& a, const BigNumber& b) {
  BigNumber r;
  int used = std::max(a.used_, b.used_);
  uint64_t carry = 0;
  for (int i = 0; i < used; ++i) {
    const uint64_t s = static_cast<uint64_t>(a.words_[i]) + b.words_[i] + carry;
    r.words_[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  if (carry != 0 && used < kWords) r.words_[used++] = static_cast<uint32_t>(carry);
  r.used_ = used;
  r.Trim();
  if (a.IsNegative() == b.IsNegative() && r.IsNegative() != a.IsNegative())
    throw BigNumberArithmeticError(BigNumberFault::Overflow);
  return r;
}

BigNumber operator-(const BigNumber& a, const BigNumber& b) {
  BigNumber r;
  int used = std::max(a.used_, b.used_);
  int64_t borrow = 0;
  for (int i = 0; i < used; ++i) {
    const int64_t d = static_cast<int64_t>(a.words_[i]) - b.words_[i] - borrow;
    r.words_[i] = static_cast<uint32_t>(d);
    borrow = d < 0 ? 1 : 0;
  }
  if (borrow != 0) {
    for (int i = used; i < kWords; ++i) r.words_[i] = 0xFFFFFFFFu;
    used = kWords;
  }
  r.used_ = used;
  r.Trim();
  if (a.IsNegative() != b.IsNegative() && r.IsNegative() != a.IsNegative())
    throw BigNumberArithmeticError(BigNumberFault::Overflow);
  return r;
}

BigNumber& BigNumber::operator++() {
  BigNumber r = *this;
  uint64_t carry = 1;
  for (int i = 0; i < r.used_ && carry != 0; ++i) {
    const uint64_t s = static_cast<uint64_t>(r.words_[i]) + carry;
    r.words_[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  if (carry != 0 && r.used_ < kWords) r.words_[r.used_++] = 1;
  r.Trim();
  if (!IsNegative() && r.IsNegative()) throw BigNumberArithmeticError(BigNumberFault::IncrementOverflow);
  return *this = r;
}

BigNumber BigNumber::operator++(int) {
  BigNumber old = *this;
  ++*this;
  return old;
}

BigNumber& BigNumber::operator--() {
  BigNumber r = *this;
  bool borrow = true;
  for (int i = 0; i < r.used_ && borrow; ++i) {
    borrow = r.words_[i] == 0;
    --r.words_[i];
  }
  if (borrow) {
    for (int i = r.used_; i < kWords; ++i) r.words_[i] = 0xFFFFFFFFu;
    r.used_ = kWords;
  }
  r.Trim();
  if (IsNegative() && !r.IsNegative()) throw BigNumberArithmeticError(BigNumberFault::DecrementUnderflow);
  return *this = r;
}

BigNumber BigNumber::operator--(int) {
  BigNumber old = *this;
  --*this;
  return old;
}

BigNumber BigNumber::operator-() const {
  if (IsZero()) return BigNumber();
  BigNumber r;
  uint64_t carry = 1;
  for (int i = 0; i < kWords; ++i) {
    const uint64_t s = static_cast<uint64_t>(~words_[i]) + carry;
    r.words_[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  r.Normalise();
  if (IsNegative() && r.IsNegative()) throw BigNumberArithmeticError(BigNumberFault::NegationOverflow);
  return r;
}

// ---- multiplication ----

BigNumber operator*(const BigNumber& a, const BigNumber& b) {
  const bool aNeg = a.IsNegative(), bNeg = b.IsNegative();
  BigNumber x = a, y = b;
  // -2^2239 has no positive counterpart; it is used as it is (its words read as 2^2239).
  try {
    if (aNeg) x = -a;
  } catch (const BigNumberArithmeticError&) {
  }
  try {
    if (bNeg) y = -b;
  } catch (const BigNumberArithmeticError&) {
  }
  BigNumber r;
  for (int i = 0; i < x.used_; ++i) {
    if (x.words_[i] == 0) continue;
    uint64_t carry = 0;
    for (int j = 0; j < y.used_; ++j) {
      const int k = i + j;
      if (k >= kWords) throw BigNumberArithmeticError(BigNumberFault::MultiplicationOverflow);
      const uint64_t t = static_cast<uint64_t>(x.words_[i]) * y.words_[j] + r.words_[k] + carry;
      r.words_[k] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) {
      const int k = i + y.used_;
      if (k >= kWords) throw BigNumberArithmeticError(BigNumberFault::MultiplicationOverflow);
      r.words_[k] = static_cast<uint32_t>(carry);
    }
  }
  r.used_ = std::min(x.used_ + y.used_, kWords);
  r.Trim();
  if (r.IsNegative()) {
    bool exactMin = r.words_[kWords - 1] == 0x80000000u;
    for (int i = 0; i < kWords - 1 && exactMin; ++i) exactMin = r.words_[i] == 0;
    if (aNeg != bNeg && exactMin) return r;
    throw BigNumberArithmeticError(BigNumberFault::MultiplicationOverflow);
  }
  return aNeg != bNeg ? -r : r;
}

// ---- bitwise operators and shifts ----

namespace {
template <class Op>
BigNumber WordWise(const std::array<uint32_t, kWords>& a, const std::array<uint32_t, kWords>& b, int aUsed,
                   int bUsed, Op op) {
  std::array<uint32_t, kWords> w{};
  const int len = std::max(aUsed, bUsed);
  for (int i = 0; i < len; ++i) w[i] = op(a[i], b[i]);
  std::vector<uint32_t> msFirst(w.rbegin(), w.rend());
  return BigNumber::FromWords(msFirst);
}
}  // namespace

BigNumber operator&(const BigNumber& a, const BigNumber& b) {
  return WordWise(a.words_, b.words_, a.used_, b.used_, [](uint32_t x, uint32_t y) { return x & y; });
}
BigNumber operator|(const BigNumber& a, const BigNumber& b) {
  return WordWise(a.words_, b.words_, a.used_, b.used_, [](uint32_t x, uint32_t y) { return x | y; });
}
BigNumber operator^(const BigNumber& a, const BigNumber& b) {
  return WordWise(a.words_, b.words_, a.used_, b.used_, [](uint32_t x, uint32_t y) { return x ^ y; });
}

BigNumber BigNumber::operator~() const {
  BigNumber r;
  for (int i = 0; i < kWords; ++i) r.words_[i] = ~words_[i];
  r.used_ = kWords;
  r.Trim();
  return r;
}

BigNumber BigNumber::operator<<(int bits) const {
  if (bits <= 0) return *this;
  BigNumber r;
  if (bits < BigNumber::MaxBits) {
    const int ws = bits / 32, bs = bits % 32;
    for (int i = kWords - 1; i >= ws; --i) {
      const int src = i - ws;
      uint32_t v = words_[src] << bs;
      if (bs != 0 && src > 0) v |= words_[src - 1] >> (32 - bs);
      r.words_[i] = v;
    }
  }
  r.Normalise();
  return r;
}

BigNumber BigNumber::operator>>(int bits) const {
  if (bits <= 0) return *this;
  const uint32_t fill = IsNegative() ? 0xFFFFFFFFu : 0u;
  auto at = [&](int i) { return i < kWords ? words_[i] : fill; };
  BigNumber r;
  if (bits >= BigNumber::MaxBits) {
    r.words_.fill(fill);
  } else {
    const int ws = bits / 32, bs = bits % 32;
    for (int i = 0; i < kWords; ++i) {
      uint32_t v = at(i + ws) >> bs;
      if (bs != 0) v |= at(i + ws + 1) << (32 - bs);
      r.words_[i] = v;
    }
  }
  r.Normalise();
  return r;
}

// ---- comparison ----

bool BigNumber::Equals(const BigNumber& other) const {
  if (used_ != other.used_) return false;
  for (int i = 0; i < used_; ++i)
    if (words_[i] != other.words_[i]) return false;
  return true;
}

bool operator<(const BigNumber& a, const BigNumber& b) {
  if (a.IsNegative() != b.IsNegative()) return a.IsNegative();
  for (int i = std::max(a.used_, b.used_) - 1; i >= 0; --i)
    if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i];
  return false;
}

size_t BigNumber::GetHashCode() const { return std::hash<std::string>{}(ToString(10)); }

int BigNumber::CompareMagnitude(const BigNumber& a, const BigNumber& b) {
  for (int i = std::max(a.used_, b.used_) - 1; i >= 0; --i)
    if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
  return 0;
}

// ---- division ----

// Both operands non-negative, a >= b > 0.
void BigNumber::DivideMagnitudes(const BigNumber& a, const BigNumber& b, BigNumber& q, BigNumber& r) {
  q = BigNumber();
  r = BigNumber();
  BigNumber x = a;
  x.Trim();
  BigNumber y = b;
  y.Trim();
  std::vector<uint32_t> digits;  // most significant first

  if (y.used_ == 1) {
    const uint64_t d = y.words_[0];
    int pos = x.used_ - 1;
    if (x.words_[pos] >= d) {
      digits.push_back(static_cast<uint32_t>(x.words_[pos] / d));
      x.words_[pos] = static_cast<uint32_t>(x.words_[pos] % d);
    }
    for (--pos; pos >= 0; --pos) {
      const uint64_t cur = (static_cast<uint64_t>(x.words_[pos + 1]) << 32) | x.words_[pos];
      digits.push_back(static_cast<uint32_t>(cur / d));
      x.words_[pos + 1] = 0;
      x.words_[pos] = static_cast<uint32_t>(cur % d);
    }
    r = x;
    r.Trim();
  } else {
    // Knuth's algorithm D, base 2^32.
    const int k = y.used_;
    const int n = x.used_;
    const int shift = std::countl_zero(y.words_[k - 1]);
    std::array<uint32_t, kWords + 1> R{};
    std::array<uint32_t, kWords> B{};
    for (int i = 0; i <= n; ++i) {
      const uint32_t lo = i < n ? x.words_[i] : 0;
      const uint32_t below = i > 0 ? x.words_[i - 1] : 0;
      R[i] = shift == 0 ? lo : (lo << shift) | (below >> (32 - shift));
    }
    for (int i = 0; i < k; ++i) {
      const uint32_t below = i > 0 ? y.words_[i - 1] : 0;
      B[i] = shift == 0 ? y.words_[i] : (y.words_[i] << shift) | (below >> (32 - shift));
    }
    const uint64_t d1 = B[k - 1], d2 = B[k - 2];
    std::array<uint32_t, kWords + 1> product{};
    for (int pos = n; pos >= k; --pos) {
      const uint64_t top = (static_cast<uint64_t>(R[pos]) << 32) | R[pos - 1];
      uint64_t qhat = top / d1, rhat = top % d1;
      while (qhat >= kBase || qhat * d2 > ((rhat << 32) | R[pos - 2])) {
        --qhat;
        rhat += d1;
        if (rhat >= kBase) break;
      }
      qhat = std::min<uint64_t>(qhat, kBase - 1);
      // product = B * qhat over k + 1 words; compared with R[pos-k .. pos].
      auto multiply = [&] {
        uint64_t carry = 0;
        for (int i = 0; i < k; ++i) {
          const uint64_t t = B[i] * qhat + carry;
          product[i] = static_cast<uint32_t>(t);
          carry = t >> 32;
        }
        product[k] = static_cast<uint32_t>(carry);
      };
      auto exceeds = [&] {
        for (int i = k; i >= 0; --i)
          if (product[i] != R[pos - k + i]) return product[i] > R[pos - k + i];
        return false;
      };
      multiply();
      while (exceeds()) {
        --qhat;
        multiply();
      }
      int64_t borrow = 0;
      for (int i = 0; i <= k; ++i) {
        const int64_t d = static_cast<int64_t>(R[pos - k + i]) - product[i] - borrow;
        R[pos - k + i] = static_cast<uint32_t>(d);
        borrow = d < 0 ? 1 : 0;
      }
      digits.push_back(static_cast<uint32_t>(qhat));
    }
    for (int i = 0; i < n; ++i) {
      const uint32_t above = R[i + 1];
      r.words_[i] = shift == 0 ? R[i] : (R[i] >> shift) | (above << (32 - shift));
    }
    r.used_ = std::max(n, 1);
    r.Trim();
  }
  if (digits.empty()) digits.push_back(0);
  q = FromWords(digits);
}

std::pair<BigNumber, BigNumber> BigNumber::DivRem(const BigNumber& a, const BigNumber& b) {
  if (b.IsZero()) throw BigNumberArithmeticError(BigNumberFault::DivideByZero);
  const bool aNeg = a.IsNegative(), bNeg = b.IsNegative();
  const BigNumber x = aNeg ? -a : a;
  const BigNumber y = bNeg ? -b : b;
  if (x < y) return {BigNumber(), a};
  BigNumber q, r;
  DivideMagnitudes(x, y, q, r);
  if (aNeg != bNeg) q = -q;
  if (aNeg) r = -r;
  return {q, r};
}

BigNumber operator/(const BigNumber& a, const BigNumber& b) { return BigNumber::DivRem(a, b).first; }
BigNumber operator%(const BigNumber& a, const BigNumber& b) { return BigNumber::DivRem(a, b).second; }

// ---- text and bytes ----

std::string BigNumber::ToString(int radix) const {
  if (radix < 2 || radix > 36) throw BigNumberArgumentError(BigNumberFault::Radix);
  BigNumber a = *this;
  const bool negative = IsNegative();
  if (negative) {
    // -2^2239 stays as it is: its words read as the unsigned magnitude 2^2239.
    try {
      a = -a;
    } catch (const BigNumberArithmeticError&) {
    }
  }
  if (a.IsZero()) return std::string(settings::kZeroText);
  std::vector<uint32_t> w(a.words_.begin(), a.words_.begin() + a.used_);
  std::string digits;
  while (!(w.size() == 1 && w[0] == 0)) {
    uint64_t rem = 0;
    for (size_t i = w.size(); i-- > 0;) {
      const uint64_t cur = (rem << 32) | w[i];
      w[i] = static_cast<uint32_t>(cur / static_cast<uint64_t>(radix));
      rem = cur % static_cast<uint64_t>(radix);
    }
    while (w.size() > 1 && w.back() == 0) w.pop_back();
    digits.push_back(rem < 10 ? static_cast<char>('0' + rem) : settings::kDigitAlphabet[rem - 10]);
  }
  std::string out = negative ? std::string(settings::kMinusText) : std::string();
  out.append(digits.rbegin(), digits.rend());
  return out;
}

std::string BigNumber::ToHexString() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, settings::kHexTopWordFormat, words_[used_ - 1]);
  std::string out = buf;
  for (int i = used_ - 2; i >= 0; --i) {
    std::snprintf(buf, sizeof buf, settings::kHexWordFormat, words_[i]);
    out += buf;
  }
  return out;
}

int BigNumber::BitCount() const {
  int used = used_;
  while (used > 1 && words_[used - 1] == 0) --used;
  const uint32_t top = words_[used - 1];
  if (top == 0) return 1;
  return 32 * (used - 1) + (32 - std::countl_zero(top));
}

std::vector<uint8_t> BigNumber::GetBytes() const {
  int used = used_;
  while (used > 1 && words_[used - 1] == 0) --used;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>((BitCount() - 1) / 8 + 1));
  const uint32_t top = words_[used - 1];
  bool started = false;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<uint8_t>(top >> shift);
    if (byte != 0) started = true;
    if (started) out.push_back(byte);
  }
  if (used == 1 && !started) out.push_back(0);
  for (int i = used - 2; i >= 0; --i)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(words_[i] >> shift));
  return out;
}

// ---- bits ----

void BigNumber::SetBit(int index) {
  if (index < 0 || index >= MaxBits) throw BigNumberIndexError(BigNumberFault::BitIndex);
  const int w = index / 32;
  words_[w] |= 1u << (index % 32);
  if (w >= used_) used_ = w + 1;
}

void BigNumber::ClearBit(int index) {
  if (index < 0) return;
  const int w = index / 32;
  if (w < used_) words_[w] &= ~(1u << (index % 32));
  if (used_ > 1 && words_[used_ - 1] == 0) --used_;
}

bool BigNumber::IsZero() const {
  for (int i = 0; i < used_; ++i)
    if (words_[i] != 0) return false;
  return true;
}

// ---- modular arithmetic ----

BigNumber BigNumber::Barrett(const BigNumber& x, const BigNumber& n, const BigNumber& mu) {
  const int k = n.used_;
  BigNumber q1;
  q1.used_ = std::max(x.used_ - (k - 1), 1);
  for (int i = 0; i < q1.used_ && i + k - 1 < kWords; ++i) q1.words_[i] = x.words_[i + k - 1];
  q1.Trim();
  const BigNumber q2 = q1 * mu;
  BigNumber q3;
  q3.used_ = std::max(q2.used_ - (k + 1), 1);
  for (int i = 0; i < q3.used_ && i + k + 1 < kWords; ++i) q3.words_[i] = q2.words_[i + k + 1];
  q3.Trim();

  BigNumber r1;
  r1.used_ = std::min(x.used_, k + 1);
  for (int i = 0; i < r1.used_; ++i) r1.words_[i] = x.words_[i];
  r1.Trim();

  BigNumber r2;
  for (int i = 0; i < q3.used_; ++i) {
    if (q3.words_[i] == 0) continue;
    uint64_t carry = 0;
    int j = 0;
    for (; j < n.used_ && i + j < k + 1; ++j) {
      const uint64_t t = static_cast<uint64_t>(q3.words_[i]) * n.words_[j] + r2.words_[i + j] + carry;
      r2.words_[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (i + j < k + 1) r2.words_[i + j] = static_cast<uint32_t>(carry);
  }
  r2.used_ = k + 1;
  r2.Trim();

  BigNumber r = r1 - r2;
  if (r.IsNegative()) {
    BigNumber bk1;
    bk1.words_[k + 1] = 1;
    bk1.used_ = k + 2;
    r = r + bk1;
  }
  while (r >= n) r = r - n;
  return r;
}

BigNumber BigNumber::ModPow(const BigNumber& exponent, const BigNumber& modulus) const {
  if (exponent.IsNegative()) throw BigNumberArithmeticError(BigNumberFault::PositiveExponent);
  BigNumber result(1);
  BigNumber base = *this;
  const bool negative = base.IsNegative();
  if (negative) base = -base;
  base = base % modulus;
  BigNumber n = modulus.IsNegative() ? -modulus : modulus;
  n.Trim();
  const int k = n.used_;
  if (2 * k >= kWords) throw BigNumberIndexError(BigNumberFault::ModulusTooLong);
  if (exponent.IsZero()) return result;  // 1, unreduced, for any modulus
  if (k >= 2 && (n.words_[0] & 1u) != 0) {
    // Odd moduli (every RSA modulus): Montgomery products on 64-bit limbs give the same value.
    const int limbs = MontgomeryLimbs(k);
    const BigNumber r2 = (BigNumber(1) << (128 * limbs)) % n;
    BigNumber power;
    MontgomeryModPow({base.words_.data(), static_cast<size_t>(base.used_)},
                     {exponent.words_.data(), static_cast<size_t>(exponent.used_)},
                     {n.words_.data(), static_cast<size_t>(k)},
                     {r2.words_.data(), static_cast<size_t>(r2.used_)},
                     {power.words_.data(), static_cast<size_t>(k)});
    power.used_ = k;
    power.Trim();
    if (negative && (exponent.words_[0] & 1u) != 0) power = -power;
    return power;
  }
  BigNumber constant;
  constant.words_[2 * k] = 1;
  constant.used_ = 2 * k + 1;
  const BigNumber mu = constant / n;

  const int total = exponent.BitCount();
  int count = 0;
  bool done = false;
  for (int w = 0; w < exponent.used_ && !done; ++w) {
    uint32_t bits = exponent.words_[w];
    for (int bit = 0; bit < 32; ++bit) {
      if ((bits & 1u) != 0) result = Barrett(result * base, n, mu);
      bits >>= 1;
      base = Barrett(base * base, n, mu);
      if (base.IsOne() || ++count == total) {
        done = true;
        break;
      }
    }
  }
  if (negative && (exponent.words_[0] & 1u) != 0) result = -result;
  return result;
}

BigNumber BigNumber::Gcd(const BigNumber& other) const {
  BigNumber x = Abs();
  BigNumber y = other.Abs();
  while (!x.IsZero()) {
    BigNumber t = y % x;
    y = x;
    x = t;
  }
  return y;
}

BigNumber BigNumber::ModInverse(const BigNumber& modulus) const {
  const BigNumber m = modulus.Abs();
  if (m.IsZero()) throw BigNumberArithmeticError(BigNumberFault::DivideByZero);
  BigNumber a = *this % m;
  if (a.IsNegative()) a = a + m;
  // Extended Euclid: old_s * a == old_r (mod m) throughout.
  BigNumber oldR = a, r = m, oldS(1), s(0);
  while (!r.IsZero()) {
    auto [q, rem] = DivRem(oldR, r);
    oldR = r;
    r = rem;
    BigNumber next = oldS - q * s;
    oldS = s;
    s = next;
  }
  if (m.IsOne()) return BigNumber();
  if (!oldR.IsOne()) throw BigNumberArithmeticError(BigNumberFault::NoInverse);
  BigNumber result = oldS % m;
  if (result.IsNegative()) result = result + m;
  return result;
}

void BigNumber::RandomBits(int bits, RandomSource& source) {
  if (bits < 1 || bits > MaxBits) throw BigNumberArithmeticError(BigNumberFault::BitCount);
  const int words = (bits + 31) / 32;
  std::vector<uint8_t> bytes(static_cast<size_t>(4 * words));
  source.Fill(bytes);
  for (int i = 0; i < words; ++i) {
    const size_t b = static_cast<size_t>(4 * i);
    words_[i] = static_cast<uint32_t>(bytes[b]) | static_cast<uint32_t>(bytes[b + 1]) << 8 |
                static_cast<uint32_t>(bytes[b + 2]) << 16 | static_cast<uint32_t>(bytes[b + 3]) << 24;
  }
  for (int i = words; i < kWords; ++i) words_[i] = 0;
  const int rem = bits % 32;
  if (rem != 0) {
    if (bits != 1) words_[words - 1] |= 1u << (rem - 1);
    words_[words - 1] &= (1u << rem) - 1;
  } else {
    words_[words - 1] |= 0x80000000u;
  }
  used_ = words;
}

BigNumber BigNumber::RandomCoprime(int bits, RandomSource& source) const {
  BigNumber candidate;
  for (int draw = 0; draw < kMaxCoprimeDraws; ++draw) {
    candidate.RandomBits(bits, source);
    if (IsZero()) break;
    if (candidate.Gcd(*this).IsOne()) return candidate;
  }
  throw BigNumberArithmeticError(BigNumberFault::NoCoprime);
}

BigNumber BigNumber::Sqrt() const {
  if (IsNegative() || IsZero()) return BigNumber();
  // Newton's iteration from a power of two at or above the root; it falls monotonically.
  BigNumber x = BigNumber(1) << ((BitCount() + 1) / 2);
  while (true) {
    const BigNumber y = (x + *this / x) >> 1;
    if (!(y < x)) return x;
    x = y;
  }
}

// ---- primality ----

const std::vector<uint32_t>& BigNumber::SmallPrimes() {
  static const std::vector<uint32_t> primes = [] {
    std::vector<uint32_t> out;
    std::vector<bool> composite(2000, false);
    for (uint32_t i = 2; i < 2000; ++i) {
      if (composite[i]) continue;
      out.push_back(i);
      for (uint32_t j = i * i; j < 2000; j += i) composite[j] = true;
    }
    return out;
  }();
  return primes;
}

namespace {

// A random base for the probabilistic tests: fewer bits than the value, never 1.
BigNumber RandomBase(int valueBits, RandomSource& source) {
  int len;
  do {
    len = static_cast<int>(source.NextDouble() * valueBits);
  } while (len < 2);
  BigNumber b;
  do {
    b.RandomBits(len, source);
  } while (b == BigNumber(1));
  return b;
}

BigNumber ModNonNegative(const BigNumber& x, const BigNumber& n) {
  BigNumber r = x % n;
  if (r.IsNegative()) r = r + n;
  return r;
}

}  // namespace

bool BigNumber::SmallCases(bool& result) const {
  const BigNumber v = Abs();
  if (v.IsZero() || v.IsOne()) {
    result = false;
    return true;
  }
  if (v == BigNumber(2) || v == BigNumber(3)) {
    result = true;
    return true;
  }
  if ((v.words_[0] & 1u) == 0) {
    result = false;
    return true;
  }
  return false;
}

bool BigNumber::FermatTest(int confidence, RandomSource& source) const {
  bool small;
  if (SmallCases(small)) return small;
  const BigNumber v = Abs();
  const BigNumber vm1 = v - BigNumber(1);
  const int bits = v.BitCount();
  for (int round = 0; round < confidence; ++round) {
    const BigNumber base = RandomBase(bits, source);
    if (!base.Gcd(v).IsOne()) return false;
    if (!base.ModPow(vm1, v).IsOne()) return false;
  }
  return true;
}

bool BigNumber::RabinMillerTest(int confidence, RandomSource& source) const {
  bool small;
  if (SmallCases(small)) return small;
  const BigNumber v = Abs();
  const BigNumber vm1 = v - BigNumber(1);
  int s = 0;
  while (!vm1.IsZero() && ((vm1 >> s).words_[0] & 1u) == 0) ++s;
  const BigNumber t = vm1 >> s;
  const int bits = v.BitCount();
  for (int round = 0; round < confidence; ++round) {
    const BigNumber base = RandomBase(bits, source);
    if (!base.Gcd(v).IsOne()) return false;
    BigNumber b = base.ModPow(t, v);
    if (b.IsOne()) continue;
    bool passed = false;
    for (int j = 0; j < s; ++j) {
      if (b == vm1) {
        passed = true;
        break;
      }
      b = (b * b) % v;
    }
    if (!passed) return false;
  }
  return true;
}

bool BigNumber::SolovayStrassenTest(int confidence, RandomSource& source) const {
  bool small;
  if (SmallCases(small)) return small;
  const BigNumber v = Abs();
  const BigNumber vm1 = v - BigNumber(1);
  const BigNumber half = vm1 >> 1;
  const int bits = v.BitCount();
  for (int round = 0; round < confidence; ++round) {
    const BigNumber base = RandomBase(bits, source);
    if (!base.Gcd(v).IsOne()) return false;
    const BigNumber r = base.ModPow(half, v);
    int symbol;
    if (r.IsOne())
      symbol = 1;
    else if (r == vm1)
      symbol = -1;
    else
      return false;
    if (symbol != Jacobi(base, v)) return false;
  }
  return true;
}

bool BigNumber::FermatTest(int confidence) const {
  PseudoRandomSource source;
  return FermatTest(confidence, source);
}
bool BigNumber::RabinMillerTest(int confidence) const {
  PseudoRandomSource source;
  return RabinMillerTest(confidence, source);
}
bool BigNumber::SolovayStrassenTest(int confidence) const {
  PseudoRandomSource source;
  return SolovayStrassenTest(confidence, source);
}

bool BigNumber::StrongBase2Test() const {
  const BigNumber v = Abs();
  const BigNumber vm1 = v - BigNumber(1);
  int s = 0;
  while (((vm1 >> s).words_[0] & 1u) == 0) ++s;
  BigNumber b = BigNumber(2).ModPow(vm1 >> s, v);
  if (b.IsOne()) return true;
  for (int j = 0; j < s; ++j) {
    if (b == vm1) return true;
    b = (b * b) % v;
  }
  return false;
}

bool BigNumber::LucasStrongTest() const {
  bool small;
  if (SmallCases(small)) return small;
  const BigNumber v = Abs();
  // Selfridge's choice of D: 5, -7, 9, -11, ... until (D/v) = -1.
  int64_t d = 5;
  for (int candidate = 1;; ++candidate) {
    const int symbol = Jacobi(BigNumber(d), v);
    if (symbol == -1) break;
    if (symbol == 0 && BigNumber(d < 0 ? -d : d) < v) return false;
    if (candidate == 20) {
      const BigNumber root = v.Sqrt();
      if (root * root == v) return false;
    }
    d = d > 0 ? -(d + 2) : -d + 2;
  }
  const BigNumber q = BigNumber((1 - d) >> 2);
  const BigNumber vp1 = v + BigNumber(1);
  int s = 0;
  while (((vp1 >> s).words_[0] & 1u) == 0) ++s;
  const BigNumber t = vp1 >> s;

  auto lucas = LucasSequence(BigNumber(1), q, t, v);
  BigNumber vk = lucas[1], qk = lucas[2];
  bool passed = lucas[0].IsZero() || vk.IsZero();
  for (int j = 1; j < s && !passed; ++j) {
    vk = ModNonNegative(vk * vk - (qk << 1), v);
    qk = (qk * qk) % v;
    if (vk.IsZero()) passed = true;
  }
  if (passed && v.Gcd(q).IsOne()) {
    const BigNumber power = ModNonNegative(q, v).ModPow(vp1 >> 1, v);
    const BigNumber expected = ModNonNegative(q * BigNumber(Jacobi(q, v)), v);
    if (power != expected) passed = false;
  }
  return passed;
}

bool BigNumber::IsProbablePrime(int confidence, RandomSource& source) const {
  const BigNumber v = Abs();
  for (uint32_t p : SmallPrimes()) {
    const BigNumber prime(p);
    if (!(prime < v)) break;
    if ((v % prime).IsZero()) return false;
  }
  return v.RabinMillerTest(confidence, source);
}

bool BigNumber::IsProbablePrime(int confidence) const {
  PseudoRandomSource source;
  return IsProbablePrime(confidence, source);
}

bool BigNumber::IsProbablePrime() const {
  bool small;
  if (SmallCases(small)) return small;
  const BigNumber v = Abs();
  for (uint32_t p : SmallPrimes()) {
    const BigNumber prime(p);
    if (!(prime < v)) break;
    if ((v % prime).IsZero()) return false;
  }
  if (!v.StrongBase2Test()) return false;
  return v.LucasStrongTest();
}

int BigNumber::Jacobi(const BigNumber& a, const BigNumber& b) {
  if ((b.words_[0] & 1u) == 0) throw BigNumberArgumentError(BigNumberFault::OddOnly);
  BigNumber n = b.Abs();
  BigNumber x = ModNonNegative(a, n);
  int result = 1;
  while (!x.IsZero()) {
    while ((x.words_[0] & 1u) == 0) {
      x = x >> 1;
      const uint32_t r = n.words_[0] & 7u;
      if (r == 3 || r == 5) result = -result;
    }
    std::swap(x, n);
    if ((x.words_[0] & 3u) == 3 && (n.words_[0] & 3u) == 3) result = -result;
    x = x % n;
  }
  return n.IsOne() ? result : 0;
}

BigNumber BigNumber::RandomProbablePrime(int bits, int confidence, RandomSource& source) {
  // One bit leaves only the candidate 1, which never passes.
  if (bits < 2) throw BigNumberArithmeticError(BigNumberFault::BitCount);
  BigNumber candidate;
  while (true) {
    candidate.RandomBits(bits, source);
    candidate.words_[0] |= 1u;
    if (candidate.IsProbablePrime(confidence, source)) return candidate;
  }
}

std::array<BigNumber, 3> BigNumber::LucasSequence(const BigNumber& p, const BigNumber& q, const BigNumber& k,
                                                  const BigNumber& modulus) {
  const BigNumber n = modulus.Abs();
  auto mod = [&](const BigNumber& x) { return ModNonNegative(x, n); };
  if (k.IsZero()) return {BigNumber(), mod(BigNumber(2)), mod(BigNumber(1))};
  if (k.IsNegative()) throw BigNumberArithmeticError(BigNumberFault::PositiveExponent);
  const BigNumber P = mod(p), Q = mod(q);
  // Joye and Quisquater's ladder over the bits of the odd part t of k = t * 2^s, then s doublings.
  int s = 0;
  while (((k >> s).words_[0] & 1u) == 0) ++s;
  const int bits = k.BitCount();
  auto bit = [&](int i) { return (k.words_[i / 32] >> (i % 32)) & 1u; };
  BigNumber uh(1), vl = mod(BigNumber(2)), vh = P, ql = mod(BigNumber(1)), qh = mod(BigNumber(1));
  for (int j = bits - 1; j >= s + 1; --j) {
    ql = mod(ql * qh);
    if (bit(j) != 0) {
      qh = mod(ql * Q);
      uh = mod(uh * vh);
      vl = mod(vh * vl - P * ql);
      vh = mod(vh * vh - (qh << 1));
    } else {
      qh = ql;
      uh = mod(uh * vl - ql);
      vh = mod(vh * vl - P * ql);
      vl = mod(vl * vl - (ql << 1));
    }
  }
  ql = mod(ql * qh);
  qh = mod(ql * Q);
  uh = mod(uh * vl - ql);
  vl = mod(vh * vl - P * ql);
  ql = mod(ql * qh);
  for (int j = 0; j < s; ++j) {
    uh = mod(uh * vl);
    vl = mod(vl * vl - (ql << 1));
    ql = mod(ql * ql);
  }
  return {mod(uh), vl, ql};
}

}  // namespace net
