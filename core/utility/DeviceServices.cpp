#include "core/utility/DeviceServices.h"

#include <string>

#include "core/settings/CoreSettings.h"
#include "core/utility/HostHooks.h"
#include "engine/Debug.h"

namespace core {

std::shared_ptr<DeviceServices> DeviceServices::For(std::string_view operation) {
  // Every use without services says so itself, so the hook's own warning is not needed.
  auto services = HostHooks::deviceServices.Peek();
  if (!services) engine::Debug::LogError(std::string(operation) + std::string(settings::kNoDeviceServices));
  return services;
}

}  // namespace core
