// PrefabLoader and BundleManager for scripts. A prefab's Lua function gets the instance's
// LuaComponent table when its root has one, else the instance, and nil for a failure; a function
// whose reference is no longer alive is not called.
#include <optional>

#include "content/BundleManager.h"
#include "content/ContentLuaClasses.h"
#include "content/PrefabLoader.h"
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

BundleManager::Callback ToBundleCallback(Function fn) {
  if (!fn) return {};
  return [fn = std::move(*fn)](std::shared_ptr<BundleRecord> record) {
    if (!fn.IsAlive()) return;
    fn.Call({record ? luakit::ScriptValue(record->Name) : luakit::ScriptValue()});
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

void RegisterBundleManager(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  // The callback of LoadBundle receives the bundle's name as it was registered, or nil.
  luakit::Class<BundleManager>(state, "BundleManager")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return BundleManager::Instance(); })
      .Static("EmptyHook", [] { BundleManager::EmptyHook(); })
      .Method("LoadBundle", [](BundleManager& m, const std::string& name, Function fn) { m.LoadBundle(name, ToBundleCallback(std::move(fn))); })
      .Method("LoadBundleSync", [](BundleManager& m, const std::string& name) { return m.LoadBundleSync(name) != nullptr; })
      .Method("ReleaseBundle", [](BundleManager& m, const std::string& name, std::optional<bool> deps) {
        return m.ReleaseBundle(name, deps.value_or(true));
      })
      .Method("IsLoaded", [](const BundleManager& m, const std::string& name) { return m.IsLoaded(name); })
      .Method("IsQueued", [](const BundleManager& m, const std::string& name) { return m.IsQueued(name); })
      .Method("SetKeepList", &BundleManager::SetKeepList)
      .Method("AddToKeepList", &BundleManager::AddToKeepList)
      .Method("RemoveFromKeepList", &BundleManager::RemoveFromKeepList)
      .Method("ClearKeepList", &BundleManager::ClearKeepList)
      .Method("Reset", &BundleManager::Reset)
      .Method("ResetAsync", &BundleManager::ResetAsync)
      .Method("UnloadPackage", &BundleManager::UnloadPackage)
      .Method("ResolveBundleName", [](const BundleManager& m, const std::string& name) { return m.ResolveBundleName(name); })
      .ReadOnly("IsUnloading", &BundleManager::IsUnloading);
}

}  // namespace content
