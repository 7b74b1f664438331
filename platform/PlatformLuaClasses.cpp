#include "platform/PlatformLuaClasses.h"

namespace platform {

void RegisterPlatformClasses(lua_State* L) { BindClipboardBridge(L); }

}  // namespace platform
