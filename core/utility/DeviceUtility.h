#pragma once
// Device and platform operations as scripts call them through the GameUtility module: the device
// id, the version string, Info.plist values, sharing, reachability, logging, script calls, memory
// clean-ups, the loading panel, the GET helpers and the bundle shortcuts. The keychain, Info.plist
// and share sheet are the installed DeviceServices; the bundle manager, prefab loader and loading
// panel are HostHooks slots.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/CoreSettings.h"
#include "engine/Coroutine.h"
#include "luakit/ScriptRef.h"
#include "luakit/ScriptValue.h"

namespace core {

// A manager that an operation goes through does not exist (the bundle manager, the prefab
// loader, the script host for the resets, the coroutine host for the GET helpers).
class MissingManagerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DeviceUtility {
 public:
  // The id kept in the player preferences and the keychain item, each repaired from the other;
  // a new one comes from the engine when neither holds a valid id (10 characters or more).
  static std::string GetDeviceId();
  // The application version, then '.' and the bundle version when there is one.
  static std::string GetVersionString();
  static std::optional<std::string> InfoPlistValue(std::string_view key);
  static void ShareText(std::string_view text, std::string_view url);
  // Image bytes go to the share sheet in standard base64; none shares nothing.
  static void ShareImage(std::string_view text, const std::optional<std::string>& image);
  static bool IsNetworkReachable();
  static bool IsReachableViaLan();
  // On the game log; levels 1, 2, 4, 8.
  static void Log(int32_t level, std::string_view text);
  // ScriptHost.CallGlobal of "table.function"; none without a script host or such a function.
  static std::optional<luakit::ScriptValues> CallScriptFunction(std::string_view table, std::string_view function,
                                                                const luakit::ScriptValues& args);
  // Starts the engine's unused-asset sweep, then a full Lua collection when there is a script host.
  static void CollectGarbage();
  // The prefab loader's clean-up (MissingManagerError without one), then a full Lua collection.
  static void CleanupMemory();
  // Nothing while there is no loading panel.
  static void ShowLoading(bool visible);
  static void SetLoadingState(bool active, std::string_view trigger);

  // GET helpers on the coroutine host (MissingManagerError without one), each request limited
  // to the time-out and to a reply of the web limits' size (a larger one is a network error).
  // HttpGetText calls back (url, text) on success only and only for URLs beginning with "http";
  // HttpGet calls (text, true) or (error, false) while the function lives.
  using TextCallback = std::function<void(const std::string& url, const std::string& text)>;
  static void HttpGetText(const std::string& url, TextCallback callback,
                          int timeoutSeconds = settings::kHttpGetTimeoutSeconds);
  static void HttpGet(const std::string& url, luakit::ScriptFunctionRef function,
                      int timeoutSeconds = settings::kHttpGetTimeoutSeconds);
  static engine::Coroutine HttpGetRoutine(std::string url, luakit::ScriptFunctionRef function,
                                          int timeoutSeconds = settings::kHttpGetTimeoutSeconds);

  // Bundle shortcuts to the bundle manager (MissingManagerError without one). The resets first
  // unload the script bundles (MissingManagerError without a script host).
  static void ResetBundles();
  static void ResetBundlesNow();
  static void BundleHook();
  static void UnloadPackage(std::string_view folder);
  static void SetKeepList(const std::vector<std::string>& names);
  // `loaded` runs with no arguments once the load has finished, also for a loaded bundle.
  static void LoadBundle(std::string_view name, std::function<void()> loaded);
  static void PreloadBundles(const std::vector<std::string>& names);
  static void ReleaseBundle(std::string_view name);
};

}  // namespace core
