// DeviceUtility on the GameUtility module for scripts: functions, plus the read-only
// variables IsNetworkReachable and IsReachableViaLan. BundleHook and UnloadPackage are one
// function chosen by the argument count (none, or one text), under either name.
// Application.version reads GameUtility.GetVersionString for scripts, not the engine's version.
#include "core/utility/DeviceUtility.h"
#include "core/script/CoroutineHost.h"
#include "core/script/ScriptRoutine.h"
#include "core/utility/UtilityLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"
#include "luakit/ScriptState.h"

namespace core {

namespace {
// CallScriptFunction(table, function, ...): the results as an array, nothing without a host or function.
luakit::MaybeResult<luakit::ScriptValues> CallScriptFunction(const luakit::Text& table, const luakit::Text& function,
                                                             luakit::Rest args) {
  return {DeviceUtility::CallScriptFunction(table.value, function.value, args.values())};
}

void StartOnCoroutineHost(ScriptRoutine& routine) {
  auto host = CoroutineHost::Instance();
  if (!host) throw MissingManagerError("ScriptRoutine.Start" + std::string(settings::kNoCoroutineHost));
  routine.Start(*host);
}

void RunWhenAlive(const luakit::ScriptFunctionRef& function) {
  if (function.IsAlive()) function.Call();
}
}  // namespace

void RegisterGameUtilityDevice(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<ScriptRoutine>(state, "ScriptRoutine")
      .ReadOnly("IsStarted", &ScriptRoutine::IsStarted)
      .Method("Start", [](ScriptRoutine& r, engine::Behaviour& owner) { r.Start(owner); })
      .Method("Start", &StartOnCoroutineHost);

  auto bundleHook = [](luakit::ModuleBuilder& m, std::string_view name) {
    m.Function(name, [] { DeviceUtility::BundleHook(); })
        .Function(name, [](std::string_view folder) { DeviceUtility::UnloadPackage(folder); });
  };
  auto m = luakit::ModuleBuilder::StaticsOf(state, "GameUtility");
  m.Function("GetDeviceId", [](bool) { return DeviceUtility::GetDeviceId(); })
      .Function("GetVersionString", &DeviceUtility::GetVersionString)
      .Function("InfoPlistValue", &DeviceUtility::InfoPlistValue)
      .Function("ShareText", &DeviceUtility::ShareText)
      .Function("ShareImage", &DeviceUtility::ShareImage)
      .ReadOnly("IsNetworkReachable", &DeviceUtility::IsNetworkReachable)
      .ReadOnly("IsReachableViaLan", &DeviceUtility::IsReachableViaLan)
      .Function("Log", &DeviceUtility::Log)
      .Function("CallScriptFunction", &CallScriptFunction)
      .Function("CollectGarbage", &DeviceUtility::CollectGarbage)
      .Function("CleanupMemory", &DeviceUtility::CleanupMemory)
      .Function("ShowLoading", &DeviceUtility::ShowLoading)
      .Function("SetLoadingState",
                [](bool active, const std::optional<std::string>& trigger) {  // nil: no trigger
                  DeviceUtility::SetLoadingState(active, trigger.value_or(""));
                })
      .Function("HttpGetText",
                [](const std::optional<std::string>& url, DeviceUtility::TextCallback callback) {
                  if (url) DeviceUtility::HttpGetText(*url, std::move(callback));
                })
      .Function("HttpGet", [](const std::string& url, luakit::ScriptFunctionRef f) { DeviceUtility::HttpGet(url, std::move(f)); })
      .Function("HttpGetRoutine",
                [](const std::string& url, luakit::ScriptFunctionRef f) {
                  return std::make_shared<ScriptRoutine>(DeviceUtility::HttpGetRoutine(url, std::move(f)));
                })
      .Function("ResetBundles", &DeviceUtility::ResetBundles)
      .Function("ResetBundlesNow", &DeviceUtility::ResetBundlesNow)
      .Function("SetKeepList", &DeviceUtility::SetKeepList)
      .Function("LoadBundle",
                [](std::string_view name, luakit::ScriptFunctionRef f) {
                  DeviceUtility::LoadBundle(name, [f = std::move(f)] { RunWhenAlive(f); });
                })
      .Function("PreloadBundles", &DeviceUtility::PreloadBundles)
      .Function("ReleaseBundle", &DeviceUtility::ReleaseBundle);
  bundleHook(m, "BundleHook");
  bundleHook(m, "UnloadPackage");

  // The engine's version as scripts read it is the full version string.
  luakit::Module(state, "Application").ReadOnly("version", &DeviceUtility::GetVersionString);
}

}  // namespace core
