/*
 * Gives the installer's version check and its version record one common source.
 */
#include "content/install/ApplicationVersion.h"

#include "core/utility/DeviceUtility.h"

namespace content {

std::string ApplicationVersionString() { return core::DeviceUtility::GetVersionString(); }

}  // namespace content
