#pragma once
// The core's list for scripts: every area's registration functions (declared in the area's own
// list header); RegisterCoreClasses calls them all, then HostHooks::subsystemClasses, through
// which the executable adds the other subsystems' lists (the core cannot name them).
#include "core/log/LogLuaClasses.h"
#include "core/script/ScriptLuaClasses.h"
#include "core/settings/SettingsLuaClasses.h"
#include "core/startup/StartupLuaClasses.h"
#include "core/utility/UtilityLuaClasses.h"

namespace core {

}  // namespace core
