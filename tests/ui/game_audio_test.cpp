// GameAudio and SoundTrigger: the three preferences, music replaced and not replaced (the
// name-containment rule, with "bgm_1" and "bgm_10"), effects as one-shots over the music, the
// clip cache, the singleton rule, and a manager without a source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/EventSystem.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"
#include "tests/engine/SoundFiles.h"
#include "ui/audio/GameAudio.h"
#include "ui/audio/SoundTrigger.h"
#include "ui/settings/UiSettings.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using ui::GameAudio;
namespace settings = ui::settings;

namespace {

const std::string kMusicKey(settings::kMusicSwitchKey);
const std::string kSoundKey(settings::kEffectsSwitchKey);
const std::string kVolumeKey(settings::kVolumeKey);

struct AudioFixture : ::testing::Test {
  reelhost::test::CaptureScope capture;
  reelhost::test::TempDir dir;
  std::unique_ptr<engine::Player> player;
  engine::Ref<engine::GameObject> host;
  engine::Ref<GameAudio> audio;
  engine::Ref<engine::AudioSource> source;

  void SetUp() override {
    const fs::path sounds = dir.path / "Resources" / settings::kSoundResourcePrefix;
    fs::create_directories(sounds);
    for (const char* name : {"bgm_1", "bgm_10", "lobby", "spin"})
      reelhost::test::WriteSound((sounds / (std::string(name) + ".wav")).string(), std::vector<int16_t>(8000, 1000), 1, 8000);
    engine::PlayerConfig config;
    config.application.dataPath = dir.path.string();
    config.application.persistentDataPath = dir / "persistent";
    player = std::make_unique<engine::Player>(config);
    host = engine::GameObject::New("bootstrap");
    source = host->AddComponent<engine::AudioSource>();
    audio = host->AddComponent<GameAudio>();
    player->Step();
  }
  std::string Playing() const { return source->clip() ? source->clip()->name() : "-"; }
  size_t Lines(engine::LogType type, std::string_view part) const {
    size_t n = 0;
    for (const auto& l : capture.log->Lines()) n += l.type == type && l.text.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(AudioFixture, WithNoPreferencesMusicAndEffectsAreOnAtFullVolume) {
  EXPECT_TRUE(GameAudio::IsMusicOn());
  EXPECT_TRUE(GameAudio::IsSoundOn());
  EXPECT_FLOAT_EQ(GameAudio::GetVolume(), 1.0f);
  EXPECT_EQ(GameAudio::Instance().get(), audio.get());
  EXPECT_EQ(audio->Source.get(), source.get());
}

class AudioSwitch : public AudioFixture, public ::testing::WithParamInterface<int> {};

// A switch is on exactly when it holds 1.
TEST_P(AudioSwitch, IsOnOnlyAtOne) {
  PlayerPrefs::SetInt(kMusicKey, GetParam());
  PlayerPrefs::SetInt(kSoundKey, GetParam());
  EXPECT_EQ(GameAudio::IsMusicOn(), GetParam() == 1);
  EXPECT_EQ(GameAudio::IsSoundOn(), GetParam() == 1);
  audio->PlayMusic("lobby");
  EXPECT_EQ(source->isPlaying(), GetParam() == 1);
  audio->StopMusic();
  audio->PlayEffect("spin");
  EXPECT_EQ(source->isPlaying(), GetParam() == 1);
}

INSTANTIATE_TEST_SUITE_P(Values, AudioSwitch, ::testing::Values(1, 0, 2, -1));

struct MusicCase {
  const char* label;
  const char* playing;
  const char* asked;
  const char* after;  // the clip then set
  bool restarted;
};

class MusicChange : public AudioFixture, public ::testing::WithParamInterface<MusicCase> {};

// Music is kept when the name asked for contains the playing clip's name.
TEST_P(MusicChange, FollowsTheNameRule) {
  const MusicCase& c = GetParam();
  audio->PlayMusic(c.playing);
  player->Step();
  const float before = source->time();
  ASSERT_GT(before, 0);
  audio->PlayMusic(c.asked);
  EXPECT_EQ(Playing(), c.after);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop);
  EXPECT_EQ(source->time() == 0, c.restarted);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MusicChange,
    ::testing::Values(MusicCase{"SameNameKeepsPlaying", "bgm_1", "bgm_1", "bgm_1", false},
                      MusicCase{"OtherNameReplaces", "lobby", "bgm_1", "bgm_1", true},
                      MusicCase{"LongerNameContainingItIsNotReplaced", "bgm_1", "bgm_10", "bgm_1", false},
                      MusicCase{"ShorterNameReplaces", "bgm_10", "bgm_1", "bgm_1", true},
                      MusicCase{"FolderPrefixedNameIsNotReplaced", "lobby", "night/lobby", "lobby", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioFixture, MusicOfTheSameNameStaysPaused) {
  audio->PlayMusic("lobby");
  audio->PauseMusic();
  audio->PlayMusic("lobby");
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(Playing(), "lobby");
}

TEST_F(AudioFixture, MusicSwitchedOffStopsAndClearsWhateverPlays) {
  for (const char* asked : {"lobby", "bgm_1"}) {
    audio->PlayMusic("lobby");
    PlayerPrefs::SetInt(kMusicKey, 0);
    audio->PlayMusic(asked);
    EXPECT_FALSE(source->isPlaying()) << asked;
    EXPECT_EQ(Playing(), "-") << asked;
    PlayerPrefs::SetInt(kMusicKey, 1);
  }
  // Turning the preference off alone does not stop music that plays.
  audio->PlayMusic("lobby");
  PlayerPrefs::SetInt(kMusicKey, 0);
  player->Step();
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioFixture, EffectsAreOneShotsOverTheMusicAtThePreferredVolume) {
  audio->PlayMusic("lobby");
  audio->SetVolume(0.7f);
  EXPECT_FLOAT_EQ(source->volume(), 0.7f);
  PlayerPrefs::SetFloat(kVolumeKey, 0.25f);
  EXPECT_FLOAT_EQ(source->volume(), 0.7f);  // the preference is read when something plays
  audio->PlayEffect("spin");
  EXPECT_EQ(Playing(), "lobby");  // the music's clip stays
  EXPECT_FLOAT_EQ(source->volume(), 0.25f);  // and takes the effect's volume
  audio->StopMusic();  // stopping the source ends the effect too
  EXPECT_FALSE(source->isPlaying());
  audio->PlayEffect("spin");
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(Playing(), "-");
  for (int i = 0; i < 80; ++i) player->Step();  // one second at 60 fps: the effect has ended
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, ClipsAreCachedByPathAndAMissingSoundIsReportedOnce) {
  auto first = audio->LoadClip("Sounds/spin");
  ASSERT_TRUE(first);
  EXPECT_EQ(audio->LoadClip("Sounds/spin"), first);
  EXPECT_FALSE(audio->LoadClip("Sounds/none"));
  audio->PlayEffect("none");
  audio->PlayMusic("none");
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio->ClipCache().size(), 1u);
  EXPECT_EQ(Lines(engine::LogType::Warning, std::string(settings::kMissingSound) + "Sounds/none"), 1u);
}

TEST_F(AudioFixture, ASecondInstanceLogsAndTakesOver) {
  auto other = engine::GameObject::New("other")->AddComponent<GameAudio>();
  EXPECT_EQ(Lines(engine::LogType::Error, settings::kGameAudioDuplicate), 1u);
  EXPECT_EQ(GameAudio::Instance().get(), other.get());
  engine::Object::DestroyImmediate(other->gameObject().get());
  EXPECT_FALSE(GameAudio::Instance());
  engine::GameObject::New("third")->AddComponent<GameAudio>();  // the first is gone: no line
  EXPECT_EQ(Lines(engine::LogType::Error, settings::kGameAudioDuplicate), 1u);
}

// Without a source every operation does nothing; the main script, run in the frame the manager
// is added, can already play.
TEST_F(AudioFixture, WithoutASourceNothingPlaysAndNothingBreaks) {
  auto bare = engine::GameObject::New("bare")->AddComponent<GameAudio>();
  player->Step();
  EXPECT_FALSE(bare->Source);
  bare->PlayMusic("lobby");
  bare->PlayEffect("spin");
  bare->PauseMusic();
  bare->SetVolume(0.5f);
  bare->StopMusic();
  auto ready = engine::GameObject::New("ready");
  auto itsSource = ready->AddComponent<engine::AudioSource>();
  ready->AddComponent<GameAudio>()->PlayMusic("lobby");
  EXPECT_TRUE(itsSource->isPlaying());
}

TEST_F(AudioFixture, PlayAtPointPlaysOnlyWithEffectsOn) {
  auto clip = audio->LoadClip("Sounds/spin");
  PlayerPrefs::SetInt(kSoundKey, 0);
  GameAudio::PlayAtPoint(clip, {1, 2, 3});
  EXPECT_FALSE(engine::GameObject::Find(engine::AudioSource::kOneShotObjectName));
  PlayerPrefs::SetInt(kSoundKey, 1);
  GameAudio::PlayAtPoint(clip, {1, 2, 3});
  auto at = engine::GameObject::Find(engine::AudioSource::kOneShotObjectName);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->transform()->position(), (engine::Vector3{1, 2, 3}));
  EXPECT_TRUE(at->GetComponent<engine::AudioSource>()->isPlaying());
}

struct TriggerCase {
  const char* label;
  bool a, b, c;
  const char* name;
  char handler;
  bool plays;
};

class Trigger : public AudioFixture, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(Trigger, PlaysWhenItsOwnFlagIsSetAndANameIsGiven) {
  const TriggerCase& t = GetParam();
  auto go = engine::GameObject::New("button");
  go->SetActive(false);
  auto trigger = go->AddComponent<ui::SoundTrigger>();
  trigger->TriggerA = t.a;
  trigger->TriggerB = t.b;
  trigger->TriggerC = t.c;
  trigger->SoundName = t.name;
  go->SetActive(true);  // handler C: enabled
  if (t.handler == 'A') trigger->HandlerA();
  if (t.handler == 'B') trigger->HandlerB();
  EXPECT_EQ(source->isPlaying(), t.plays);
}

INSTANTIATE_TEST_SUITE_P(Flags, Trigger,
                         ::testing::Values(TriggerCase{"AByDefault", true, false, false, "spin", 'A', true},
                                           TriggerCase{"AOff", false, true, false, "spin", 'A', false},
                                           TriggerCase{"B", false, true, false, "spin", 'B', true},
                                           TriggerCase{"BOff", true, false, false, "spin", 'B', false},
                                           TriggerCase{"COnEnable", false, false, true, "spin", '-', true},
                                           TriggerCase{"EmptyName", true, true, true, "", 'A', false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioFixture, ATriggerPlaysOnAClickAndLogsWithoutAManager) {
  auto go = engine::GameObject::New("button");
  auto trigger = go->AddComponent<ui::SoundTrigger>();
  EXPECT_EQ(trigger->SoundName, settings::kSoundTriggerDefaultName);
  trigger->SoundName = "spin";
  engine::EventSystem::Click(go.get(), std::make_shared<engine::PointerEventData>());
  EXPECT_TRUE(source->isPlaying());
  engine::Object::DestroyImmediate(host.get());
  trigger->HandlerA();
  EXPECT_EQ(Lines(engine::LogType::Error, std::string(settings::kSoundTriggerNoAudio) + "spin"), 1u);
}

}  // namespace
