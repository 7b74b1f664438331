#pragma once
// The host's static utility library: the folders the host stands on, and file, directory and
// hashing operations. Scripts call the same operations through the binding.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings/CoreSettings.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "luakit/ScriptRef.h"
#include "luakit/ScriptValue.h"

namespace core {

// A file could not be read.
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Bytes are not in the format the operation reads (a bad gzip stream, bad UTF-16).
class DataFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A gzip stream expands past the output limit (settings::kGunzipOutputLimit by default).
class GunzipLimitError : public DataFormatError {
 public:
  using DataFormatError::DataFormatError;
};

// A value cannot be converted: an unparsable text or a kind of value without a conversion.
class ValueConversionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
// A number (or the number a text holds) lies outside the target's range.
class ValueOverflowError : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};
// A sibling was asked of an object that has no parent.
class NoParentError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
// The operation needs an event system and none is current.
class NoEventSystemError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A manager that an operation goes through does not exist (the bundle manager, the prefab
// loader, the script host for the resets, the coroutine host for the GET helpers).
class MissingManagerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A script value as the binding hands it over: none, a boolean, a number, a text, or another
// kind (a table, a function, an engine object), named by its type for the error message.
struct OtherValue {
  std::string typeName;
};
using AnyValue = std::variant<std::monostate, bool, double, std::string, OtherValue>;

class GameUtility {
 public:
  // Folders; computed on every call from the engine's paths.
  static std::string DataRoot();
  static std::string PersistentRoot();
  static std::string PackageRoot();
  // Null brings back the streaming-assets folder; an empty text counts as set.
  static void SetPackageRoot(std::optional<std::string> path);
  static std::string StreamingRoot();
  static std::string PlatformFolder();

  // File operations; a null path is std::nullopt.
  static bool EnsureDirectory(const std::optional<std::string>& path);
  static bool FileExists(const std::optional<std::string>& path);
  static bool DirectoryExists(const std::optional<std::string>& path);
  static bool DeleteFile(const std::optional<std::string>& path);
  static bool ClearDirectory(const std::optional<std::string>& path);
  static std::optional<std::vector<std::string>> ListSubdirectories(const std::optional<std::string>& path);
  // UTF-8 unless a byte-order mark names UTF-16 or UTF-32; throws FileReadError or DataFormatError.
  static std::string ReadText(const std::string& path);
  // ReadText's decoding of a file's bytes: the mark removed, UTF-16 and UTF-32 made UTF-8 (a lone
  // surrogate or a value past U+10FFFF becomes U+FFFD); throws DataFormatError for a length that
  // is not whole code units.
  static std::string DecodeText(std::string bytes);

  static std::string StringMd5(std::string_view text);
  // Throws FileReadError with a fixed prefix.
  static std::string FileMd5(const std::string& path);
  // Empty for no data; throws DataFormatError for a bad stream and GunzipLimitError once the
  // output passes `limit` bytes.
  static std::string GunzipText(std::string_view data);
  static std::string GunzipText(std::string_view data, std::size_t limit);
  static int32_t CheckEditorContent();

  // Values. Numbers round to the nearest integer, halfway to even; texts are parsed as decimal
  // integers with surrounding white space. Throw ValueConversionError or ValueOverflowError.
  static int32_t ToInt(const AnyValue& value);
  static int64_t ToLong(const AnyValue& value);
  // To single precision first, then to 2 decimal places (halfway to even).
  static float ToRoundedFloat(const AnyValue& value);
  // Both ends included.
  static float RandomFloat(float min, float max);
  // max excluded.
  static int32_t RandomInt(int32_t min, int32_t max);
  static std::string TextAfterUnderscore(std::string_view text);

  // Time.
  static int64_t UnixTimeMillis();
  // Local date and time, "MM/dd/yyyy HH:mm:ss".
  static std::string NowString();
  static bool AlwaysTrue() { return true; }
  static void Ignore(std::string_view) {}

  // Scene objects. A missing transform or object throws engine::MissingReferenceError.
  static engine::Ref<engine::GameObject> FindChild(const engine::Ref<engine::Transform>& transform, std::string_view path);
  static engine::Ref<engine::GameObject> FindChild(const engine::Ref<engine::GameObject>& go, std::string_view path);
  // Throws NoParentError when the transform is a root.
  static engine::Ref<engine::GameObject> FindSibling(const engine::Ref<engine::Transform>& transform, std::string_view path);
  static engine::Ref<engine::GameObject> FindSibling(const engine::Ref<engine::GameObject>& go, std::string_view path);
  // Destroys every child's game object at the end of the frame; a missing transform: nothing.
  static void DestroyChildren(const engine::Ref<engine::Transform>& transform);
  // The object's canvas (a new one sorts on its own) gets the sorting order.
  static void SetCanvasOrder(const engine::Ref<engine::GameObject>& go, int32_t order);
  // Destroys the object's canvas after 0.1 s; nothing without one.
  static void RemoveCanvas(const engine::Ref<engine::GameObject>& go);
  // Fills the corners (4 needed); a missing rect transform leaves them unchanged.
  static void GetWorldCorners(const engine::Ref<engine::RectTransform>& rect, std::span<engine::Vector3> corners);
  // Appends an option; the caption is not refreshed.
  static void AddDropdownOption(const engine::Ref<engine::Dropdown>& dropdown, std::string text);
  static void ClearDropdownOptions(const engine::Ref<engine::Dropdown>& dropdown);
  // Throws NoEventSystemError when no event system is current.
  static void SetDragThreshold(int32_t pixels);

  // Device and platform. The keychain, Info.plist and share sheet are the installed
  // DeviceServices; the bundle manager, prefab loader and loading panel are HostHooks slots.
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
  // to the time-out. HttpGetText calls back (url, text) on success only and only for URLs
  // beginning with "http"; HttpGet calls (text, true) or (error, false) while the function lives.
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

  // Generic component helpers (not for scripts).
  // Destroys every T on the object at the end of the frame, then adds a new T; null for no object.
  template <class T>
  static engine::Ref<T> AddFreshComponent(const engine::Ref<engine::GameObject>& go);
  template <class T>
  static engine::Ref<T> AddFreshComponent(const engine::Ref<engine::Component>& component);
  // The T of the object found at the path; null for a missing object or nothing found.
  template <class T>
  static engine::Ref<T> FindComponent(const engine::Ref<engine::Transform>& transform, std::string_view path);
  template <class T>
  static engine::Ref<T> FindComponent(const engine::Ref<engine::GameObject>& go, std::string_view path);
  // Below a component's transform; a missing component or nothing found throws
  // engine::MissingReferenceError.
  template <class T, class C>
    requires(std::is_base_of_v<engine::Component, C> && !std::is_base_of_v<engine::Transform, C>)
  static engine::Ref<T> FindComponent(const engine::Ref<C>& component, std::string_view path);

 private:
  static std::optional<std::string> packageRootOverride_;
};

template <class T>
engine::Ref<T> GameUtility::AddFreshComponent(const engine::Ref<engine::GameObject>& go) {
  auto owner = go.lock();
  if (!owner) return {};
  for (auto& old : owner->GetComponents<T>())
    if (old) engine::Object::Destroy(old.get());
  return owner->AddComponent<T>();
}

template <class T>
engine::Ref<T> GameUtility::AddFreshComponent(const engine::Ref<engine::Component>& component) {
  auto c = component.lock();
  return c ? AddFreshComponent<T>(c->gameObject()) : engine::Ref<T>();
}

template <class T>
engine::Ref<T> GameUtility::FindComponent(const engine::Ref<engine::Transform>& transform, std::string_view path) {
  auto t = transform.lock();
  if (!t) return {};
  auto found = t->Find(path);
  if (!found) return {};
  auto go = found->gameObject().lock();
  return go ? go->template GetComponent<T>() : engine::Ref<T>();
}

template <class T>
engine::Ref<T> GameUtility::FindComponent(const engine::Ref<engine::GameObject>& go, std::string_view path) {
  auto g = go.lock();
  return g ? FindComponent<T>(g->transform(), path) : engine::Ref<T>();
}

template <class T, class C>
  requires(std::is_base_of_v<engine::Component, C> && !std::is_base_of_v<engine::Transform, C>)
engine::Ref<T> GameUtility::FindComponent(const engine::Ref<C>& component, std::string_view path) {
  auto found = component->transform()->Find(path);  // throws MissingReferenceError when missing
  return found->gameObject()->template GetComponent<T>();
}

}  // namespace core
