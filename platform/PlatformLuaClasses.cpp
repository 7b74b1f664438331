#include "platform/PlatformLuaClasses.h"

#include "engine/TypeRegistry.h"
#include "platform/AttributionTracker.h"
#include "platform/IAPBridge.h"
#include "platform/ShareResultReceiver.h"

namespace platform {

void RegisterPlatformComponentTypes() {
  auto& r = engine::TypeRegistry::Instance();
  r.Register<IAPBridge>(std::string(IAPBridge::kTypeName));
  r.Register<IAPCallbackReceiver>(std::string(IAPCallbackReceiver::kTypeName));
  r.Register<AttributionTracker>(std::string(AttributionTracker::kTypeName));
  r.Register<ShareResultReceiver>(std::string(ShareResultReceiver::kTypeName));
}

void RegisterPlatformClasses(lua_State* L) {
  RegisterClipboardBridge(L);
  RegisterIAPBridge(L);
  RegisterAttributionTracker(L);
  RegisterShareResultReceiver(L);
}

}  // namespace platform
