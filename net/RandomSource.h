#pragma once
// Sources of random bytes for big-number generation and key making. Everything that draws
// random numbers takes one of these, so tests can supply fixed bytes.
#include <cstdint>
#include <random>
#include <span>

namespace net {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills every byte of `out`.
  virtual void Fill(std::span<uint8_t> out) = 0;
  // A number in [0, 1) made from 53 random bits.
  virtual double NextDouble();
};

// The kernel's random generator (getrandom); the default wherever keys are made.
class SystemRandomSource final : public RandomSource {
 public:
  void Fill(std::span<uint8_t> out) override;
};

// A seeded pseudo-random generator. The default seed is the steady clock's tick count; give a
// seed for reproducible draws.
class PseudoRandomSource final : public RandomSource {
 public:
  PseudoRandomSource();
  explicit PseudoRandomSource(uint64_t seed) : engine_(seed) {}
  void Fill(std::span<uint8_t> out) override;
  double NextDouble() override;

 private:
  std::mt19937_64 engine_;
};

}  // namespace net
