#include "app/HostApp.h"

#include <cstdio>
#include <filesystem>

#include "app/ContentHooks.h"
#include "app/Scenes.h"
#include "app/SchemaFolder.h"
#include "content/ContentLuaClasses.h"
#include "content/ContentTypes.h"
#include "content/http/HttpMessageClient.h"
#include "content/install/PackageBuildNumber.h"
#include "core/CoreLuaClasses.h"
#include "core/CoreTypes.h"
#include "core/log/ErrorReporter.h"
#include "core/native/ProtoImporter.h"
#include "core/script/NativeScriptBridge.h"
#include "core/script/ScriptHost.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/HostSettings.h"
#include "core/settings/SettingsKeys.h"
#include "core/startup/AppBootstrap.h"
#include "core/utility/HostHooks.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/WavFileOutput.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "net/ConnectionHub.h"
#include "net/NetLuaClasses.h"
#include "platform/IosDeviceServices.h"
#include "platform/PhoneServices.h"
#include "platform/PlatformLuaClasses.h"
#include "sim/ios/Keychain.h"
#include "sim/ios/MainBundle.h"
#include "ui/UiLuaClasses.h"
#include "ui/UiTypes.h"
#include "ui/arabic/ArabicTextShaper.h"
#include "ui/audio/GameAudio.h"
#include "ui/screens/LoadingPanel.h"

namespace app {

void InstallSubsystems() {
  core::RegisterCoreComponentTypes();
  net::RegisterNetComponentTypes();
  content::RegisterContentComponentTypes();
  ui::RegisterUiComponentTypes();
  platform::RegisterPlatformComponentTypes();
  // Every hook of the core (core/utility/HostHooks.h), filled here and nowhere else.
  using Hooks = core::HostHooks;
  Hooks::subsystemClasses.Install([](lua_State* L) {
    net::RegisterNetClasses(L);
    content::RegisterContentClasses(L);
    platform::RegisterPlatformClasses(L);
    ui::RegisterUiClasses(L);
  });
  // The localizer shapes default-language texts through the presentation code.
  Hooks::textShaper.Install([](std::string_view text) { return ui::ArabicTextShaper::Shape(text); });
  // The utility library reaches the phone through the plug-ins.
  Hooks::deviceServices.Install(std::make_shared<platform::IosDeviceServices>());
  // The managers above the core, each looked up when it is used.
  Hooks::bundleManager.Install(CurrentBundleShortcuts);
  Hooks::prefabLoader.Install(CurrentPrefabCleanup);
  Hooks::contentLoader.Install(CurrentContentAssetLoader);
  Hooks::loadingPanel.Install([]() -> core::LoadingPanelControl* { return ui::LoadingPanel::Instance().get(); });
  Hooks::httpMessageClient.Install([]() -> engine::Object* { return content::HttpMessageClient::Instance(); });
  Hooks::connectionHub.Install([]() -> engine::Object* { return net::ConnectionHub::Instance(); });
  Hooks::gameAudio.Install([]() -> engine::Object* { return ui::GameAudio::Instance().get(); });
}

std::string LoadSettings(const HostOptions& options) {
  if (options.settingsFile.empty()) return "";
  try {
    core::HostSettings::Instance().LoadFile(options.settingsFile);
  } catch (const std::exception& e) {
    return "reelhost: " + std::string(e.what());
  }
  core::NativeScriptBridge::SetScriptKey(core::HostSettings::Instance().Get(core::settings::kScriptKeySetting));
  return "";
}

int RunHost(const HostOptions& options, const std::atomic<bool>& stopRequested) {
  if (std::string error = LoadSettings(options); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  InstallSubsystems();
  core::AppBootstrap::ResetStartupFailure();
  core::ScriptHost::ResetScriptErrorCount();
  core::BuildFlags::ResourcesMode = options.resourcesMode;
  // The phone's stand-ins: keychain items under the persistent folder, Info.plist in the data folder.
  try {
    sim::Keychain::Install(std::make_shared<sim::Keychain>(std::filesystem::path(options.persistentPath) / "Keychain"));
    platform::InstallPhoneStore(options.dataPath, options.persistentPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "reelhost: %s\n", e.what());
    return 2;
  }
  sim::MainBundle::Shared().SetResourcePath(options.dataPath);
  // A repacked game is a new build: its package's number is the bundle version unless Info.plist names one.
  const auto build = content::PackageBuildNumber::Read(options.streamingPath);
  sim::MainBundle::Shared().SetBuildNumber(build ? std::optional(std::to_string(*build)) : std::nullopt);
  // The audio device: the null back end, or the WAV file the command line names.
  std::unique_ptr<engine::AudioOutput> audioOut;
  try {
    if (!options.audioOut.empty())
      audioOut = std::make_unique<engine::WavFileOutput>(options.audioOut, engine::AudioMixer::kSampleRate);
  } catch (const engine::AudioOutputError& e) {
    std::fprintf(stderr, "reelhost: %s\n", e.what());
    return 2;
  }

  engine::PlayerConfig config;
  config.manualClock = options.fast;
  auto& a = config.application;
  a.platform = options.platform;
  a.dataPath = options.dataPath;
  a.streamingAssetsPath = options.streamingPath;
  a.temporaryCachePath = options.cachePath;
  a.persistentDataPath = options.persistentPath;

  {
    engine::Player player(config);
    // pb.load names relative to this game's schema folder, with none of an earlier run's schemas.
    core::ProtoImporter::BeginRun(RunSchemaRoot(options.resourcesMode));
    player.audio().SetOutput(std::move(audioOut));
    if (options.screenWidth > 0) engine::Screen::SetResolution(options.screenWidth, options.screenHeight);
    RegisterScenes(player.scenes());
    platform::AttachPhoneRunLoop(player);
    engine::SceneManager::LoadScene(kBootScene);
    engine::Player::Limits limits;
    limits.frames = options.frames;
    limits.seconds = options.seconds;
    // A failed start-up ends the run: nothing would ever go on from there.
    limits.stop = [&] { return stopRequested.load() || !core::AppBootstrap::StartupFailure().empty(); };
    limits.stopFlag = &stopRequested;  // also read inside a frame, by the scripts' stop hook
    player.Run(limits);
    player.Shutdown();
  }
  core::ErrorReporter::WaitUntilIdle(std::chrono::seconds(6));  // let a last report go out
  engine::Debug::SetLogHandler(nullptr);
  return ExitStatus();
}

int ExitStatus() {
  if (const std::string& cause = core::AppBootstrap::StartupFailure(); !cause.empty()) {
    std::fprintf(stderr, "reelhost: start-up failed: %s\n", cause.c_str());
    return 1;
  }
  const int errors = core::ScriptHost::ScriptErrorCount();
  std::fprintf(stderr, "reelhost: %d script error%s\n", errors, errors == 1 ? "" : "s");
  return errors > 0 ? 1 : 0;
}

}  // namespace app
