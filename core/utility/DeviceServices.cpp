#include "core/utility/DeviceServices.h"

#include <string>

#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"

namespace core {

namespace {
std::shared_ptr<DeviceServices>& Slot() {
  static std::shared_ptr<DeviceServices> services;
  return services;
}
}  // namespace

void DeviceServices::Install(std::shared_ptr<DeviceServices> services) { Slot() = std::move(services); }

std::shared_ptr<DeviceServices> DeviceServices::Installed() { return Slot(); }

std::shared_ptr<DeviceServices> DeviceServices::For(std::string_view operation) {
  auto services = Slot();
  if (!services) engine::Debug::LogError(std::string(operation) + std::string(settings::kNoDeviceServices));
  return services;
}

}  // namespace core
