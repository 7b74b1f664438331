#pragma once
// The content subsystem's list for scripts: every area's registration functions (declared in the
// area's own list header) and the function that calls them all.
#include "content/bundles/BundlesLuaClasses.h"
#include "content/download/DownloadLuaClasses.h"
#include "content/http/HttpLuaClasses.h"
#include "content/install/InstallLuaClasses.h"

namespace content {

void RegisterContentClasses(lua_State* L);

}  // namespace content
