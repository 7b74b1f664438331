#include "core/CoreTypes.h"

#include "core/script/BackKeyHandler.h"
#include "core/script/CoroutineHost.h"
#include "core/script/LuaComponent.h"
#include "core/script/LuaEventForwarder.h"
#include "core/script/LuaObjectBinder.h"
#include "core/script/ScriptHost.h"
#include "core/startup/AppBootstrap.h"
#include "core/utility/MainThreadQueue.h"
#include "core/utility/NativeMessageReceiver.h"
#include "core/utility/PlatformServiceStub.h"
#include "core/utility/TextLocalizer.h"
#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"

namespace core {

void RegisterCoreComponentTypes() {
  auto& r = engine::TypeRegistry::Instance();
  r.Register<AppBootstrap>("AppBootstrap");
  r.Register<IdleManager>("IdleManager");
  r.Register<ScriptHost>("ScriptHost");
  r.Register<CoroutineHost>("CoroutineHost");
  r.Register<MainThreadQueue>("MainThreadQueue");
  r.Register<NativeMessageReceiver>("NativeMessageReceiver");
  r.Register<LuaComponent>("LuaComponent");
  r.AddField("LuaComponent", engine::MakeField("LuaClassName", &LuaComponent::LuaClassName));  // prefabs name the class
  r.Register<LuaObjectBinder>("LuaObjectBinder");
  r.RegisterAbstract<LuaEventForwarder>("LuaEventForwarder", "Behaviour");
  r.Register<LuaApplicationHandler>("LuaApplicationHandler", "LuaEventForwarder");
  r.Register<LuaDragHandler>("LuaDragHandler", "LuaEventForwarder");
  r.Register<LuaDropHandler>("LuaDropHandler", "LuaEventForwarder");
  r.Register<LuaPointerHandler>("LuaPointerHandler", "LuaEventForwarder");
  r.Register<LuaUpdateHandler>("LuaUpdateHandler", "LuaEventForwarder");
  r.Register<BackKeyHandler>("BackKeyHandler");
  r.Register<TextLocalizer>("TextLocalizer");
  r.Register<PlatformServiceStub>("PlatformServiceStub");
}

}  // namespace core
