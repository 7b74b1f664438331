#include "net/RsaKeySet.h"

#include <cstdio>
#include <iostream>

#include "net/NetBuildSettings.h"

namespace net {

namespace {

std::vector<uint8_t> DecodePrime(std::string_view hex, std::string_view setting) {
  if (hex.size() != RsaKeySet::PrimeHexDigits)
    throw RsaKeyError("The setting " + std::string(setting) + " must hold " +
                      std::to_string(RsaKeySet::PrimeHexDigits) + " hexadecimal digits, not " +
                      std::to_string(hex.size()) + ".");
  std::vector<uint8_t> out(RsaKeySet::PrimeBytes);
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw RsaKeyError("The setting " + std::string(setting) + " holds a character that is no hexadecimal digit.");
  };
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
  return out;
}

BigNumber CheckedPrime(std::span<const uint8_t> bytes, std::string_view setting) {
  if (bytes.size() != RsaKeySet::PrimeBytes)
    throw RsaKeyError("The setting " + std::string(setting) + " must hold a 512-bit number.");
  BigNumber p(bytes);
  // Leading zeros would hide a short prime and so a short modulus.
  if (p.BitCount() != static_cast<int>(8 * RsaKeySet::PrimeBytes))
    throw RsaKeyError("The setting " + std::string(setting) + " must hold a 512-bit prime (top bit set), not a " +
                      std::to_string(p.BitCount()) + "-bit number.");
  // A composite here would make every key exchange fail without a word.
  if (!p.IsProbablePrime()) throw RsaKeyError("The setting " + std::string(setting) + " is not a 512-bit prime.");
  return p;
}

}  // namespace

RsaKeySet& RsaKeySet::Instance() {
  static RsaKeySet instance;
  return instance;
}

RsaKeySet::RsaKeySet(std::span<const uint8_t> primeP, std::span<const uint8_t> primeQ) { SetPrimes(primeP, primeQ); }

RsaKeySet RsaKeySet::FromHex(std::string_view primeP, std::string_view primeQ) {
  RsaKeySet keys;
  keys.SetPrimesFromHex(primeP, primeQ);
  return keys;
}

void RsaKeySet::SetPrimes(std::span<const uint8_t> primeP, std::span<const uint8_t> primeQ) {
  BigNumber p = CheckedPrime(primeP, settings::kPrimePSetting);
  BigNumber q = CheckedPrime(primeQ, settings::kPrimeQSetting);
  if (p == q) throw RsaKeyError("The settings " + std::string(settings::kPrimePSetting) + " and " +
                                std::string(settings::kPrimeQSetting) + " must differ.");
  p_ = p;
  q_ = q;
  hasPrimes_ = true;
}

void RsaKeySet::SetPrimesFromHex(std::string_view primeP, std::string_view primeQ) {
  const auto p = DecodePrime(primeP, settings::kPrimePSetting);
  const auto q = DecodePrime(primeQ, settings::kPrimeQSetting);
  SetPrimes(p, q);
}

void RsaKeySet::GenerateKeys() {
  if (!hasPrimes_)
    throw RsaKeyError("The settings " + std::string(settings::kPrimePSetting) + " and " +
                      std::string(settings::kPrimeQSetting) + " are needed for the key exchange but are not set.");
  if (!source_) source_ = std::make_shared<SystemRandomSource>();
  const BigNumber one(1);
  const BigNumber phi = (p_ - one) * (q_ - one);
  modulus_ = p_ * q_;
  publicExponent_ = phi.RandomCoprime(32, *source_);
  privateExponent_ = publicExponent_.ModInverse(phi);
  hasKeys_ = true;
}

const BigNumber& RsaKeySet::Checked(const BigNumber& n) const {
  if (!hasKeys_) throw RsaKeyStateError("The RSA keys have not been generated.");
  return n;
}

RsaKeyParts RsaKeySet::GetKeyParts() const {
  return {Modulus().GetBytes(), PublicExponent().GetBytes(), PrivateExponent().GetBytes()};
}

std::vector<uint8_t> RsaKeySet::Decrypt(std::span<const uint8_t> c) const {
  return BigNumber(c).ModPow(PrivateExponent(), Modulus()).GetBytes();
}

std::vector<uint8_t> RsaKeySet::Encrypt(std::span<const uint8_t> m) const {
  return BigNumber(m).ModPow(PublicExponent(), Modulus()).GetBytes();
}

std::string RsaKeySet::EncryptHex(std::string_view hex) const {
  return BigNumber(hex, 16).ModPow(PublicExponent(), Modulus()).ToHexString();
}

std::string RsaKeySet::DecryptHex(std::string_view hex) const {
  return BigNumber(hex, 16).ModPow(PrivateExponent(), Modulus()).ToHexString();
}

std::string RsaKeySet::BytesToHex(std::span<const uint8_t> bytes) {
  std::string out;
  char buf[8];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, settings::kBytesToHexFormat, b);
    out += buf;
  }
  return out;
}

void RsaKeySet::SelfTest(std::span<const uint8_t> data) const {
  const BigNumber x(data);
  const BigNumber z = x.ModPow(PublicExponent(), Modulus()).ModPow(PrivateExponent(), Modulus());
  if (z != x) {
    std::cout << settings::kSelfTestFailedText << '\n'
              << x.ToString(10) << settings::kSelfTestValueSuffix << std::endl;
  }
}

}  // namespace net
