#include "engine/SystemInfo.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>

namespace engine {

namespace {
struct DeviceIdentity {
  std::mutex mutex;
  std::string fixed;
  std::string random;
};
DeviceIdentity& Identity() {
  static DeviceIdentity identity;
  return identity;
}

// A version-4 UUID in upper case, as the phone formats its vendor identifier.
std::string RandomUuid() {
  std::random_device device;
  std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device());
  uint64_t hi = bits(), lo = bits();
  hi = (hi & ~0xF000ull) | 0x4000ull;
  lo = (lo & ~(0xC0ull << 56)) | (0x80ull << 56);
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}
}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
  auto& id = Identity();
  std::lock_guard lock(id.mutex);
  if (!id.fixed.empty()) return id.fixed;
  if (id.random.empty()) id.random = RandomUuid();
  return id.random;
}

void SystemInfo::SetDeviceUniqueIdentifier(std::string value) {
  auto& id = Identity();
  std::lock_guard lock(id.mutex);
  id.fixed = std::move(value);
}

}  // namespace engine
