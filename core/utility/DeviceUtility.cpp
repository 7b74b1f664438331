// Device and platform operations: the device id, the version string, Info.plist values, sharing,
// reachability, logging, script calls, memory clean-ups, the loading-panel and bundle shortcuts,
// and the two GET helpers.
#include "core/utility/DeviceUtility.h"

#include <cctype>
#include <exception>
#include <string>

#include "core/log/GameLog.h"
#include "core/script/CoroutineHost.h"
#include "core/script/ScriptHost.h"
#include "core/utility/DeviceServices.h"
#include "core/utility/HostHooks.h"
#include "engine/Application.h"
#include "engine/assets/Resources.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/SystemInfo.h"
#include "engine/web/WebRequest.h"

namespace core {

namespace {

bool ValidDeviceId(const std::optional<std::string>& id) {
  return id && id->size() >= settings::kMinimumDeviceIdLength;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                 static_cast<uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(v >> shift) & 63];
  }
  if (size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Named(std::string_view operation, std::string_view problem) {
  return std::string(operation) + std::string(problem);
}

BundleShortcuts& BundleManagerFor(std::string_view operation) {
  BundleShortcuts* manager = HostHooks::bundleManager.Call();
  if (!manager) throw MissingManagerError(Named(operation, settings::kNoBundleManager));
  return *manager;
}

ScriptHost& ScriptHostFor(std::string_view operation) {
  ScriptHost* host = ScriptHost::Instance();
  if (!host) throw MissingManagerError(Named(operation, settings::kNoScriptHost));
  return *host;
}

CoroutineHost& CoroutineHostFor(std::string_view operation) {
  auto host = CoroutineHost::Instance();
  if (!host) throw MissingManagerError(Named(operation, settings::kNoCoroutineHost));
  return *host;
}

void CollectLuaGarbage() {
  if (ScriptHost* host = ScriptHost::Instance()) host->CollectGarbage();
}

bool BeginsWithHttp(const std::string& url) {
  // Ignoring case: a URL's scheme is case-insensitive ("HTTP://" is a web address the request
  // fetches), and a case-sensitive test would drop such a URL with no request, callback or line.
  if (url.size() < settings::kHttpPrefix.size()) return false;
  for (size_t i = 0; i < settings::kHttpPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != settings::kHttpPrefix[i]) return false;
  return true;
}

engine::Coroutine HttpGetTextRoutine(std::string url, DeviceUtility::TextCallback callback, int timeoutSeconds) {
  auto request = engine::WebRequest::Get(url);
  request->SetTimeoutSeconds(timeoutSeconds);
  request->LimitReplySize();  // a larger reply is a network error
  co_await engine::WaitFor(request->SendWebRequest());
  if (!request->error().empty() || !callback) co_return;  // failures are dropped silently
  try {
    callback(url, request->downloadedBytes());
  } catch (const std::exception& e) {
    GameLog::Instance()->Error(e.what());
  }
}

}  // namespace

// ---- device id and version ----

std::string DeviceUtility::GetDeviceId() {
  const std::string key(settings::kDeviceIdKey);
  auto services = DeviceServices::For("GameUtility.GetDeviceId");
  auto load = [&]() -> std::optional<std::string> { return services ? services->KeychainLoadValue() : std::nullopt; };
  // The save replaces the item in place, so the old one stays until the new one is saved (the
  // delete before it would lose the keychain's id to a failed save); with no id to save, the
  // stale item goes.
  auto replace = [&](const std::string& id) {
    if (!services) return;
    if (id.empty())
      services->KeychainDeleteValue();
    else
      services->KeychainSaveValue(id);
  };

  std::optional<std::string> stored = engine::PlayerPrefs::GetString(key, "");
  if (ValidDeviceId(stored)) {
    if (load() != stored) replace(*stored);  // the preference wins and is copied to the keychain
    return *stored;
  }
  if (auto kept = load(); ValidDeviceId(kept)) {  // after a reinstall: the keychain's id comes back
    engine::PlayerPrefs::SetString(key, *kept);
    return *kept;
  }
  std::string fresh = engine::SystemInfo::deviceUniqueIdentifier();
  replace(fresh);
  engine::PlayerPrefs::SetString(key, fresh);
  return fresh;
}

std::string DeviceUtility::GetVersionString() {
  std::string version = engine::Application::version();
  auto services = DeviceServices::For("GameUtility.GetVersionString");
  std::optional<std::string> bundle = services ? services->GetBundleVersion() : std::nullopt;
  if (!bundle || bundle->empty()) return version;
  return version + std::string(settings::kVersionSeparator) + *bundle;
}

std::optional<std::string> DeviceUtility::InfoPlistValue(std::string_view key) {
  auto services = DeviceServices::For("GameUtility.InfoPlistValue");
  return services ? services->GetInfoPlistValue(key) : std::nullopt;
}

// ---- sharing, reachability, log ----

void DeviceUtility::ShareText(std::string_view text, std::string_view url) {
  if (auto services = DeviceServices::For("GameUtility.ShareText")) services->ShareContent(text, url, "");
  engine::Debug::Log(settings::kShareLogLine);
}

void DeviceUtility::ShareImage(std::string_view text, const std::optional<std::string>& image) {
  engine::Debug::Log(settings::kShareLogLine);
  if (!image) return;
  if (auto services = DeviceServices::For("GameUtility.ShareImage")) services->ShareContent(text, "", Base64(*image));
  engine::Debug::Log(settings::kShareLogLine);
}

bool DeviceUtility::IsNetworkReachable() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool DeviceUtility::IsReachableViaLan() {
  return engine::Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

void DeviceUtility::Log(int32_t level, std::string_view text) { GameLog::Instance()->Log(level, text); }

// ---- scripts and memory ----

std::optional<luakit::ScriptValues> DeviceUtility::CallScriptFunction(std::string_view table, std::string_view function,
                                                                    const luakit::ScriptValues& args) {
  ScriptHost* host = ScriptHost::Instance();
  if (!host) return std::nullopt;
  std::string name = std::string(table) + std::string(settings::kScriptFunctionSeparator) + std::string(function);
  return host->CallGlobal(name, args);
}

void DeviceUtility::CollectGarbage() {
  // Nothing of the host lives on a collected heap: the engine's sweep and Lua's remain.
  engine::Resources::UnloadUnusedAssets();
  CollectLuaGarbage();
}

void DeviceUtility::CleanupMemory() {
  PrefabCleanup* loader = HostHooks::prefabLoader.Call();
  if (!loader) throw MissingManagerError(Named("GameUtility.CleanupMemory", settings::kNoPrefabLoader));
  loader->StartCleanup();
  CollectLuaGarbage();
}

void DeviceUtility::ShowLoading(bool visible) {
  if (LoadingPanelControl* panel = HostHooks::loadingPanel.Call()) panel->SetVisible(visible);
}

void DeviceUtility::SetLoadingState(bool active, std::string_view trigger) {
  if (LoadingPanelControl* panel = HostHooks::loadingPanel.Call()) panel->SetState(active, trigger);
}

// ---- GET helpers ----

void DeviceUtility::HttpGetText(const std::string& url, TextCallback callback, int timeoutSeconds) {
  if (!BeginsWithHttp(url)) return;
  CoroutineHostFor("GameUtility.HttpGetText").StartCoroutine(HttpGetTextRoutine(url, std::move(callback), timeoutSeconds));
}

void DeviceUtility::HttpGet(const std::string& url, luakit::ScriptFunctionRef function, int timeoutSeconds) {
  CoroutineHostFor("GameUtility.HttpGet").StartCoroutine(HttpGetRoutine(url, std::move(function), timeoutSeconds));
}

engine::Coroutine DeviceUtility::HttpGetRoutine(std::string url, luakit::ScriptFunctionRef function, int timeoutSeconds) {
  auto request = engine::WebRequest::Get(url);
  request->SetTimeoutSeconds(timeoutSeconds);
  request->LimitReplySize();  // a larger reply is a network error
  co_await engine::WaitFor(request->SendWebRequest());
  if (!function.IsAlive()) co_return;
  if (request->error().empty())
    function.Call({request->downloadedBytes(), true});
  else
    function.Call({request->error(), false});
}

// ---- bundle shortcuts ----

void DeviceUtility::ResetBundles() {
  ScriptHostFor("GameUtility.ResetBundles").UnloadScriptBundles();
  BundleManagerFor("GameUtility.ResetBundles").ResetAsync();
}

void DeviceUtility::ResetBundlesNow() {
  ScriptHostFor("GameUtility.ResetBundlesNow").UnloadScriptBundles();
  BundleManagerFor("GameUtility.ResetBundlesNow").Reset();
}

void DeviceUtility::BundleHook() { BundleManagerFor("GameUtility.BundleHook").EmptyHook(); }

void DeviceUtility::UnloadPackage(std::string_view folder) { BundleManagerFor("GameUtility.UnloadPackage").UnloadPackage(folder); }

void DeviceUtility::SetKeepList(const std::vector<std::string>& names) {
  BundleManagerFor("GameUtility.SetKeepList").SetKeepList(names);
}

void DeviceUtility::LoadBundle(std::string_view name, std::function<void()> loaded) {
  BundleManagerFor("GameUtility.LoadBundle").LoadBundle(name, std::move(loaded));
}

void DeviceUtility::PreloadBundles(const std::vector<std::string>& names) {
  auto& manager = BundleManagerFor("GameUtility.PreloadBundles");
  for (const auto& name : names) manager.LoadBundle(name, nullptr);
}

void DeviceUtility::ReleaseBundle(std::string_view name) { BundleManagerFor("GameUtility.ReleaseBundle").ReleaseBundle(name); }

}  // namespace core
