#pragma once
// The core's list for scripts: every area's registration functions (declared in the area's own
// list header), the function that calls them all, and the hook through which the executable
// adds the other subsystems' lists.
#include <functional>

#include "core/log/LogLuaClasses.h"
#include "core/script/ScriptLuaClasses.h"
#include "core/settings/SettingsLuaClasses.h"
#include "core/startup/StartupLuaClasses.h"
#include "core/utility/UtilityLuaClasses.h"

namespace core {

// Called by RegisterCoreClasses (core/script/ScriptLuaClasses.h) after the core's own classes
// (the core cannot name the other subsystems).
void SetSubsystemClassRegistration(std::function<void(lua_State*)> registerClasses);

}  // namespace core
