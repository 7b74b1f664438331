#pragma once
// The game server's half of the key exchange, computed with OpenSSL rather than the code under
// test: value^exponent mod modulus on big-endian byte strings, the result without leading zeros.
#include <openssl/bn.h>

#include <cstdint>
#include <vector>

namespace nettest {

inline std::vector<uint8_t> RawRsa(const std::vector<uint8_t>& value, const std::vector<uint8_t>& exponent,
                                   const std::vector<uint8_t>& modulus) {
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* n = BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr);
  BIGNUM* e = BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr);
  BIGNUM* k = BN_bin2bn(value.data(), static_cast<int>(value.size()), nullptr);
  BIGNUM* c = BN_new();
  BN_mod_exp(c, k, e, n, ctx);
  std::vector<uint8_t> out(static_cast<size_t>(BN_num_bytes(c)));
  BN_bn2bin(c, out.data());
  BN_free(c);
  BN_free(k);
  BN_free(e);
  BN_free(n);
  BN_CTX_free(ctx);
  return out;
}

}  // namespace nettest
