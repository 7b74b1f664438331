#include "content/install/ApplicationVersion.h"

#include "core/files/GameUtility.h"

namespace content {

std::string ApplicationVersionString() { return core::GameUtility::GetVersionString(); }

}  // namespace content
