// The scripts' view of sound: GameAudio under its names, the engine's AudioSource, AudioClip
// and AudioListener, and a SoundTrigger added by name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Player.h"
#include "engine/audio/AudioSource.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"
#include "tests/support/TempDir.h"
#include "tests/engine/SoundFiles.h"
#include "ui/UiLuaClasses.h"
#include "ui/UiTypes.h"
#include "ui/audio/GameAudio.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

struct AudioScript : ::testing::Test {
  reelhost::test::TempDir dir;
  std::unique_ptr<engine::Player> player;
  std::unique_ptr<luakit::ScriptState> state;

  void SetUp() override {
    ui::RegisterUiComponentTypes();
    fs::create_directories(dir.path / "Resources/Sounds");
    reelhost::test::WriteSound(dir / "Resources/Sounds/lobby.wav", std::vector<int16_t>(8000, 500), 1, 8000);
    reelhost::test::WriteSound(dir / "Resources/Sounds/spin.wav", std::vector<int16_t>(800, 500), 2, 8000);
    engine::PlayerConfig config;
    config.application.dataPath = dir.path.string();
    player = std::make_unique<engine::Player>(config);
    state = std::make_unique<luakit::ScriptState>(
        luakit::ScriptStateOptions{.reader = nullptr, .openNativeModules = nullptr, .registerClasses = ui::RegisterUiClasses});
    state->RunChunk(R"(
      host = GameObject.New("bootstrap")
      host:AddComponent("AudioSource")
      host:AddComponent("GameAudio")
    )");
    player->Step();
  }
  luakit::ScriptValue One(const std::string& chunk) { return state->RunChunk(chunk).at(0); }
};

TEST_F(AudioScript, GameAudioPlaysMusicAndEffectsUnderItsNames) {
  auto r = state->RunChunk(R"(
    local audio = GameAudio.Instance
    audio:PlayMusic("lobby")
    local music = audio.Source.clip.name
    PlayerPrefs.SetFloat("SoundVolume", 0.5)
    audio:PlayEffect("spin")
    local clip = audio:LoadClip("Sounds/spin")
    return music, audio.Source.isPlaying, audio.Source.volume, audio:IsMusicOn(), audio:IsSoundOn(),
           audio:GetVolume(), clip.channels, clip.samples, clip.frequency, clip.length
  )");
  EXPECT_EQ(std::get<std::string>(r.at(0)), "lobby");
  EXPECT_EQ(std::get<bool>(r.at(1)), true);
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(2)), 0.5);
  EXPECT_EQ(std::get<bool>(r.at(3)), true);
  EXPECT_EQ(std::get<bool>(r.at(4)), true);
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(5)), 0.5);
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(6)), 2);
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(7)), 400);
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(8)), 8000);
  EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(r.at(9))), 0.05f);
  state->RunChunk(R"(
    PlayerPrefs.SetInt("MusicOn", 0)
    GameAudio.Instance:PlayMusic("lobby")
    GameAudio.Instance:SetVolume(0.25)
  )");
  EXPECT_FALSE(std::get<bool>(One("return GameAudio.Instance:IsMusicOn()")));
  EXPECT_TRUE(std::get<bool>(One("return GameAudio.Instance.Source.clip == nil")));  // stopped and cleared
  EXPECT_DOUBLE_EQ(std::get<double>(One("return GameAudio.Instance.Source.volume")), 0.25);
}

TEST_F(AudioScript, EngineAudioClassesAndPlayAtPoint) {
  auto r = state->RunChunk(R"(
    local clip = GameAudio.Instance:LoadClip("Sounds/spin")
    GameAudio.PlayAtPoint(clip, Vector3.New(1, 2, 3))
    GameAudio.PlayAtPoint(clip, 4, 5, 6)
    local go = GameObject.New("speaker")
    local source = go:AddComponent("AudioSource")
    source.clip = clip
    source.volume = 3
    source.loop = true
    source:Play()
    source:Pause()
    local paused = source.isPlaying
    source:UnPause()
    source:PlayOneShot(clip, 0.5)
    AudioListener.volume = 0.5
    AudioSource.PlayClipAtPoint(clip, Vector3.New(0, 0, 0))
    return source.volume, paused, source.isPlaying, AudioListener.volume, source.time
  )");
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(0)), 1);
  EXPECT_EQ(std::get<bool>(r.at(1)), false);
  EXPECT_EQ(std::get<bool>(r.at(2)), true);
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(3)), 0.5);
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(4)), 0);
  size_t oneShots = 0;
  for (auto& go : player->RootObjects(player->scenes().active.handle))
    oneShots += go->name() == engine::AudioSource::kOneShotObjectName;
  EXPECT_EQ(oneShots, 3u);
}

TEST_F(AudioScript, ASoundTriggerIsSetUpByName) {
  state->RunChunk(R"(
    local button = GameObject.New("button")
    trigger = button:AddComponent("SoundTrigger")
    trigger.SoundName = "spin"
    trigger.TriggerA = false
    trigger:HandlerA()
  )");
  EXPECT_FALSE(std::get<bool>(One("return GameAudio.Instance.Source.isPlaying")));
  EXPECT_TRUE(std::get<bool>(One("trigger.TriggerA = true; trigger:HandlerA(); return GameAudio.Instance.Source.isPlaying")));
}

TEST_F(AudioScript, LoadClipWithoutAPathIsAnArgumentError) {
  try {
    state->RunChunk("GameAudio.Instance:LoadClip(nil)");
    FAIL();
  } catch (const luakit::ScriptError& e) {
    EXPECT_THAT(e.message(), HasSubstr("LoadClip"));
  }
}

}  // namespace
