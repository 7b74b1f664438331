#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/AtomicFile.h"
#include "engine/Player.h"
#include "tests/support/TempDir.h"
#include "engine/Time.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using enginetest::Log;
using enginetest::Recorder;

TEST(Scenes, LoadReplacesObjectsButKeepsThoseMarkedToSurvive) {
  Log log;
  Player player;
  std::vector<std::pair<int, std::string>> loaded;
  player.scenes().Register("Boot", [&] {
    auto keep = GameObject::New("keeper");
    keep->AddComponent<Recorder>(&log, "K");
    Object::DontDestroyOnLoad(keep.get());
    GameObject::New("temp")->AddComponent<Recorder>(&log, "T");
  });
  player.scenes().Register("Game", [&] { GameObject::New("game")->AddComponent<Recorder>(&log, "G"); });
  SceneManager::SubscribeSceneLoaded([&](Scene s, LoadSceneMode) { loaded.emplace_back(s.buildIndex, s.name); });

  SceneManager::LoadScene(0);
  player.Step();
  ASSERT_TRUE(GameObject::Find("temp"));
  SceneManager::LoadScene("Game");
  player.Step();
  EXPECT_TRUE(GameObject::Find("keeper"));
  EXPECT_FALSE(GameObject::Find("temp"));
  EXPECT_TRUE(GameObject::Find("game"));
  EXPECT_EQ(enginetest::Only(log, {"OnDestroy"}), (Log{"T.OnDestroy"}));
  EXPECT_EQ(loaded, (std::vector<std::pair<int, std::string>>{{0, "Boot"}, {1, "Game"}}));
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Game");
  EXPECT_THROW(SceneManager::LoadScene(7), SceneNotFoundError);
  EXPECT_THROW(SceneManager::LoadScene("Nope"), SceneNotFoundError);
}

namespace {
using reelhost::test::TempDir;

PlayerConfig WithPersistent(const std::filesystem::path& p) {
  PlayerConfig c;
  c.application.persistentDataPath = p.string();
  return c;
}
}  // namespace

TEST(PlayerPrefs, ValuesSurviveARestart) {
  TempDir dir;
  {
    Player player(WithPersistent(dir.path));
    PlayerPrefs::SetString("name", "tab\there\nand \\ slash");
    PlayerPrefs::SetInt("coins", -42);
    PlayerPrefs::SetFloat("volume", 0.7f);
    PlayerPrefs::SetString("gone", "x");
    PlayerPrefs::DeleteKey("gone");
  }  // saved on shutdown
  Player player(WithPersistent(dir.path));
  EXPECT_EQ(PlayerPrefs::GetString("name"), "tab\there\nand \\ slash");
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), -42);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.7f);
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
  EXPECT_EQ(PlayerPrefs::GetInt("name", 5), 5);  // wrong type reads as the fallback
  EXPECT_EQ(PlayerPrefs::GetString("missing", "dflt"), "dflt");
}

TEST(PlayerPrefs, CrashBetweenWriteAndRenameKeepsTheOldFile) {
  TempDir dir;
  auto file = dir.path / "PlayerPrefs.txt";
  {
    Player player(WithPersistent(dir.path));
    PlayerPrefs::SetInt("coins", 1);
    PlayerPrefs::Save();
  }
  std::ifstream in(file);
  std::string before((std::istreambuf_iterator<char>(in)), {});
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the "crash": die after the new content is on disk, before the rename
    WriteFileAtomically(file, "reelhost-prefs 1\ni\tcoins\t2\n", [] { _exit(0); });
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream again(file);
  std::string after((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(after, before);
  Player player(WithPersistent(dir.path));
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 1);
}

TEST(Input, KeyUpAndDownLastOneFrame) {
  Player player;
  Input::Press(KeyCode::Escape);
  player.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  player.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  Input::Release(KeyCode::Escape);
  Input::Press(KeyCode::Menu);
  Input::Release(KeyCode::Menu);
  player.Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Menu));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Menu));
  player.Step();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST(Time, ManualClockAdvancesByTheFrameInterval) {
  Player player;
  Application::SetTargetFrameRate(30);
  player.Step();
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_DOUBLE_EQ(Time::time(), 0);
  for (int i = 0; i < 30; ++i) player.Step();
  EXPECT_NEAR(Time::time(), 1.0, 1e-6);
  EXPECT_NEAR(Time::deltaTime(), 1.0 / 30, 1e-6);
  EXPECT_EQ(player.Run(Player::Limits{.frames = 5, .seconds = -1, .stop = {}}), 5);
  Application::Quit();
  EXPECT_EQ(player.Run(Player::Limits{.frames = 5, .seconds = -1, .stop = {}}), 0);
}
