// AudioClip decoding from file bytes (WAV in its sample formats, Ogg Vorbis), the bytes it
// refuses with a clear reason, and clips loaded through Resources by a path without extension.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/Player.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"
#include "tests/engine/SoundFiles.h"

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioClipDecodeError;
using reelhost::test::ReadText;
using ::testing::HasSubstr;

namespace {

struct WavCase {
  const char* label;
  int format;
};

class ClipDecode : public ::testing::TestWithParam<WavCase> {};

// Every 16-bit value comes back as value / 32768 from each stored sample format that holds it.
TEST_P(ClipDecode, StereoSamplesComeBackAtFullScale) {
  reelhost::test::TempDir dir;
  const std::vector<int16_t> samples{0, -32768, 16384, -16384, 32767, 256, -256, 1};
  reelhost::test::WriteSound(dir / "clip.wav", samples, 2, 22050, GetParam().format);
  auto clip = AudioClip::Decode(ReadText(dir / "clip.wav"), "clip");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "clip");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 22050);
  ASSERT_EQ(clip->data().size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(clip->data()[i], samples[i] / 32768.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(WavFormats, ClipDecode,
                         ::testing::Values(WavCase{"Pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                           WavCase{"Pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                                           WavCase{"Float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                                           WavCase{"Extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AudioClip, OggVorbisDecodesToItsLengthAndRate) {
  reelhost::test::TempDir dir;
  std::vector<float> tone(8000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / 16000);
  reelhost::test::WriteOgg(dir / "tone.ogg", tone, 1, 16000);
  auto clip = AudioClip::Decode(ReadText(dir / "tone.ogg"), "tone");
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 16000);
  EXPECT_EQ(clip->samples(), 8000);
  float peak = 0;
  for (float v : clip->data()) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.5f, 0.05f);  // lossy, but the same tone
}

struct BadCase {
  const char* label;
  std::string bytes;
  const char* reason;
};

class ClipRefusal : public ::testing::TestWithParam<BadCase> {};

TEST_P(ClipRefusal, IsADecodeErrorWithItsReason) {
  try {
    AudioClip::Decode(GetParam().bytes, "bad");
    FAIL() << "decoded";
  } catch (const AudioClipDecodeError& e) {
    EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
  }
}

std::string WavHeader(uint16_t channels, uint32_t rate, uint16_t bits) {
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  return "RIFF" + le(36 + 8, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) + le(rate, 4) +
         le(rate * channels * bits / 8, 4) + le(channels * bits / 8, 2) + le(bits, 2) + "data" + le(8, 4) +
         std::string(8, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ClipRefusal,
    ::testing::Values(BadCase{"Empty", "", "not a WAV or Ogg file"},
                      BadCase{"Text", "this is not a sound at all", "not a WAV or Ogg file"},
                      BadCase{"Flac", std::string("fLaC\0\0\0\x22", 8) + std::string(40, '\0'), "not a WAV or Ogg file"},
                      BadCase{"TruncatedRiff", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "cannot read the sound"},
                      BadCase{"OggGarbage", "OggS" + std::string(60, '\x01'), "cannot read the sound"},
                      BadCase{"NineChannels", WavHeader(9, 8000, 16), "channels"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AudioClip, CreateAndDataStayInsideTheClip) {
  auto clip = AudioClip::Create("made", 3, 2, 8000);
  EXPECT_EQ(clip->samples(), 3);
  std::vector<float> two{0.25f, -0.25f, 0.5f, -0.5f};
  EXPECT_TRUE(clip->SetData(two, 1));
  EXPECT_FALSE(clip->SetData(two, 2));                             // would run past the end
  EXPECT_FALSE(clip->SetData(std::vector<float>{1, 2, 3}, 0));     // not whole frames
  std::vector<float> back(4);
  EXPECT_TRUE(clip->GetData(back, 1));
  EXPECT_EQ(back, two);
  EXPECT_THROW(AudioClip::Create("x", 1, 0, 8000), std::invalid_argument);
  EXPECT_THROW(AudioClip::Create("x", 1, 1, 0), std::invalid_argument);
  EXPECT_THROW(AudioClip::Create("x", -1, 1, 8000), std::invalid_argument);
}

// Resources finds a sound by its path without extension; one that does not decode is one error
// line naming the file, and nothing else goes wrong.
TEST(AudioClip, ResourcesLoadWavAndOggByNameAndReportABrokenFile) {
  reelhost::test::TempDir dir;
  fs::create_directories(dir.path / "Resources/Sounds");
  reelhost::test::WriteSound(dir / "Resources/Sounds/coin.wav", {100, 200, 300}, 1, 8000);
  reelhost::test::WriteOgg(dir / "Resources/Sounds/win.ogg", std::vector<float>(4000, 0.1f), 1, 8000);
  std::ofstream(dir / "Resources/Sounds/broken.wav") << "RIFF0000WAVEjunk";
  engine::PlayerConfig config;
  config.application.dataPath = dir.path.string();
  engine::Player player(config);
  reelhost::test::CaptureScope capture;
  auto coin = engine::Resources::Load<AudioClip>("Sounds/coin");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->name(), "coin");
  EXPECT_EQ(coin->samples(), 3);
  auto win = engine::Resources::Load<AudioClip>("Sounds/win");
  ASSERT_TRUE(win);
  EXPECT_EQ(win->samples(), 4000);
  EXPECT_FALSE(engine::Resources::Load<AudioClip>("Sounds/broken"));
  EXPECT_FALSE(engine::Resources::Load<AudioClip>("Sounds/missing"));
  auto lines = capture.log->Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].type, engine::LogType::Error);
  EXPECT_THAT(lines[0].text, HasSubstr("AudioClip 'broken.wav': cannot read the sound"));
}

TEST(AudioClip, AnUnloadedClipGivesItsMemoryBack) {
  auto clip = AudioClip::Create("big", 1000, 1, 8000);
  engine::Object::DestroyImmediate(clip.get());
  EXPECT_TRUE(clip->IsDestroyed());
  EXPECT_EQ(clip->samples(), 0);
}

}  // namespace
