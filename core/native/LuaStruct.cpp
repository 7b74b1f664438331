/*
 * Converts between Lua values and binary strings as a format string directs, for scripts that call
 * pack, unpack and size in the "struct" table. Each of the three walks the format with NextOption,
 * which applies byte-order and alignment marks to a local Layout and yields one data option at a
 * time, and then asks Padding for the gap before that option. No state outlives a call. Bad input
 * raises a Lua error that does not return, so the functions hold only plain values and Lua's own
 * buffer, nothing that needs a destructor.
 */
#include "core/native/LuaStruct.h"

#include <lua.hpp>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Integer options may be 1 to 32 bytes wide; bytes past the eighth are sign or zero extension.
constexpr int kMaxIntSize = 32;
constexpr std::size_t kNativeAlign = std::max({alignof(double), alignof(long), alignof(int)});

// Starts afresh in each call. A mark affects only the options after it, so "<i4>i4" handles its
// first number low byte first and its second high byte first.
struct Layout {
  bool little = std::endian::native == std::endian::little;
  std::size_t align = 1;  // no alignment until a '!' asks for it
};

// One data option of a format: its letter and its width in bytes (0 for 's' and 'c0').
struct Option {
  char code = 0;
  std::size_t size = 0;
};

// The unread part of a format, bounded by end and not by a zero byte, so a zero inside the format
// is reported as an invalid option.
struct Format {
  const char* at;
  const char* end;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsPowerOfTwo(std::size_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The decimal number after an option letter, or fallback when there is none.
std::size_t ReadSize(lua_State* L, Format& f, std::size_t fallback) {
  if (f.at == f.end || !IsDigit(*f.at)) return fallback;
  std::size_t n = 0;
  while (f.at != f.end && IsDigit(*f.at)) {
    const int digit = *f.at++ - '0';
    // Tested before multiplying, so n never passes INT_MAX and fits the int casts in the error
    // messages. With n at 214748364 a further digit 7 is accepted and an 8 is refused.
    if (n > static_cast<std::size_t>((INT_MAX - digit) / 10)) luaL_error(L, "size in format is too large");
    n = n * 10 + static_cast<std::size_t>(digit);
  }
  return n;
}

[[noreturn]] void BadOption(lua_State* L, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) luaL_error(L, "invalid format option '%c'", c);
  luaL_error(L, "invalid format option (byte %d)", static_cast<int>(byte));
  std::abort();  // luaL_error does not return
}

// Applies layout marks and returns the next data option; false at the end of the format.
bool NextOption(lua_State* L, Format& f, Layout& layout, Option& out) {
  while (f.at != f.end) {
    const char c = *f.at++;
    switch (c) {
      case ' ':
        continue;
      case '<':
        layout.little = true;
        continue;
      case '>':
        layout.little = false;
        continue;
      case '!': {
        const std::size_t a = ReadSize(L, f, kNativeAlign);
        // Zero fails this test too, so the layout's alignment is at least 1.
        if (!IsPowerOfTwo(a)) luaL_error(L, "alignment %d is not a power of 2", static_cast<int>(a));
        layout.align = a;
        continue;
      }
      case 'x':
      case 'b':
      case 'B':
        out = {c, 1};
        return true;
      case 'h':
      case 'H':
        out = {c, sizeof(short)};
        return true;
      // The widths of 'l' and 'T' follow the platform; data shared between platforms where they
      // differ needs 'i' or 'I' with an explicit size.
      case 'l':
      case 'L':
        out = {c, sizeof(long)};
        return true;
      case 'T':
        out = {c, sizeof(std::size_t)};
        return true;
      case 'i':
      case 'I': {
        const std::size_t n = ReadSize(L, f, sizeof(int));
        if (n < 1 || n > kMaxIntSize) {
          luaL_error(L, "integral size %d is out of limits [1, %d]", static_cast<int>(n), kMaxIntSize);
        }
        out = {c, n};
        return true;
      }
      case 'f':
        out = {c, sizeof(float)};
        return true;
      case 'd':
        out = {c, sizeof(double)};
        return true;
      case 's':
        out = {c, 0};
        return true;
      case 'c':
        // A bare 'c' means one byte, while an explicit 'c0' keeps size 0, which the callers treat
        // as a special case.
        out = {c, ReadSize(L, f, 1)};
        return true;
      default:
        BadOption(L, c);
    }
  }
  return false;
}

// Padding before an option at pos: each value aligns to the smaller of its width and the
// current alignment; strings and single bytes never align.
std::size_t Padding(lua_State* L, std::size_t pos, const Option& o, const Layout& layout) {
  if (o.code == 'c' || o.code == 's' || o.size <= 1) return 0;
  const std::size_t a = std::min(o.size, layout.align);
  // An odd width such as 'i3' fails here only once '!' has raised the alignment above it; with the
  // default alignment of 1 the minimum is 1.
  if (!IsPowerOfTwo(a)) {
    luaL_error(L, "alignment %d of format option '%c' is not a power of 2", static_cast<int>(a), o.code);
  }
  // The outer mask turns a full step into no padding. For a = 4, position 5 gives 4 - 1 = 3, and
  // position 8 gives 4 - 0 = 4, masked to 0.
  return (a - (pos & (a - 1))) & (a - 1);
}

// strchr also matches the terminating zero, so a code of 0 would count as an integer; the codes
// NextOption hands out are letters.
bool IsInteger(char code) { return std::strchr("bBhHlLTiI", code) != nullptr; }

bool IsSigned(char code) { return code == 'b' || code == 'h' || code == 'l' || code == 'i'; }

// The low 64 bits of trunc(n) in two's complement, as a C cast gives for values in range;
// larger values wrap modulo 2^64 instead of being undefined.
std::uint64_t WrapToBits(double n) {
  // The argument must be finite, which Pack checks first. -1 becomes 64 set bits, 2^64 + 4096
  // becomes 4096, and -0.5 truncates to 0.
  constexpr double kTwo64 = 18446744073709551616.0;
  const double t = std::trunc(n);
  const double m = std::fmod(std::fabs(t), kTwo64);
  const auto magnitude = static_cast<std::uint64_t>(m);
  return t < 0 ? ~magnitude + 1 : magnitude;
}

void PutBits(luaL_Buffer* b, std::uint64_t bits, bool negative, std::size_t size, bool little) {
  unsigned char bytes[kMaxIntSize];
  for (std::size_t i = 0; i < size; ++i) {
    // Shifting a 64-bit value by 64 or more is undefined, so bytes from the ninth on come from the
    // sign flag alone.
    const unsigned char v = i < 8 ? static_cast<unsigned char>(bits >> (8 * i)) : (negative ? 0xff : 0);
    bytes[little ? i : size - 1 - i] = v;
  }
  luaL_addlstring(b, reinterpret_cast<const char*>(bytes), size);
}

// Gathers the eight least significant bytes at most; in big-endian data these are the last ones,
// so a 16-byte value is read from bytes 15 down to 8 and its upper half is ignored.
std::uint64_t GetBits(const char* data, std::size_t size, bool little) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < size && i < 8; ++i) {
    const auto byte = static_cast<unsigned char>(data[little ? i : size - 1 - i]);
    bits |= static_cast<std::uint64_t>(byte) << (8 * i);
  }
  return bits;
}

// The float nearest to n, with IEEE overflow to infinity (a plain cast is undefined there).
float ToFloat(double n) {
  // The halfway point between the largest float and 2^128. Floats there are 2^104 apart, so half a
  // step is 2^103, and a tie rounds to infinity.
  constexpr double kRoundsToInfinity = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  if (std::isnan(n)) return std::numeric_limits<float>::quiet_NaN();
  if (std::fabs(n) >= kRoundsToInfinity) return std::signbit(n) ? -kInfinity : kInfinity;
  // Above the largest float but below the halfway point, the nearest float is still the largest
  // one.
  if (std::fabs(n) > kMax) return std::signbit(n) ? -kMax : kMax;
  return static_cast<float>(n);
}

void AddZeros(luaL_Buffer* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) luaL_addchar(b, '\0');
}

int Pack(lua_State* L) {
  std::size_t formatLength = 0;
  const char* format = luaL_checklstring(L, 1, &formatLength);
  Format f{format, format + formatLength};
  Layout layout;
  Option o;
  // The buffer may keep pieces on the Lua stack while it grows, so arguments are read by absolute
  // index and never relative to the top.
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  // Bytes written so far. Each branch must add exactly what it puts in the buffer, or the padding
  // of later options goes wrong.
  std::size_t total = 0;
  int arg = 2;
  while (NextOption(L, f, layout, o)) {
    const std::size_t pad = Padding(L, total, o, layout);
    AddZeros(&b, pad);
    total += pad;
    if (IsInteger(o.code)) {
      const lua_Number n = luaL_checknumber(L, arg);
      luaL_argcheck(L, std::isfinite(n), arg, "number has no integer representation");
      // The sign test is n <= -1 because -0.5 truncates to 0 and must not be extended with 0xff
      // bytes. Only the low o.size bytes are kept: 300 packed as 'B' becomes 44.
      PutBits(&b, WrapToBits(n), n <= -1, o.size, layout.little);
      total += o.size;
      ++arg;
      continue;
    }
    switch (o.code) {
      // Takes no argument, so arg stays where it is.
      case 'x':
        AddZeros(&b, 1);
        total += 1;
        break;
      case 'f': {
        const float v = ToFloat(luaL_checknumber(L, arg++));
        PutBits(&b, std::bit_cast<std::uint32_t>(v), false, sizeof v, layout.little);
        total += sizeof v;
        break;
      }
      case 'd': {
        const double v = luaL_checknumber(L, arg++);
        PutBits(&b, std::bit_cast<std::uint64_t>(v), false, sizeof v, layout.little);
        total += sizeof v;
        break;
      }
      case 'c': {
        std::size_t length = 0;
        const char* s = luaL_checklstring(L, arg, &length);
        const std::size_t n = o.size == 0 ? length : o.size;  // c0: the whole string
        // A longer string is cut to its first n bytes; a shorter one is an error and is not
        // padded.
        luaL_argcheck(L, length >= n, arg, "string too short");
        luaL_addlstring(&b, s, n);
        total += n;
        ++arg;
        break;
      }
      case 's': {
        std::size_t length = 0;
        const char* s = luaL_checklstring(L, arg, &length);
        // An inner zero would end the string early when it is read back.
        luaL_argcheck(L, std::memchr(s, 0, length) == nullptr, arg, "string contains zeros");
        luaL_addlstring(&b, s, length);
        AddZeros(&b, 1);
        total += length + 1;
        ++arg;
        break;
      }
    }
  }
  luaL_pushresult(&b);
  return 1;
}

void Need(lua_State* L, std::size_t pos, std::size_t count, std::size_t length) {
  // Checking pos first keeps length - pos from wrapping, and comparing against the remainder
  // avoids overflow in pos + count. With length 10 and pos 8, a count of 4 exceeds the 2 bytes
  // left.
  if (pos > length || count > length - pos) luaL_argerror(L, 2, "data string too short");
}

int Unpack(lua_State* L) {
  std::size_t formatLength = 0;
  const char* format = luaL_checklstring(L, 1, &formatLength);
  std::size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  const lua_Integer start = luaL_optinteger(L, 3, 1);
  luaL_argcheck(L, start >= 1, 3, "offset must be 1 or greater");
  lua_settop(L, 3);  // results follow the arguments
  Format f{format, format + formatLength};
  Layout layout;
  Option o;
  auto pos = static_cast<std::size_t>(start - 1);
  int results = 0;
  while (NextOption(L, f, layout, o)) {
    // Alignment counts from the start of the data string, not from the given offset.
    pos += Padding(L, pos, o, layout);
    // One slot is for this option's value, the other for the final position pushed after the loop.
    luaL_checkstack(L, 2, "too many results");
    if (IsInteger(o.code)) {
      Need(L, pos, o.size, length);
      std::uint64_t bits = GetBits(data + pos, o.size, layout.little);
      const bool sign = IsSigned(o.code);
      // Copies the sign bit upwards: the byte 0xFE read as 'b' becomes -2. Eight bytes or more
      // already fill the word, and a shift by 64 would be undefined.
      if (sign && o.size < 8 && ((bits >> (8 * o.size - 1)) & 1) != 0) bits |= ~std::uint64_t{0} << (8 * o.size);
      lua_pushnumber(L,
                     sign ? static_cast<lua_Number>(static_cast<std::int64_t>(bits)) : static_cast<lua_Number>(bits));
      pos += o.size;
      ++results;
      continue;
    }
    switch (o.code) {
      case 'x':
        Need(L, pos, 1, length);
        pos += 1;
        break;
      case 'f':
        Need(L, pos, sizeof(float), length);
        lua_pushnumber(
            L, std::bit_cast<float>(static_cast<std::uint32_t>(GetBits(data + pos, sizeof(float), layout.little))));
        pos += sizeof(float);
        ++results;
        break;
      case 'd':
        Need(L, pos, sizeof(double), length);
        lua_pushnumber(L, std::bit_cast<double>(GetBits(data + pos, sizeof(double), layout.little)));
        pos += sizeof(double);
        ++results;
        break;
      // With "Bc0", the bytes 3, 'a', 'b', 'c' return "abc" and then the position 5.
      case 'c': {
        std::size_t n = o.size;
        if (n == 0) {
          // c0 takes its length from the value just read, which is then not returned.
          if (results == 0 || lua_type(L, -1) != LUA_TNUMBER) luaL_error(L, "format 'c0' needs a previous size");
          const lua_Number size = lua_tonumber(L, -1);
          lua_pop(L, 1);
          --results;
          // Written as a negation so that NaN is refused as well.
          if (!(size >= 0)) luaL_error(L, "invalid size %f for format 'c0'", size);
          // Must come before the cast below, which is undefined for a number too large for size_t.
          if (size > static_cast<lua_Number>(length)) luaL_argerror(L, 2, "data string too short");
          n = static_cast<std::size_t>(size);
        }
        Need(L, pos, n, length);
        lua_pushlstring(L, data + pos, n);
        pos += n;
        ++results;
        break;
      }
      case 's': {
        // A count of 0 checks only that pos lies within the data, so length - pos cannot wrap.
        Need(L, pos, 0, length);
        const void* zero = std::memchr(data + pos, 0, length - pos);
        if (zero == nullptr) luaL_error(L, "unfinished string in data");
        const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(zero) - (data + pos));
        lua_pushlstring(L, data + pos, n);
        pos += n + 1;
        ++results;
        break;
      }
    }
  }
  // The last result is the 1-based position after the bytes read, usable as the offset of a
  // following call: one 'i4' read from the start gives 5.
  lua_pushnumber(L, static_cast<lua_Number>(pos + 1));
  return results + 1;
}

int Size(lua_State* L) {
  std::size_t formatLength = 0;
  const char* format = luaL_checklstring(L, 1, &formatLength);
  Format f{format, format + formatLength};
  Layout layout;
  Option o;
  std::size_t total = 0;
  while (NextOption(L, f, layout, o)) {
    if (o.code == 's' || (o.code == 'c' && o.size == 0)) {
      luaL_argerror(L, 1, "options 's' and 'c0' have no fixed size");
    }
    // Counts padding as Pack does: "!4bi4" is 1 byte, 3 of padding and 4 more, so 8.
    const std::size_t step = Padding(L, total, o, layout) + o.size;
    if (step > std::numeric_limits<std::size_t>::max() - total) luaL_error(L, "format size too large");
    total += step;
  }
  lua_pushnumber(L, static_cast<lua_Number>(total));
  return 1;
}

// The null pair marks the end of the list for luaL_register.
const luaL_Reg kFunctions[] = {
    {"pack", Pack},
    {"unpack", Unpack},
    {"size", Size},
    {nullptr, nullptr},
};

}  // namespace

// C linkage keeps the name unmangled, as Lua's loader looks modules up by luaopen_ names.
// luaL_register leaves the library table on the stack, and that is the one result.
extern "C" int luaopen_struct(lua_State* L) {
  luaL_register(L, "struct", kFunctions);
  return 1;
}
