#pragma once
// Where the engine hands control to the host: installs the game log, keeps its object across
// scenes, sets the screen and frame-rate policy, loads the cached loading image, brings the
// content up to date, adds the managers, starts the script host and moves on to scene 1 (or, in
// the editor and in resources mode, runs the main script itself).
#include <memory>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/Behaviour.h"
#include "engine/Component.h"

namespace core {

// The scene's installer is missing on the device path.
class MissingInstallerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AppBootstrap : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "AppBootstrap";
  std::string_view TypeName() const override { return kTypeName; }
  static AppBootstrap* Instance() { return instance_.get(); }

  bool ForceDeviceFlow = false;
  float SharedValue = 0;
  bool Started = false;
  engine::Ref<engine::Component> Installer;  // the scene's package installer
  std::shared_ptr<engine::Texture2D> CachedImage;

  void Awake() override;
  void Start() override;
  void OnUpdateChecked(bool ok);
  void StartManagers();
  void EnterGame();
  // Runs the main script again; an error of it reaches the caller (a script).
  void RestartScripts();
  void LoadCachedImage();
  void KeepAlive() {}  // the empty operation scripts may call
  const std::string& imageFolder() const { return imageFolder_; }

  // Why start-up stopped (empty while it has not): the executable ends the run on it with exit
  // status 1. The first cause recorded is kept; Reset is for tests that start again.
  static const std::string& StartupFailure() { return startupFailure_; }
  static void RecordStartupFailure(std::string cause);
  static void ResetStartupFailure() { startupFailure_.clear(); }

  // Loads scene 1 for its start-up screen, the one screen that runs start-up.
  static void LoadStartupScene();
  // True once after LoadStartupScene, for the start-up screen that wakes as scene 1 is built.
  static bool ClaimStartupScreen();

 private:
  // With `rethrow`, a script error of the main script goes on to the caller once logged.
  void RunMainScript(bool rethrow = false);
  static engine::Ref<AppBootstrap> instance_;
  static std::string startupFailure_;
  static bool startupScreenPending_;
  std::string imageFolder_;
  bool mainScriptRan_ = false;
};

class IdleManager : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "IdleManager";
  std::string_view TypeName() const override { return kTypeName; }
  static IdleManager* Instance() { return instance_.get(); }
  void Awake() override { instance_ = engine::Ref<IdleManager>::FromRaw(this); }
  void OnApplicationPause(bool) override {}

 private:
  static engine::Ref<IdleManager> instance_;
};

}  // namespace core
