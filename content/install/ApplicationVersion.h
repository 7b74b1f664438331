#pragma once
// The application's version string as the installer compares it: the application version, then
// '.' and the bundle version when there is one.
#include <string>

namespace content {

std::string ApplicationVersionString();

}  // namespace content
