// The phone stand-in's readers on any bytes: keychain files, property lists, base64, URLs,
// images and keyed archives. None may crash or hang; what reads writes back and reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/ios/Foundation.h"
#include "sim/ios/KeyedArchiver.h"
#include "sim/ios/Keychain.h"
#include "sim/ios/MainBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto items = sim::Keychain::ParseItems(text)) {
    auto again = sim::Keychain::ParseItems(sim::Keychain::FormatItems(*items));
    if (!again || *again != *items) std::abort();
  }
  sim::ParsePlist(text);
  if (auto bytes = sim::Base64Decode(text)) {
    if (sim::Base64Decode(sim::Base64Encode(*bytes)) != *bytes) std::abort();
  }
  sim::Url::FromString(text);
  sim::Image::FromData(text);
  if (auto t = sim::KeyedArchiver::UnarchivedText(text)) {
    if (sim::KeyedArchiver::ArchivedText(*t) != text) std::abort();
  }
  return 0;
}
