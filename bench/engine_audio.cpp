// Sound: decoding a 2-second 44.1 kHz stereo WAV through AudioClip::Decode (libsndfile's virtual
// I/O over the bytes in memory) beside libsndfile reading the same file from disk; and a second
// of mixing eight playing sources through the player's mixer beside a plain loop that sums the
// same eight clips at their gains and converts to 16 bits. Each side checks its result.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/Player.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = engine::AudioMixer::kSampleRate;

struct WavFile {
  fs::path path;
  std::string bytes;
  WavFile() {
    char pattern[] = "/tmp/reelhost-bench-XXXXXX";
    path = fs::path(mkdtemp(pattern)) / "clip.wav";
    std::vector<short> samples(2 * 2 * kRate);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>(10000 * std::sin(0.01 * static_cast<double>(i)));
    SF_INFO info{0, kRate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0};
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_writef_short(f, samples.data(), 2 * kRate);
    sf_close(f);
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ~WavFile() { fs::remove_all(path.parent_path()); }
};

void DecodeFromMemory(benchmark::State& state) {
  WavFile wav;
  for (auto _ : state) {
    auto clip = engine::AudioClip::Decode(wav.bytes, "clip");
    if (clip->samples() != 2 * kRate) state.SkipWithError("wrong length");
    benchmark::DoNotOptimize(clip->data().data());
  }
}
BENCHMARK(DecodeFromMemory)->Unit(benchmark::kMillisecond);

void LibsndfileFromDisk(benchmark::State& state) {
  WavFile wav;
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.path.c_str(), SFM_READ, &info);
    std::vector<float> data(static_cast<size_t>(info.frames * info.channels));
    if (sf_readf_float(f, data.data(), info.frames) != 2 * kRate) state.SkipWithError("wrong length");
    sf_close(f);
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(LibsndfileFromDisk)->Unit(benchmark::kMillisecond);

std::vector<std::shared_ptr<engine::AudioClip>> Clips() {
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  for (int k = 0; k < 8; ++k) {
    auto clip = engine::AudioClip::Create("c", kRate, 2, kRate);
    std::vector<float> data(2 * kRate);
    for (size_t i = 0; i < data.size(); ++i) data[i] = 0.1f * std::sin(0.001f * static_cast<float>((k + 1) * i));
    clip->SetData(data, 0);
    clips.push_back(clip);
  }
  return clips;
}

void MixerEightSources(benchmark::State& state) {
  engine::Player player;
  auto clips = Clips();
  std::vector<engine::Ref<engine::AudioSource>> sources;
  for (auto& clip : clips) {
    auto s = engine::GameObject::New("s")->AddComponent<engine::AudioSource>();
    s->SetClip(clip);
    s->SetVolume(0.5f);
    s->loop = true;
    s->Play();
    sources.push_back(s);
  }
  for (auto _ : state) {
    const int64_t before = player.audio().framesMixed();
    player.audio().MixFrame(1'000'000'000);
    if (player.audio().framesMixed() - before != kRate) state.SkipWithError("wrong frame count");
  }
}
BENCHMARK(MixerEightSources)->Unit(benchmark::kMillisecond);

void PlainLoopEightClips(benchmark::State& state) {
  auto clips = Clips();
  std::vector<float> mix(2 * kRate);
  std::vector<int16_t> out(mix.size());
  for (auto _ : state) {
    std::fill(mix.begin(), mix.end(), 0.0f);
    for (auto& clip : clips) {
      auto d = clip->data();
      for (size_t i = 0; i < mix.size(); ++i) mix[i] += d[i] * 0.5f;
    }
    for (size_t i = 0; i < mix.size(); ++i) out[i] = engine::AudioMixer::ToSample(mix[i]);
    if (out[1] == 12345) state.SkipWithError("impossible sample");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(PlainLoopEightClips)->Unit(benchmark::kMillisecond);

}  // namespace
