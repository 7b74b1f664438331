#include "core/startup/AppBootstrap.h"

#include "core/files/GameUtility.h"
#include "core/utility/ValueUtility.h"
#include "core/files/LocalFileUrl.h"
#include "core/log/GameLog.h"
#include "core/log/LogFileStore.h"
#include "core/script/ScriptHost.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/CoreSettings.h"
#include "core/startup/ContentInstaller.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/TypeRegistry.h"
#include "engine/web/WebRequest.h"

namespace core {

using engine::Debug;
using namespace settings;

engine::Ref<AppBootstrap> AppBootstrap::instance_;
std::string AppBootstrap::startupFailure_;
bool AppBootstrap::startupScreenPending_ = false;
engine::Ref<IdleManager> IdleManager::instance_;

namespace {
engine::Coroutine CachedImageLoadRoutine(engine::Ref<AppBootstrap> self, std::string path) {
  auto request = engine::WebRequest::Get(LocalFileUrl(path));
  co_await engine::WaitFor(request->SendWebRequest());
  auto bootstrap = self.lock();
  if (!bootstrap || !request->error().empty()) co_return;
  auto texture = std::make_shared<engine::Texture2D>(2, 2);
  if (texture->LoadImage(request->downloadedBytes())) bootstrap->CachedImage = texture;
}

// Adds a manager that another part of the host registered by name; absent ones are skipped.
void AddManager(engine::GameObject& go, std::string_view type) {
  if (!engine::TypeRegistry::Instance().Find(type)) {
    Debug::Log("AppBootstrap: manager " + std::string(type) + " is not part of this build");
    return;
  }
  go.AddComponent(type);
}
}  // namespace

void AppBootstrap::Awake() {
  GameLog::Install(GameLog::Instance());
  // Runs appended to one log file stay apart; the path tells a person where to look.
  Debug::Log(std::string(kRunStartedLine) + ValueUtility::NowString());
  if (std::string path = LogFileStore::Instance()->CurrentPath(); !path.empty())
    Debug::Log(std::string(kLogFileLine) + path);
  Debug::Log("AppBootstrap.Awake");
  if (instance_) {
    Debug::LogError("AppBootstrap: a second bootstrap woke; the first stays");
    return;
  }
  instance_ = engine::Ref<AppBootstrap>::FromRaw(this);
  engine::Object::DontDestroyOnLoad(gameObject().get());
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  engine::Application::SetTargetFrameRate(30);
  imageFolder_ = GameUtility::DataRoot() + std::string(kImageFolderSuffix);
  LoadCachedImage();
}

void AppBootstrap::LoadCachedImage() {
  std::string key = engine::PlayerPrefs::GetString(std::string(kLoadingImageKey));
  if (key.empty()) {
    Debug::Log("AppBootstrap: no cached loading image");
    return;
  }
  std::string path = imageFolder_ + GameUtility::StringMd5(key);
  Debug::Log("AppBootstrap: cached loading image " + path);
  if (!GameUtility::FileExists(path)) {
    Debug::Log("AppBootstrap: the cached loading image file is missing");
    return;
  }
  Debug::Log("AppBootstrap: loading the cached image");
  try {
    StartCoroutine(CachedImageLoadRoutine(engine::Ref<AppBootstrap>::FromRaw(this), path));
  } catch (const std::exception& e) {
    Debug::Log(std::string("AppBootstrap: cannot load the cached image: ") + e.what());
  }
}

void AppBootstrap::Start() {
  Debug::Log("AppBootstrap.Start");
  Started = true;
  if (!ForceDeviceFlow && (BuildFlags::IsEditor() || BuildFlags::ResourcesMode)) {
    OnUpdateChecked(true);
    return;
  }
  auto* installer = dynamic_cast<ContentInstaller*>(Installer.get());
  if (!installer) {
    RecordStartupFailure("the scene has no package installer");
    throw MissingInstallerError("AppBootstrap: the scene has no package installer");
  }
  auto self = engine::Ref<AppBootstrap>::FromRaw(this);
  installer->StartInstall([self](bool ok) {
    if (auto b = self.lock()) b->OnUpdateChecked(ok);
  });
}

void AppBootstrap::OnUpdateChecked(bool ok) {
  if (!ok) {
    Debug::LogError("AppBootstrap: the content could not be installed; start-up stops");
    RecordStartupFailure("the content could not be installed");
    return;
  }
  Debug::Log("AppBootstrap: content is ready");
  StartManagers();
}

void AppBootstrap::StartManagers() {
  auto go = gameObject();
  go->AddComponent<ScriptHost>();
  go->AddComponent<IdleManager>();
  AddManager(*go, "HttpMessageClient");  // the third add
  AddManager(*go, "BundleManager");
  AddManager(*go, "PrefabLoader");
  AddManager(*go, "GameAudio");
  AddManager(*go, "CoroutineHost");
  ScriptHost::Instance()->Init();
  EnterGame();
}

void AppBootstrap::EnterGame() {
  Debug::Log("AppBootstrap.EnterGame");
  if (ForceDeviceFlow || (!BuildFlags::IsEditor() && !BuildFlags::ResourcesMode)) {
    Debug::Log("AppBootstrap: loading the start-up scene");
    LoadStartupScene();
    return;
  }
  Debug::Log("AppBootstrap: running the main script");
  RunMainScript();
}

void AppBootstrap::RestartScripts() {
  Debug::Log("AppBootstrap.RestartScripts");
  // The script that asked for the restart hears of a failing main script.
  RunMainScript(/*rethrow=*/true);
}

void AppBootstrap::RunMainScript(bool rethrow) {
  auto* host = ScriptHost::Instance();
  // Only the first run is start-up; a failed restart is a script error like any other.
  const bool startingUp = !mainScriptRan_;
  mainScriptRan_ = true;
  auto fail = [&](std::string cause) {
    if (startingUp && !ScriptHost::RunIsStopping()) RecordStartupFailure(std::move(cause));
  };
  try {
    host->RunFile(kMainScript);
    if (!host->CallGlobal(kMainFunction))
      fail("the main script defines no function " + std::string(kMainFunction));
  } catch (const luakit::ScriptError& e) {
    // logged (and perhaps reported) by the script host; the localizer is still added
    fail("the main script failed: " + e.message());
    AddManager(*gameObject(), "TextLocalizer");
    if (rethrow) throw;
    return;
  }
  AddManager(*gameObject(), "TextLocalizer");
}

void AppBootstrap::LoadStartupScene() {
  startupScreenPending_ = true;
  engine::SceneManager::LoadScene(1);
}

bool AppBootstrap::ClaimStartupScreen() {
  const bool pending = startupScreenPending_ && engine::SceneManager::GetActiveScene().buildIndex == 1;
  if (pending) startupScreenPending_ = false;
  return pending;
}

void AppBootstrap::RecordStartupFailure(std::string cause) {
  if (startupFailure_.empty()) startupFailure_ = cause.empty() ? "start-up failed" : std::move(cause);
}

}  // namespace core
