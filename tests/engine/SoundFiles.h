#pragma once
// Small sound files for tests, written and read with libsndfile: 16-bit WAV from integer
// samples, Ogg Vorbis from floats, and a WAV read back as 16-bit samples.
#include <sndfile.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace reelhost::test {

// Interleaved samples; `format` as libsndfile names it (16-bit WAV by default).
inline void WriteSound(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate,
                       int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
    std::vector<float> full(samples.begin(), samples.end());
    for (float& v : full) v /= 32768.0f;  // libsndfile stores shorts in float files unscaled
    sf_writef_float(f, full.data(), frames);
  } else {
    sf_writef_short(f, samples.data(), frames);
  }
  sf_close(f);
}

inline void WriteOgg(const std::string& path, const std::vector<float>& samples, int channels, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels)));
  sf_close(f);
}

struct SoundData {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved
};

inline SoundData ReadSound(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
  SoundData d{info.channels, info.samplerate, std::vector<int16_t>(static_cast<size_t>(info.frames * info.channels))};
  d.samples.resize(static_cast<size_t>(sf_readf_short(f, d.samples.data(), info.frames) * info.channels));
  sf_close(f);
  return d;
}

}  // namespace reelhost::test
