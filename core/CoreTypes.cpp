#include "core/CoreTypes.h"

#include "core/AppBootstrap.h"
#include "core/CoroutineHost.h"
#include "core/MainThreadQueue.h"
#include "core/NativeMessageReceiver.h"
#include "core/ScriptHost.h"
#include "engine/TypeRegistry.h"

namespace core {

void RegisterCoreComponentTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.Register<AppBootstrap>("AppBootstrap");
  r.Register<IdleManager>("IdleManager");
  r.Register<ScriptHost>("ScriptHost");
  r.Register<CoroutineHost>("CoroutineHost");
  r.Register<MainThreadQueue>("MainThreadQueue");
  r.Register<NativeMessageReceiver>("NativeMessageReceiver");
}

}  // namespace core
