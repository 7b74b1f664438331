#include "content/ApplicationVersion.h"

#include "engine/Application.h"

namespace content {

// The utility library's version string (application version + '.' + bundle version) is the one
// to use; until it is part of core this reads the engine's application version, which carries no
// bundle version. Switch: return core::GameUtility::GetVersionString();
std::string ApplicationVersionString() { return engine::Application::version(); }

}  // namespace content
