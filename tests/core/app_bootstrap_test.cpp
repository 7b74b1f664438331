#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/files/GameUtility.h"
#include "core/log/ErrorReporter.h"
#include "core/script/ScriptHost.h"
#include "core/settings/BuildFlags.h"
#include "core/startup/AppBootstrap.h"
#include "core/settings/CoreSettings.h"
#include "core/startup/ContentInstaller.h"
#include "engine/assets/Texture2D.h"
#include "engine/Behaviour.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/TypeRegistry.h"
#include "tests/support/TempDir.h"

using core::AppBootstrap;
using core::ScriptHost;
using engine::RuntimePlatform;
namespace fs = std::filesystem;

namespace {
class FakeInstaller : public engine::Behaviour, public core::ContentInstaller {
 public:
  bool answer = true;
  int calls = 0;
  void StartInstall(std::function<void(bool)> done) override {
    ++calls;
    done(answer);
  }
};

class Marker : public engine::Behaviour {};

struct StartupRun {
  reelhost::test::TempDir dir;
  std::unique_ptr<engine::Player> player;
  bool scene1Loaded = false;

  StartupRun(RuntimePlatform platform, bool resourcesMode, bool force, bool withInstaller, bool installerAnswer = true) {
    fs::create_directories(dir.path / "Lua");
    std::ofstream(dir.path / "Lua/Main.lua") << "function Main() mainRan = (mainRan or 0) + 1 end";
    fs::create_directories(dir.path / "Resources/Lua");
    std::ofstream(dir.path / "Resources/Lua/Main.lua.bytes") << "function Main() mainRan = 'resources' end";
    engine::PlayerConfig c;
    c.application.platform = platform;
    c.application.dataPath = dir.path.string();
    c.application.temporaryCachePath = (dir.path / "cache").string();
    c.application.persistentDataPath = (dir.path / "docs").string();
    c.application.streamingAssetsPath = (dir.path / "Raw").string();
    player = std::make_unique<engine::Player>(c);
    core::BuildFlags::ResourcesMode = resourcesMode;
    player->scenes().Register("Boot", [=] {
      auto go = engine::GameObject::New("Bootstrap");
      go->SetActive(false);  // fields are set before Awake, as a scene does
      auto boot = go->AddComponent<AppBootstrap>();
      boot->ForceDeviceFlow = force;
      if (withInstaller) {
        auto installer = go->AddComponent<FakeInstaller>();
        installer->answer = installerAnswer;
        boot->Installer = installer;
      }
      go->SetActive(true);
    });
    player->scenes().Register("Startup", [this] { scene1Loaded = true; });
    engine::SceneManager::LoadScene(0);
    for (int i = 0; i < 3; ++i) player->Step();
  }
  ~StartupRun() {
    player.reset();
    core::BuildFlags::ResourcesMode = false;
  }
  std::string MainRan() {
    auto* host = ScriptHost::Instance();
    if (!host) return "no host";
    auto r = host->RunChunk("return tostring(mainRan)");
    return std::get<std::string>(r.at(0));
  }
};
}  // namespace

TEST(AppBootstrapStartup, PathTable) {
  struct Case {
    const char* what;
    RuntimePlatform platform;
    bool resources, force, installer, answer;
    std::string mainRan;  // "no host": start-up stopped before the managers
    bool scene1;
  };
  const Case cases[] = {
      {"editor", RuntimePlatform::OSXEditor, false, false, false, true, "1", false},
      {"resources mode on a device", RuntimePlatform::IPhonePlayer, true, false, false, true, "resources", false},
      {"device with installer", RuntimePlatform::IPhonePlayer, false, false, true, true, "nil", true},
      {"device, installer fails", RuntimePlatform::IPhonePlayer, false, false, true, false, "no host", false},
      {"device without installer", RuntimePlatform::IPhonePlayer, false, false, false, true, "no host", false},
      {"editor forced onto the device path", RuntimePlatform::OSXEditor, false, true, true, true, "nil", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartupRun run(c.platform, c.resources, c.force, c.installer, c.answer);
    ASSERT_TRUE(AppBootstrap::Instance());
    EXPECT_TRUE(AppBootstrap::Instance()->Started);
    EXPECT_EQ(run.MainRan(), c.mainRan);
    EXPECT_EQ(run.scene1Loaded, c.scene1);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kNeverSleep);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  }
}

TEST(AppBootstrapStartup, RestartScriptsRunsMainAgain) {
  StartupRun run(RuntimePlatform::OSXEditor, false, false, false);
  AppBootstrap::Instance()->RestartScripts();
  AppBootstrap::Instance()->RestartScripts();
  EXPECT_EQ(run.MainRan(), "3");
}

// A main script that fails on a restart: the error reaches the script that asked for the
// restart.
TEST(AppBootstrapStartup, RestartScriptsHandsAnErrorOfMainToTheCaller) {
  StartupRun run(RuntimePlatform::OSXEditor, false, false, false);
  std::ofstream(run.dir.path / "Lua/Main.lua") << "function Main() error('main failed on restart') end";
  auto* host = ScriptHost::Instance();
  const auto r = host->RunChunk(
      "local ok, e = pcall(function() AppBootstrap.Instance:RestartScripts() end) return ok, tostring(e)");
  EXPECT_EQ(std::get<bool>(r.at(0)), false);
  EXPECT_NE(std::get<std::string>(r.at(1)).find("main failed on restart"), std::string::npos);
}

// Scripts can set the cached image: nil clears it, the image itself keeps it.
TEST(AppBootstrapStartup, CachedImageIsAVariableForScripts) {
  StartupRun run(RuntimePlatform::OSXEditor, false, false, false);
  auto* boot = AppBootstrap::Instance();
  auto image = std::make_shared<engine::Texture2D>(2, 2);  // held here: clearing must not free it
  boot->CachedImage = image;
  auto* host = ScriptHost::Instance();
  const auto r = host->RunChunk(R"(
    local b = AppBootstrap.Instance
    local image = b.CachedImage
    b.CachedImage = nil
    local cleared = b.CachedImage == nil
    b.CachedImage = image
    local ok = pcall(function() b.CachedImage = 5 end)
    return cleared, b.CachedImage ~= nil, ok)");
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
  EXPECT_EQ(std::get<bool>(r.at(1)), true);
  EXPECT_EQ(std::get<bool>(r.at(2)), false);
  EXPECT_EQ(boot->CachedImage, image);
}

// The bootstrap's variables and methods as scripts use them: flags by truth, the shared value by
// Lua's number check, the object checked as a live bootstrap, further arguments ignored; each
// result or message (with the calling line) as scripts have always seen it.
TEST(AppBootstrapStartup, MembersReadAndCheckTheirArgumentsAsScriptsExpect) {
  StartupRun run(RuntimePlatform::OSXEditor, false, false, false);
  struct Case {
    const char* chunk;
    const char* result;  // tostring of the chunk's result, or the end of its error message
    bool error = false;
  } cases[] = {
      {"b.ForceDeviceFlow = 1 return b.ForceDeviceFlow", "true"},
      {"b.ForceDeviceFlow = nil return b.ForceDeviceFlow", "false"},
      {"b.Started = 'x' return b.Started", "true"},
      {"b.SharedValue = '2.5' return b.SharedValue", "2.5"},
      {"b.SharedValue = {}", "]:1: bad argument #2 to '__newindex' (number expected, got table)", true},
      {"b.CachedImage = 5", "]:1: bad argument #2 to '__newindex' (Texture2D expected)", true},
      {"b.CachedImage = GameObject.New('x')", "]:1: bad argument #2 to '__newindex' (Texture2D expected)", true},
      {"b.CachedImage = nil return b.CachedImage", "nil"},
      {"return select('#', b:LoadCachedImage(1, 2))", "0"},
      {"AppBootstrap.RestartScripts(nil)", "]:1: bad argument #1 (AppBootstrap expected (a live object))", true},
      {"b.LoadCachedImage({})", "]:1: bad argument #1 (AppBootstrap expected (a live object))", true},
      {"return select('#', b:KeepAlive(1))", "0"},
      // Once "C++ exception", without the line: the object is checked as in the others.
      {"AppBootstrap.KeepAlive(nil)", "]:1: bad argument #1 (AppBootstrap expected (a live object))", true},
  };
  auto* host = ScriptHost::Instance();
  ASSERT_NE(host, nullptr);
  for (const auto& c : cases) {
    const std::string chunk = std::string("local b = AppBootstrap.Instance ") + c.chunk;
    try {
      auto r = host->RunChunk("return tostring((function() " + chunk + " end)())");
      EXPECT_FALSE(c.error) << c.chunk << " raised no error";
      if (!c.error) {
        EXPECT_EQ(r.at(0).ToStringView(), c.result) << c.chunk;
      }
    } catch (const luakit::ScriptError& e) {
      const std::string m = e.message();
      EXPECT_TRUE(c.error) << c.chunk << ": " << m;
      EXPECT_TRUE(m.size() >= std::strlen(c.result) && m.ends_with(c.result)) << c.chunk << ": " << m;
    }
  }
}

TEST(AppBootstrapStartup, SecondBootstrapKeepsTheFirstAsInstance) {
  StartupRun run(RuntimePlatform::OSXEditor, false, false, false);
  auto* first = AppBootstrap::Instance();
  auto go = engine::GameObject::New("again");
  go->AddComponent<AppBootstrap>();
  run.player->Step();
  EXPECT_EQ(AppBootstrap::Instance(), first);
}

TEST(ScriptErrors, ReportedOncePerRunAndOnlyWhenLongEnough) {
  reelhost::test::TempDir dir;
  engine::PlayerConfig c;
  c.application.platform = RuntimePlatform::IPhonePlayer;
  c.application.temporaryCachePath = dir.path.string();
  engine::Player player(c);
  core::ErrorReporter::SetBaseUrl("http://127.0.0.1:9/report?");  // refused at once on loopback
  ScriptHost::ResetErrorReportedForTest();
  ScriptHost::OnScriptError(luakit::ScriptError(std::string(80, 'x'), "stack"));
  EXPECT_FALSE(ScriptHost::errorReported());
  ScriptHost::OnScriptError(luakit::ScriptError(std::string(81, 'x'), "stack"));
  EXPECT_TRUE(ScriptHost::errorReported());
  core::BuildFlags::ResourcesMode = true;
  ScriptHost::ResetErrorReportedForTest();
  ScriptHost::OnScriptError(luakit::ScriptError(std::string(200, 'x'), "stack"));
  EXPECT_FALSE(ScriptHost::errorReported());
  core::BuildFlags::ResourcesMode = false;
  {
    engine::PlayerConfig editorConfig = c;
    editorConfig.application.platform = RuntimePlatform::OSXEditor;
    engine::Player editor(editorConfig);
    ScriptHost::ResetErrorReportedForTest();
    ScriptHost::OnScriptError(luakit::ScriptError(std::string(200, 'x'), "stack"));
    EXPECT_FALSE(ScriptHost::errorReported());
  }
  core::ErrorReporter::WaitUntilIdle(std::chrono::seconds(10));
  core::ErrorReporter::SetBaseUrl(std::nullopt);
  ScriptHost::ResetErrorReportedForTest();
}

// The cached loading image is read through a file:// address: a data root whose path holds a
// space, '#' or '%' still finds the file.
TEST(AppBootstrapStartup, TheCachedLoadingImageIsReadWhateverCharactersTheDataRootHolds) {
  for (const char* folder : {"my docs", "docs#2", "100%", "%41", "a?b"}) {
    SCOPED_TRACE(folder);
    reelhost::test::TempDir dir;
    dir.Write("Lua/Main.lua", "function Main() end");
    engine::PlayerConfig c;
    c.application.platform = RuntimePlatform::OSXEditor;  // data root: the persistent folder
    c.application.dataPath = dir.str();
    c.application.persistentDataPath = (dir.path / folder).string();
    c.application.temporaryCachePath = (dir.path / "cache").string();
    engine::Player player(c);
    const std::string url = "http://127.0.0.1:9/loading.png";
    engine::PlayerPrefs::SetString(std::string(core::settings::kLoadingImageKey), url);
    const std::string folderText = core::GameUtility::DataRoot() + std::string(core::settings::kImageFolderSuffix);
    ASSERT_NE(folderText.find(folder), std::string::npos);
    fs::create_directories(folderText);
    std::ofstream(folderText + core::GameUtility::StringMd5(url), std::ios::binary) << engine::Texture2D(4, 6).EncodeToPNG();
    player.scenes().Register("Boot", [] { engine::GameObject::New("Bootstrap")->AddComponent<AppBootstrap>(); });
    engine::SceneManager::LoadScene(0);
    // The file is read in the background: frames with a little real time, bounded at about 10 s.
    for (int i = 0; i < 5000 && !(AppBootstrap::Instance() && AppBootstrap::Instance()->CachedImage); ++i) {
      player.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(AppBootstrap::Instance());
    ASSERT_TRUE(AppBootstrap::Instance()->CachedImage);
    EXPECT_EQ(AppBootstrap::Instance()->CachedImage->height(), 6);
  }
}
