#pragma once
// The process's RSA key pair for the key exchange of game-server connections. The two 512-bit
// primes come from the settings (`rsaPrimeP`, `rsaPrimeQ`: 128 hexadecimal digits each,
// big-endian); the public exponent is drawn once per process, when the first handshake is sent.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/BigNumber.h"
#include "net/RandomSource.h"

namespace net {

// Missing or malformed primes.
class RsaKeyError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An operation that needs the keys before they were generated.
class RsaKeyStateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Minimal big-endian bytes of each number; the caller owns them.
struct RsaKeyParts {
  std::vector<uint8_t> Modulus;
  std::vector<uint8_t> Exponent;
  std::vector<uint8_t> D;
};

class RsaKeySet {
 public:
  static constexpr size_t PrimeBytes = 64;
  static constexpr size_t PrimeHexDigits = 2 * PrimeBytes;

  // The process-wide key set that connections use unless they are given another.
  static RsaKeySet& Instance();

  RsaKeySet() = default;
  // Primes as 64 big-endian bytes each (the settings' hexadecimal texts, decoded).
  RsaKeySet(std::span<const uint8_t> primeP, std::span<const uint8_t> primeQ);
  // From the settings' texts; `RsaKeyError` names the setting that is wrong.
  static RsaKeySet FromHex(std::string_view primeP, std::string_view primeQ);

  void SetPrimes(std::span<const uint8_t> primeP, std::span<const uint8_t> primeQ);
  void SetPrimesFromHex(std::string_view primeP, std::string_view primeQ);
  bool HasPrimes() const { return hasPrimes_; }
  // Where the public exponent is drawn from (default: the kernel's generator).
  void SetRandomSource(std::shared_ptr<RandomSource> source) { source_ = std::move(source); }

  // n = P * Q, a random 32-bit e coprime to (P-1)(Q-1) with bit 31 set, d = e^-1.
  void GenerateKeys();
  bool HasKeys() const { return hasKeys_; }

  RsaKeyParts GetKeyParts() const;
  // Minimal big-endian bytes of c^d mod n (c: the bytes as one unsigned big-endian number).
  std::vector<uint8_t> Decrypt(std::span<const uint8_t> c) const;
  std::vector<uint8_t> Encrypt(std::span<const uint8_t> m) const;
  std::string EncryptHex(std::string_view hex) const;
  std::string DecryptHex(std::string_view hex) const;
  static std::string BytesToHex(std::span<const uint8_t> bytes);
  // Writes two lines to the standard output when m^e^d does not give m back.
  void SelfTest(std::span<const uint8_t> data) const;

  const BigNumber& Modulus() const { return Checked(modulus_); }
  const BigNumber& PublicExponent() const { return Checked(publicExponent_); }
  const BigNumber& PrivateExponent() const { return Checked(privateExponent_); }

 private:
  const BigNumber& Checked(const BigNumber& n) const;

  BigNumber p_, q_;
  bool hasPrimes_ = false;
  BigNumber modulus_, publicExponent_, privateExponent_;
  bool hasKeys_ = false;
  std::shared_ptr<RandomSource> source_;
};

}  // namespace net
