#include "content/ApplicationVersion.h"

#include "core/utility/DeviceUtility.h"

namespace content {

std::string ApplicationVersionString() { return core::DeviceUtility::GetVersionString(); }

}  // namespace content
