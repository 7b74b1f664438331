// PrefabLoader for scripts (the bundle manager is no class of theirs: they reach it through
// GameUtility's bundle shortcuts). A prefab's Lua function gets the instance's
// LuaComponent table when its root has one, else the instance, and nil for a failure; a function
// whose reference is no longer alive is not called.
#include <optional>

#include "content/bundles/BundlesLuaClasses.h"
#include "content/bundles/PrefabLoader.h"
#include "core/script/LuaComponent.h"
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"

namespace content {

namespace {
using Function = std::optional<luakit::ScriptFunctionRef>;

PrefabLoader::Delivery ToDelivery(Function fn) {
  if (!fn) return {};
  return [fn = std::move(*fn)](engine::Ref<engine::GameObject> instance) {
    if (!fn.IsAlive()) return;
    if (!instance) {
      fn.Call({luakit::ScriptValue()});
      return;
    }
    if (auto component = instance->GetComponent<core::LuaComponent>()) {
      fn.Call({luakit::ScriptValue(component->GetTable())});
      return;
    }
    fn.Call({luakit::ScriptValue(instance)});
  };
}

std::function<void(bool)> ToDone(Function fn) {
  if (!fn) return {};
  return [fn = std::move(*fn)](bool ok) {
    if (fn.IsAlive()) fn.Call({luakit::ScriptValue(ok)});
  };
}

}  // namespace

void RegisterPrefabLoader(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<PrefabLoader>(state, "PrefabLoader")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return PrefabLoader::Instance(); })
      .StaticReadOnly("IsBusy", [] { return PrefabLoader::IsBusy(); })
      .StaticReadOnly("UseResources", [] { return PrefabLoader::UseResources(); })
      .Static("LoadPrefabAsync", [](const std::string& path, Function fn) { PrefabLoader::LoadPrefabAsync(path, ToDelivery(std::move(fn))); })
      .Static("Preload", [](const std::string& path, Function fn) { PrefabLoader::Preload(path, ToDone(std::move(fn))); })
      .Static("ReleaseByPath", [](const std::string& path) { PrefabLoader::ReleaseByPath(path); })
      .Static("StartCleanup", [] { PrefabLoader::StartCleanup(); })
      .ReadOnly("PendingLoads", &PrefabLoader::PendingLoads)
      .ReadOnly("CleanupRunning", &PrefabLoader::CleanupRunning);
}

}  // namespace content
