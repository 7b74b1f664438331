// AppleSignInBridge for scripts: Login(fn) (fn gets the result's JSON text) and
// GetCredentialState(userId, fn) (fn gets the state number), both answered on the main thread.
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"
#include "platform/AppleSignInBridge.h"
#include "platform/PlatformLuaClasses.h"

namespace platform {

void RegisterAppleSignInBridge(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Module(state, "AppleSignInBridge")
      .Function("Login", &AppleSignInBridge::Login)
      .Function("GetCredentialState", &AppleSignInBridge::GetCredentialState);
}

}  // namespace platform
