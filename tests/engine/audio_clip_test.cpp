// AudioClip decoding from file bytes (WAV in its sample formats, Ogg Vorbis), the bytes it
// refuses with a clear reason, and clips loaded through Resources by a path without extension.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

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

#if defined(__SANITIZE_ADDRESS__)
#define REELHOST_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REELHOST_TEST_ASAN 1
#endif
#endif
#ifdef REELHOST_TEST_ASAN
// The sanitizer runtime's count (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioClipDecodeError;
using reelhost::test::ReadText;
using ::testing::HasSubstr;

namespace {

// The format is a libsndfile value, a container flag combined with a sample encoding; the label
// becomes the test's name suffix.
struct WavCase {
  const char* label;
  int format;
};

class ClipDecode : public ::testing::TestWithParam<WavCase> {};

// Every 16-bit value comes back as value / 32768 from each stored sample format that holds it.
TEST_P(ClipDecode, StereoSamplesComeBackAtFullScale) {
  reelhost::test::TempDir dir;
  // Interleaved left and right values, including both 16-bit extremes and the smallest step.
  const std::vector<int16_t> samples{0, -32768, 16384, -16384, 32767, 256, -256, 1};
  reelhost::test::WriteSound(dir / "clip.wav", samples, 2, 22050, GetParam().format);
  auto clip = AudioClip::Decode(ReadText(dir / "clip.wav"), "clip");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "clip");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  // samples() counts frames per channel: 8 values over 2 channels make 4, while data() holds all
  // 8.
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 22050);
  ASSERT_EQ(clip->data().size(), samples.size());
  // Exact comparison works because a 16-bit integer divided by 32768, a power of two, has an exact
  // float value; -32768 becomes -1.0.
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
  // Half a second of a 440 Hz sine, 8000 samples at 16000 per second, peaking at about 0.5.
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

// The bytes are a std::string because some inputs contain zeros; the reason need only occur
// somewhere in the error's message.
struct BadCase {
  const char* label;
  std::string bytes;
  const char* reason;
};

class ClipRefusal : public ::testing::TestWithParam<BadCase> {};

TEST_P(ClipRefusal, IsADecodeErrorWithItsReason) {
  try {
    AudioClip::Decode(GetParam().bytes, "bad");
    // Reached only if Decode returns normally; an exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "decoded";
  } catch (const AudioClipDecodeError& e) {
    EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
  }
}

// Builds a 44-byte PCM header followed by 8 zero bytes of sound. The helper le writes the lowest
// byte first, so 8000 (0x1F40) in 4 bytes is 40 1F 00 00. The RIFF size excludes its own first 8
// bytes: 52 - 8 = 44, written as 36 + 8.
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

// The cases fail at successive stages. The first three lack a WAV or Ogg signature, the next two
// have one but cannot be read further, and the last has a well-formed header whose nine channels
// are refused. Explicit lengths keep the embedded zeros in the Flac and TruncatedRiff bytes.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ClipRefusal,
    ::testing::Values(BadCase{"Empty", "", "not a WAV or Ogg file"},
                      BadCase{"Text", "this is not a sound at all", "not a WAV or Ogg file"},
                      BadCase{"Flac", std::string("fLaC\0\0\0\x22", 8) + std::string(40, '\0'), "not a WAV or Ogg file"},
                      BadCase{"TruncatedRiff", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "cannot read the sound"},
                      BadCase{"OggGarbage", "OggS" + std::string(60, '\x01'), "cannot read the sound"},
                      BadCase{"NineChannels", WavHeader(9, 8000, 16), "channels"}),
    [](const auto& info) { return std::string(info.param.label); });

// Bytes the process holds on the heap now.
size_t HeapInUse() {
#ifdef REELHOST_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

std::string ToneOgg() {
  reelhost::test::TempDir dir;
  std::vector<float> tone(8000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / 16000);
  reelhost::test::WriteOgg(dir / "tone.ogg", tone, 1, 16000);
  return ReadText(dir / "tone.ogg");
}

// The file with the last byte of its second page (the end of the codebooks, with the setup
// header's closing bit) cleared and that page's checksum made right again: the container is
// sound, the Vorbis headers are not.
std::string WithDamagedCodebooks(std::string ogg) {
  auto* bytes = reinterpret_cast<unsigned char*>(ogg.data());
  auto pageLength = [&](size_t at) {
    const size_t segments = bytes[at + 26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
    return std::pair{27 + segments, body};
  };
  const size_t second = pageLength(0).first + pageLength(0).second;
  auto [header, body] = pageLength(second);
  bytes[second + header + body - 1] = 0;
  ogg_page page{bytes + second, static_cast<long>(header), bytes + second + header, static_cast<long>(body)};
  ogg_page_checksum_set(&page);
  return ogg;
}

struct DamagedOgg {
  const char* label;
  std::string (*make)();
};

class DamagedOggDecode : public ::testing::TestWithParam<DamagedOgg> {};

// A damaged download may be retried for ever: each refusal must give back all it took.
TEST_P(DamagedOggDecode, IsRefusedAndLeavesNothingBehind) {
  const std::string bytes = GetParam().make();
  auto refuse = [&] {
    try {
      AudioClip::Decode(bytes, "damaged");
      return false;
    } catch (const AudioClipDecodeError& e) {
      return std::string_view(e.what()).starts_with("cannot read the sound");
    }
  };
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(refuse());
  const size_t before = HeapInUse();
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(refuse());
  const auto grown = static_cast<std::ptrdiff_t>(HeapInUse()) - static_cast<std::ptrdiff_t>(before);
  EXPECT_LT(grown, 64 * 1024) << "bytes kept by 500 refusals";
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedOggDecode,
    ::testing::Values(DamagedOgg{"CutShort", [] { auto ogg = ToneOgg(); return ogg.substr(0, ogg.size() / 2); }},
                      DamagedOgg{"CutInItsHeaders", [] { return ToneOgg().substr(0, 200); }},
                      DamagedOgg{"CodebooksDamaged", [] { return WithDamagedCodebooks(ToneOgg()); }}),
    [](const auto& info) { return std::string(info.param.label); });

// The stream's length, as its pages' granule positions give it, is not trusted: a huge one (here
// about 5.5e18 frames of 3 channels, the fixture's last page) is no size to reserve, and the real
// frames decode.
TEST(AudioClip, OggClaimingAHugeLengthDecodesItsRealFrames) {
  auto clip = AudioClip::Decode(ReadText(fs::path(REELHOST_SOURCE_DIR) / "tests/engine/fixtures/huge_length.ogg"), "huge");
  EXPECT_EQ(clip->channels(), 3);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->samples(), 256);
}

// A chained file (one Ogg stream after another) is its first stream, whatever follows it; a
// later stream with broken headers costs nothing either.
TEST(AudioClip, ChainedOggIsItsFirstStream) {
  reelhost::test::TempDir dir;
  reelhost::test::WriteOgg(dir / "a.ogg", std::vector<float>(3000, 0.25f), 1, 16000);
  reelhost::test::WriteOgg(dir / "b.ogg", std::vector<float>(2000, -0.25f), 1, 16000);
  reelhost::test::WriteOgg(dir / "stereo.ogg", std::vector<float>(4000, 0.25f), 2, 22050);
  const std::string a = ReadText(dir / "a.ogg");
  const std::string brokenSecond = a + WithDamagedCodebooks(ToneOgg());
  for (const std::string& file : {a + ReadText(dir / "b.ogg"), a + ReadText(dir / "stereo.ogg"), brokenSecond}) {
    auto clip = AudioClip::Decode(file, "chained");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 16000);
    EXPECT_EQ(clip->samples(), 3000);
  }
  for (int i = 0; i < 500; ++i) AudioClip::Decode(brokenSecond, "chained");
  const size_t before = HeapInUse();
  for (int i = 0; i < 3000; ++i) AudioClip::Decode(brokenSecond, "chained");
  const auto grown = static_cast<std::ptrdiff_t>(HeapInUse()) - static_cast<std::ptrdiff_t>(before);
  EXPECT_LT(grown, 4000) << "bytes kept by 3000 decodes";
}

TEST(AudioClip, CreateAndDataStayInsideTheClip) {
  auto clip = AudioClip::Create("made", 3, 2, 8000);
  EXPECT_EQ(clip->samples(), 3);
  std::vector<float> two{0.25f, -0.25f, 0.5f, -0.5f};
  // Offsets count frames, not floats. Four floats are two stereo frames, so offset 1 fills frames
  // 1 and 2 of the three, while offset 2 would also need a frame 3. Three floats would be one and
  // a half frames.
  EXPECT_TRUE(clip->SetData(two, 1));
  EXPECT_FALSE(clip->SetData(two, 2));                             // would run past the end
  EXPECT_FALSE(clip->SetData(std::vector<float>{1, 2, 3}, 0));     // not whole frames
  // The vector's size sets how much is read: 4 floats ask for 2 frames.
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
  // The RIFF and WAVE tags get the file recognised as WAV, so the failure comes from reading it
  // and not from an unknown file type.
  std::ofstream(dir / "Resources/Sounds/broken.wav") << "RIFF0000WAVEjunk";
  engine::PlayerConfig config;
  config.application.dataPath = dir.path.string();
  engine::Player player(config);
  // Capturing starts after the Player is built, so the count below covers only the loads.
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
  // The single line belongs to the broken file; a missing one gives an empty result without
  // logging.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].type, engine::LogType::Error);
  EXPECT_THAT(lines[0].text, HasSubstr("AudioClip 'broken.wav': cannot read the sound"));
}

TEST(AudioClip, AnUnloadedClipGivesItsMemoryBack) {
  auto clip = AudioClip::Create("big", 1000, 1, 8000);
  engine::Object::DestroyImmediate(clip.get());
  // The shared_ptr keeps the object itself alive after destruction, so it can still be asked, and
  // it reports no samples.
  EXPECT_TRUE(clip->IsDestroyed());
  EXPECT_EQ(clip->samples(), 0);
}

}  // namespace
