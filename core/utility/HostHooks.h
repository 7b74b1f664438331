#pragma once
// Every hook of the core: what it needs of higher subsystems and of the phone but cannot name
// (the managers of content/, net/ and ui/, the presentation's text shaper, the other subsystems'
// script classes, the device services of platform/). app/'s InstallSubsystems fills them all at
// start; tests fill them with fakes. A hook holds an interface (Hook<Interface>) or a function
// (Hook<R(Args...)>). An empty hook reads as "none": its first use logs one warning that names
// it (again only after the next Install or Reset), and each caller applies its own rule for none
// (an error raised, nothing done, nil for scripts). Hooks are filled at start, before other
// threads read them.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utility/DeviceServices.h"
#include "engine/Object.h"

struct lua_State;

namespace core {

// What every hook shares: its name, what happens without it, and the one warning when it is empty.
class HookBase {
 public:
  constexpr HookBase(std::string_view name, std::string_view withoutIt) : name_(name), withoutIt_(withoutIt) {}
  HookBase(const HookBase&) = delete;
  HookBase& operator=(const HookBase&) = delete;

  std::string_view Name() const { return name_; }
  // The line an empty hook logs (as a warning) on its first use.
  std::string EmptyLine() const;

 protected:
  void Rearm() { warned_.store(false); }
  void WarnEmpty() const;

 private:
  std::string_view name_;
  std::string_view withoutIt_;
  mutable std::atomic<bool> warned_{false};
};

// A hook over an interface: the executable installs an implementation.
template <class Interface>
class Hook : public HookBase {
 public:
  using HookBase::HookBase;

  void Install(std::shared_ptr<Interface> implementation) {
    implementation_ = std::move(implementation);
    Rearm();
  }
  void Reset() { Install(nullptr); }
  bool Installed() const { return implementation_ != nullptr; }
  // The implementation; null after the empty hook's warning.
  std::shared_ptr<Interface> Get() const {
    if (!implementation_) WarnEmpty();
    return implementation_;
  }
  // The implementation or null, with no warning: for a caller that reports every use itself.
  std::shared_ptr<Interface> Peek() const { return implementation_; }

 private:
  std::shared_ptr<Interface> implementation_;
};

// A hook over a function: the executable installs a callable.
template <class R, class... Args>
class Hook<R(Args...)> : public HookBase {
 public:
  using Function = std::function<R(Args...)>;
  using HookBase::HookBase;

  // An empty function empties the hook.
  void Install(Function function) {
    if (function) function_ = std::move(function);
    else function_.reset();
    Rearm();
  }
  void Reset() { Install(nullptr); }
  bool Installed() const { return function_.has_value(); }
  // The function; null after the empty hook's warning.
  const Function* Get() const {
    if (!function_) WarnEmpty();
    return function_ ? &*function_ : nullptr;
  }
  // The function's result; an empty hook gives R{} (nothing for void) after its warning.
  template <class... CallArgs>
  R Call(CallArgs&&... args) const {
    if (const Function* f = Get()) return (*f)(std::forward<CallArgs>(args)...);
    return R();
  }

 private:
  std::optional<Function> function_;  // optional: a hook is built at compile time (constinit)
};

// The managers' operations behind GameUtility's bundle shortcuts.
class BundleShortcuts {
 public:
  virtual ~BundleShortcuts() = default;
  virtual void ResetAsync() = 0;
  virtual void Reset() = 0;
  virtual void EmptyHook() = 0;
  virtual void UnloadPackage(std::string_view folder) = 0;
  virtual void SetKeepList(const std::vector<std::string>& names) = 0;
  // `loaded` runs once the load has finished, whatever its record; null: no callback.
  virtual void LoadBundle(std::string_view name, std::function<void()> loaded) = 0;
  // Releases the bundle with its dependencies; whether it was given back is dropped.
  virtual void ReleaseBundle(std::string_view name) = 0;
};

// The prefab loader's clean-up routine, started on the loader itself.
class PrefabCleanup {
 public:
  virtual ~PrefabCleanup() = default;
  virtual void StartCleanup() = 0;
};

// The loading panel's two switches.
class LoadingPanelControl {
 public:
  virtual ~LoadingPanelControl() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetState(bool active, std::string_view trigger) = 0;
};

// The content loader's asset loads (a sprite, or null when loading failed).
class ContentAssetLoader {
 public:
  virtual ~ContentAssetLoader() = default;
  virtual std::shared_ptr<engine::Object> LoadAsset(std::string_view path) = 0;
  virtual void LoadAssetAsync(std::string_view path, std::function<void(std::shared_ptr<engine::Object>)> done) = 0;
};

struct HostHooks {
  // Manager slots: each gives the current instance, or null when there is none at the moment
  // (an accessor may make its instance on first use).
  static constinit inline Hook<BundleShortcuts*()> bundleManager{"bundle manager", "the bundle shortcuts have no manager"};
  static constinit inline Hook<PrefabCleanup*()> prefabLoader{"prefab loader", "no prefab clean-up runs"};
  static constinit inline Hook<LoadingPanelControl*()> loadingPanel{"loading panel", "the loading switches do nothing"};
  static constinit inline Hook<ContentAssetLoader*()> contentLoader{"content loader", "asset loads give nil"};
  static constinit inline Hook<engine::Object*()> httpMessageClient{"HTTP message client", "scripts get nil for it"};
  static constinit inline Hook<engine::Object*()> connectionHub{"connection hub", "scripts get nil for it"};
  static constinit inline Hook<engine::Object*()> gameAudio{"game audio", "scripts get nil for it"};

  // The shaping of default-language texts for display.
  static constinit inline Hook<std::string(std::string_view)> textShaper{"text shaper",
                                                                           "texts are shown as they are"};
  // Registers the other subsystems' classes for scripts, after the core's own.
  static constinit inline Hook<void(lua_State*)> subsystemClasses{"subsystem classes",
                                                                  "scripts see the core's classes only"};
  // The phone's keychain, Info.plist and share sheet.
  static constinit inline Hook<DeviceServices> deviceServices{"device services", "the phone has no values"};

  // Empties every hook above.
  static void ResetAll();
};

}  // namespace core
