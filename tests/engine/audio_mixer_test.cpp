// The mixer on frame time, heard through the WAV back end: known clips come out as the expected
// 16-bit samples (volume, one-shots over the clip, clipping, resampling, looping, distance), the
// same every run on a manual clock; and the sources' engine rules (pause, stop, clip change,
// disabled sources, unloaded clips, PlayClipAtPoint's object).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/Application.h"
#include "engine/Player.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFileOutput.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"
#include "tests/engine/SoundFiles.h"

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;
using ::testing::HasSubstr;

namespace {

constexpr int kFps = 100;  // 10 ms frames: exactly 441 frames of sound each
constexpr int kPerFrame = AudioMixer::kSampleRate / kFps;

std::shared_ptr<AudioClip> Clip(const std::vector<int16_t>& values, int channels = 1,
                                int rate = AudioMixer::kSampleRate) {
  auto clip = AudioClip::Create("clip", static_cast<int>(values.size()) / channels, channels, rate);
  std::vector<float> data(values.begin(), values.end());
  for (float& v : data) v /= 32768.0f;
  clip->SetData(data, 0);
  return clip;
}

// A sawtooth of even values from -30000 to 30000, so that halves and sums are whole numbers.
std::vector<int16_t> Saw(size_t n) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(static_cast<int>(i % 61) * 1000 - 30000);
  return v;
}

int16_t Clamp(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

struct MixerFixture : ::testing::Test {
  reelhost::test::TempDir dir;
  std::unique_ptr<engine::Player> player = std::make_unique<engine::Player>();
  std::string file = dir / "out.wav";
  engine::Ref<AudioSource> source;

  void SetUp() override {
    engine::Application::SetTargetFrameRate(kFps);
    player->audio().SetOutput(std::make_unique<engine::WavFileOutput>(file, AudioMixer::kSampleRate));
    source = engine::GameObject::New("speaker")->AddComponent<AudioSource>();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) player->Step();
  }
  // The left channel of what was written (both channels are checked to be equal for mono clips).
  std::vector<int16_t> Left() {
    player->audio().Close();
    auto sound = reelhost::test::ReadSound(file);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.rate, AudioMixer::kSampleRate);
    std::vector<int16_t> left;
    for (size_t i = 0; i + 1 < sound.samples.size(); i += 2) {
      left.push_back(sound.samples[i]);
      EXPECT_EQ(sound.samples[i], sound.samples[i + 1]) << "frame " << i / 2;
    }
    return left;
  }
};

// Played at volume 0.5 with a one-shot of it at scale 2 over it (sum 1.5: clipped at the peaks),
// then, after a gap, played again alone: every output sample is the expected one.
TEST_F(MixerFixture, AKnownClipPlayedTwiceGivesTheExpectedSamples) {
  const auto a = Saw(600);
  auto clip = Clip(a);
  source->SetClip(clip);
  source->SetVolume(0.5f);
  source->Play();
  source->PlayOneShot(clip, 2.0f);
  Steps(2);  // 882 frames: the clip (600) and a gap
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  Steps(2);
  const auto out = Left();
  ASSERT_EQ(out.size(), 4u * kPerFrame);
  for (size_t t = 0; t < out.size(); ++t) {
    int16_t want = 0;
    if (t < 600) want = Clamp(1.5 * a[t]);
    else if (t >= 882 && t < 882 + 600) want = Clamp(0.5 * a[t - 882]);
    ASSERT_EQ(out[t], want) << "frame " << t;
  }
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);   // the sum was clipped
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);
}

struct GainCase {
  const char* label;
  float volume;
  bool mute;
  float master;
  float oneShotScale;  // 0: Play
  double factor;
};

class MixerGain : public MixerFixture, public ::testing::WithParamInterface<GainCase> {};

TEST_P(MixerGain, ScalesEverySample) {
  const GainCase& c = GetParam();
  std::vector<int16_t> a(kPerFrame);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int16_t>(2000 * static_cast<int>(i % 8) - 8000);
  auto clip = Clip(a);
  source->SetVolume(c.volume);
  source->mute = c.mute;
  engine::AudioListener::SetVolume(c.master);
  if (c.oneShotScale > 0) {
    source->PlayOneShot(clip, c.oneShotScale);
  } else {
    source->SetClip(clip);
    source->Play();
  }
  Steps(1);
  const auto out = Left();
  ASSERT_EQ(out.size(), a.size());
  for (size_t t = 0; t < a.size(); ++t) ASSERT_EQ(out[t], Clamp(a[t] * c.factor)) << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerGain,
                         ::testing::Values(GainCase{"Volume", 0.5f, false, 1, 0, 0.5},
                                           GainCase{"Mute", 1, true, 1, 0, 0},
                                           GainCase{"MasterVolume", 1, false, 0.5f, 0, 0.5},
                                           GainCase{"OneShotScaledBySourceVolume", 0.25f, false, 1, 2, 0.5},
                                           GainCase{"VolumeAboveOneIsOne", 3, false, 1, 0, 1},
                                           GainCase{"NanVolumeIsSilent", std::numeric_limits<float>::quiet_NaN(),
                                                    false, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MixerFixture, AClipAtHalfTheRateIsReadBetweenItsSamples) {
  std::vector<int16_t> a(100);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int16_t>(i * 100);
  source->SetClip(Clip(a, 1, AudioMixer::kSampleRate / 2));
  source->Play();
  Steps(1);
  const auto out = Left();
  for (size_t t = 0; t + 2 < 2 * a.size(); ++t) ASSERT_EQ(out[t], static_cast<int>(t) * 50) << t;
  EXPECT_EQ(out[2 * a.size() + 1], 0);  // ended after its 100 frames
}

TEST_F(MixerFixture, StereoClipsKeepTheirChannels) {
  source->SetClip(Clip({1000, -2000, 3000, -4000}, 2));
  source->Play();
  Steps(1);
  player->audio().Close();
  auto sound = reelhost::test::ReadSound(file);
  EXPECT_EQ(std::vector<int16_t>(sound.samples.begin(), sound.samples.begin() + 6),
            (std::vector<int16_t>{1000, -2000, 3000, -4000, 0, 0}));
}

TEST_F(MixerFixture, ALoopingClipWrapsUntilLoopIsTurnedOff) {
  const auto a = Saw(100);
  source->SetClip(Clip(a));
  source->loop = true;
  source->Play();
  Steps(2);
  EXPECT_TRUE(source->isPlaying());
  source->loop = false;  // ends at the end of the pass it is in: frame 900
  Steps(1);
  EXPECT_FALSE(source->isPlaying());
  const auto out = Left();
  for (size_t t = 0; t < out.size(); ++t) ASSERT_EQ(out[t], t < 900 ? a[t % 100] : 0) << t;
}

TEST_F(MixerFixture, PauseHoldsThePlaceAndAOneShotStillPlays) {
  const auto a = Saw(2000);
  source->SetClip(Clip(a));
  source->Play();
  Steps(1);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  const float held = source->time();
  EXPECT_FLOAT_EQ(held, static_cast<float>(kPerFrame) / AudioMixer::kSampleRate);
  source->PlayOneShot(Clip({4000, 4000}), 1.0f);
  Steps(1);
  EXPECT_FLOAT_EQ(source->time(), held);
  source->UnPause();
  Steps(1);
  const auto out = Left();
  EXPECT_EQ(out[kPerFrame], 4000);  // the one-shot during the pause
  EXPECT_EQ(out[kPerFrame + 2], 0);
  for (size_t t = 0; t < kPerFrame; ++t) ASSERT_EQ(out[2 * kPerFrame + t], a[kPerFrame + t]) << t;
}

TEST_F(MixerFixture, SourceRulesStopItsSound) {
  auto clip = Clip(Saw(5000));
  source->SetClip(clip);
  source->Play();
  source->PlayOneShot(clip);
  source->SetClip(clip);  // the same clip: plays on
  Steps(1);
  EXPECT_GT(source->time(), 0.0f);
  source->SetClip(Clip(Saw(10)));  // another clip stops the first; the one-shot goes on
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();  // ends the one-shots too
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  source->SetEnabled(false);  // disabling stops
  EXPECT_FALSE(source->isPlaying());
  reelhost::test::CaptureScope capture;
  source->Play();  // and a disabled source does not start
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(capture.log->CountContaining(AudioSource::kDisabledWarning), 1u);
}

TEST_F(MixerFixture, AClipUnloadedWhilePlayingFallsSilent) {
  auto clip = Clip(Saw(5000));
  source->SetClip(clip);
  source->Play();
  Steps(1);
  engine::Object::DestroyImmediate(clip.get());
  Steps(1);
  EXPECT_FALSE(source->isPlaying());
  const auto out = Left();
  EXPECT_EQ(out[kPerFrame - 1], Saw(5000)[kPerFrame - 1]);
  EXPECT_EQ(out[kPerFrame], 0);
}

TEST_F(MixerFixture, PlayClipAtPointFadesWithDistanceAndCleansUp) {
  auto clip = Clip(std::vector<int16_t>(2 * kPerFrame, 10000));  // 20 ms
  AudioSource::PlayClipAtPoint(clip, {10, 0, 0});
  EXPECT_TRUE(engine::GameObject::Find(AudioSource::kOneShotObjectName));
  Steps(1);
  auto ears = engine::GameObject::New("ears");
  ears->transform()->SetLocalPosition({10, 0, 0});
  ears->AddComponent<engine::AudioListener>();  // now heard from where it plays
  Steps(3);
  EXPECT_FALSE(engine::GameObject::Find(AudioSource::kOneShotObjectName));  // gone once it ended
  const auto out = Left();
  EXPECT_NEAR(out[0], 1000, 1);  // 10 units away: a tenth
  EXPECT_EQ(out[kPerFrame], 10000);
  EXPECT_EQ(out[2 * kPerFrame], 0);
}

// Sound follows the manual clock, not the wall clock: the same frames give the same bytes.
TEST(AudioMixer, AManualClockGivesTheSameSamplesOnEveryRun) {
  reelhost::test::TempDir dir;
  auto run = [&](const std::string& file) {
    engine::Player player;
    engine::Application::SetTargetFrameRate(30);  // frames of 1/30 s: not whole samples
    player.audio().SetOutput(std::make_unique<engine::WavFileOutput>(file, AudioMixer::kSampleRate));
    auto source = engine::GameObject::New("s")->AddComponent<AudioSource>();
    auto music = Clip(Saw(3000), 2, 22050);
    source->SetClip(music);
    source->loop = true;
    source->Play();
    for (int frame = 0; frame < 20; ++frame) {
      if (frame % 7 == 3) source->PlayOneShot(Clip(Saw(800), 1, 8000), 0.5f);
      player.Step();
    }
    player.Shutdown();
    return player.audio().framesMixed();
  };
  const int64_t frames = run(dir / "a.wav");
  EXPECT_EQ(run(dir / "b.wav"), frames);
  EXPECT_EQ(frames, 20 * int64_t{33'333'333} * AudioMixer::kSampleRate / 1'000'000'000);
  const std::string a = reelhost::test::ReadText(dir / "a.wav");
  EXPECT_GT(a.size(), static_cast<size_t>(frames) * 4);
  EXPECT_EQ(a, reelhost::test::ReadText(dir / "b.wav"));
}

TEST(AudioMixer, TheNullBackEndTakesEveryFrame) {
  engine::Player player;
  engine::Application::SetTargetFrameRate(kFps);
  for (int i = 0; i < 5; ++i) player.Step();
  auto* null = dynamic_cast<engine::NullAudioOutput*>(&player.audio().output());
  ASSERT_TRUE(null);
  EXPECT_EQ(null->framesWritten(), 5 * kPerFrame);
}

TEST(AudioMixer, SamplesAreClippedAtFullScale) {
  const std::vector<std::pair<float, int16_t>> cases{{0.5f, 16384},  {1.0f, 32767},  {-1.0f, -32768},
                                                     {1.5f, 32767},  {-2.0f, -32768}, {0.0f, 0},
                                                     {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (auto [in, out] : cases) EXPECT_EQ(AudioMixer::ToSample(in), out) << in;
}

TEST(AudioMixer, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
  try {
    engine::WavFileOutput out("/nonexistent-folder/x.wav", AudioMixer::kSampleRate);
    FAIL();
  } catch (const engine::AudioOutputError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot write the sound to '/nonexistent-folder/x.wav'"));
  }
}

}  // namespace
