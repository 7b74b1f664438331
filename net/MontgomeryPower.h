#pragma once
// Modular power by Montgomery multiplication on 64-bit limbs with a fixed 5-bit window: the fast
// path of BigNumber::ModPow for odd moduli. It works on plain magnitudes (32-bit words, least
// significant first) and knows nothing of BigNumber's sign or length rules.
#include <cstdint>
#include <span>

namespace net {

// Largest modulus in 32-bit words (BigNumber's ModPow limit).
inline constexpr int kMontgomeryMaxWords = 34;

// How a row of limb products is added: portable C, or MULX with the ADCX/ADOX carry chains.
enum class MontgomeryRows { Portable, Adx };
// Adx where the processor has BMI2 and ADX (checked once), else Portable.
MontgomeryRows BestMontgomeryRows();

// out = base^exponent mod modulus, reduced below the modulus. The modulus is odd, above 1, and
// 1..kMontgomeryMaxWords words with a non-zero top word; base < modulus; r2 = 2^(128 m) mod
// modulus, where m = ceil(modulus words / 2) is the 64-bit limb count; exponent is non-zero.
// `out` has room for the modulus's word count; its words are all written.
void MontgomeryModPow(std::span<const uint32_t> base, std::span<const uint32_t> exponent,
                      std::span<const uint32_t> modulus, std::span<const uint32_t> r2,
                      std::span<uint32_t> out, MontgomeryRows rows = BestMontgomeryRows());

// The 64-bit limb count for a modulus of `words` 32-bit words.
inline constexpr int MontgomeryLimbs(int words) { return (words + 1) / 2; }

}  // namespace net
