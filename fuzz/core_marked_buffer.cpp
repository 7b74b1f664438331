// libFuzzer target for the marked-buffer decoder: any bytes through the native entry points and
// the value form, which must agree; and every input must survive an encode and decode.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/native/SignedBufferDecoder.h"

namespace {

// The seed corpus in fuzz/corpus/core_marked_buffer is encoded with this key.
constexpr std::string_view kFuzzKey = "fuzzing-key-0001";

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const core::SignedBufferDecoder decoder(kFuzzKey, nullptr);
  const std::span<const std::uint8_t> bytes(data, size);

  const auto value = decoder.TryDecode(bytes);
  std::size_t length = size;
  std::uint8_t* native = decoder.Decode(data, &length);
  Check(value.has_value() == (native != nullptr));
  if (native != nullptr) {
    Check(length == value->size() && length > 0 && native[length] == 0);
    Check(std::memcmp(native, value->data(), length) == 0);
    Check(length + 6 <= size);  // at least one padding-free word less than the payload
  } else {
    Check(length == 0);
  }
  decoder.Free(native);

  const auto kept = decoder.DecodeOrKeep(bytes);
  Check(value ? kept == *value
              : (kept.size() == size && std::equal(kept.begin(), kept.end(), data)));

  if (size > 0) {
    const auto marked = core::EncodeMarkedBuffer(bytes, kFuzzKey);
    const auto back = decoder.TryDecode(marked);
    Check(back && back->size() == size && std::equal(back->begin(), back->end(), data));
  }
  return 0;
}
