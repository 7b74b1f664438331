#include "content/ApplicationVersion.h"

#include "core/GameUtility.h"

namespace content {

std::string ApplicationVersionString() { return core::GameUtility::GetVersionString(); }

}  // namespace content
