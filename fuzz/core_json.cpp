// The JSON reader on any bytes: it returns a value or throws JsonParseError, never crashes, hangs
// or leaks. What it reads is written and read back; from then on writing and reading is a fixed
// point. (The first write may merge keys: two keys that differ only in bytes that are not UTF-8
// both write as U+FFFD.) Text the strict reader takes, the lenient one reads as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json/JsonCodec.h"
#include "core/json/JsonStrictReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const core::JsonValue strict = core::JsonStrictReader::Read(text);
    if (!(core::JsonCodec::Deserialize(text) == strict)) std::abort();
  } catch (const core::JsonSyntaxError&) {
  }
  core::JsonValue value;
  try {
    value = core::JsonCodec::Deserialize(text);
  } catch (const core::JsonParseError&) {
    return 0;
  }
  std::string once = core::JsonCodec::Serialize(value);
  std::string twice = core::JsonCodec::Serialize(core::JsonCodec::Deserialize(once));
  std::string thrice = core::JsonCodec::Serialize(core::JsonCodec::Deserialize(twice));
  if (twice != thrice) std::abort();
  return 0;
}
