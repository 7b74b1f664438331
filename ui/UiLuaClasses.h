#pragma once
// The presentation subsystem's list for scripts: every area's registration functions (declared
// in the area's own list header) and the function that calls them all.
#include "ui/animation/AnimationLuaClasses.h"
#include "ui/arabic/ArabicLuaClasses.h"
#include "ui/audio/AudioLuaClasses.h"
#include "ui/capture/CaptureLuaClasses.h"
#include "ui/controls/ControlsLuaClasses.h"
#include "ui/effects/EffectsLuaClasses.h"
#include "ui/screens/ScreensLuaClasses.h"
#include "ui/tableview/TableViewLuaClasses.h"

namespace ui {

void RegisterUiClasses(lua_State* L);

}  // namespace ui
