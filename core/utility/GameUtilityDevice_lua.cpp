// GameUtility's device and platform operations for scripts: functions, plus the read-only
// variables IsNetworkReachable and IsReachableViaLan. BundleHook and UnloadPackage are one
// function chosen by the argument count (none, or one text), under either name.
// Application.version reads GameUtility.GetVersionString for scripts, not the engine's version.
#include "core/files/GameUtility.h"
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
  return {GameUtility::CallScriptFunction(table.value, function.value, args.values())};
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
    m.Function(name, [] { GameUtility::BundleHook(); })
        .Function(name, [](std::string_view folder) { GameUtility::UnloadPackage(folder); });
  };
  auto m = luakit::ModuleBuilder::StaticsOf(state, "GameUtility");
  m.Function("GetDeviceId", [](bool) { return GameUtility::GetDeviceId(); })
      .Function("GetVersionString", &GameUtility::GetVersionString)
      .Function("InfoPlistValue", &GameUtility::InfoPlistValue)
      .Function("ShareText", &GameUtility::ShareText)
      .Function("ShareImage", &GameUtility::ShareImage)
      .ReadOnly("IsNetworkReachable", &GameUtility::IsNetworkReachable)
      .ReadOnly("IsReachableViaLan", &GameUtility::IsReachableViaLan)
      .Function("Log", &GameUtility::Log)
      .Function("CallScriptFunction", &CallScriptFunction)
      .Function("CollectGarbage", &GameUtility::CollectGarbage)
      .Function("CleanupMemory", &GameUtility::CleanupMemory)
      .Function("ShowLoading", &GameUtility::ShowLoading)
      .Function("SetLoadingState",
                [](bool active, const std::optional<std::string>& trigger) {  // nil: no trigger
                  GameUtility::SetLoadingState(active, trigger.value_or(""));
                })
      .Function("HttpGetText",
                [](const std::optional<std::string>& url, GameUtility::TextCallback callback) {
                  if (url) GameUtility::HttpGetText(*url, std::move(callback));
                })
      .Function("HttpGet", [](const std::string& url, luakit::ScriptFunctionRef f) { GameUtility::HttpGet(url, std::move(f)); })
      .Function("HttpGetRoutine",
                [](const std::string& url, luakit::ScriptFunctionRef f) {
                  return std::make_shared<ScriptRoutine>(GameUtility::HttpGetRoutine(url, std::move(f)));
                })
      .Function("ResetBundles", &GameUtility::ResetBundles)
      .Function("ResetBundlesNow", &GameUtility::ResetBundlesNow)
      .Function("SetKeepList", &GameUtility::SetKeepList)
      .Function("LoadBundle",
                [](std::string_view name, luakit::ScriptFunctionRef f) {
                  GameUtility::LoadBundle(name, [f = std::move(f)] { RunWhenAlive(f); });
                })
      .Function("PreloadBundles", &GameUtility::PreloadBundles)
      .Function("ReleaseBundle", &GameUtility::ReleaseBundle);
  bundleHook(m, "BundleHook");
  bundleHook(m, "UnloadPackage");

  // The engine's version as scripts read it is the full version string.
  luakit::Module(state, "Application").ReadOnly("version", &GameUtility::GetVersionString);
}

}  // namespace core
