#pragma once
// Lua numbers are doubles; these turn them into protobuf's field types without the undefined
// behaviour of a plain cast. In range they truncate toward zero as the Lua API does; NaN reads as
// 0 and values beyond a type's range saturate before any cut to 32 bits.
#include <cmath>
#include <cstdint>
#include <limits>

namespace core::pbconvert {

inline int64_t ToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Negative numbers wrap as two's complement, as a C conversion through int64 would.
inline uint64_t ToUInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  if (value >= 0) return static_cast<uint64_t>(value);
  return static_cast<uint64_t>(ToInt64(value));
}

// The low 32 bits of the integer.
inline uint32_t ToUInt32(double value) { return static_cast<uint32_t>(ToUInt64(value)); }
inline int32_t ToInt32(double value) { return static_cast<int32_t>(ToUInt32(value)); }

inline float ToFloat(double value) {
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace core::pbconvert
