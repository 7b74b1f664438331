#include "sim/ios/KeyedArchiver.h"

#include <cstdint>

namespace sim {

namespace {
constexpr std::string_view kMagic{"karchive\x01NSString", 18};
constexpr size_t kLengthBytes = 8;
}  // namespace

std::string KeyedArchiver::ArchivedText(std::string_view text) {
  std::string out(kMagic);
  uint64_t n = text.size();
  for (size_t i = 0; i < kLengthBytes; ++i) out.push_back(static_cast<char>((n >> (8 * (kLengthBytes - 1 - i))) & 0xff));
  out.append(text);
  return out;
}

std::optional<std::string> KeyedArchiver::UnarchivedText(std::string_view data) {
  if (data.size() < kMagic.size() + kLengthBytes || data.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  uint64_t n = 0;
  for (size_t i = 0; i < kLengthBytes; ++i) n = (n << 8) | static_cast<unsigned char>(data[kMagic.size() + i]);
  std::string_view body = data.substr(kMagic.size() + kLengthBytes);
  if (n != body.size()) return std::nullopt;
  return std::string(body);
}

}  // namespace sim
