#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {
// libsndfile reads the clip from memory through its virtual I/O.
struct MemoryFile {
  std::string_view bytes;
  sf_count_t position = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : size;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  // As with a file, a position past the end is allowed (reads there get nothing); before the
  // start it is refused.
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
  f->position = base + offset;
  return f->position;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  if (count <= 0 || f->position >= size) return 0;
  sf_count_t n = std::min(count, size - f->position);
  std::memcpy(out, f->bytes.data() + f->position, static_cast<size_t>(n));
  f->position += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// Only the two containers the engine loads reach libsndfile's readers.
bool LooksLikeWavOrOgg(std::string_view b) {
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WAVE") return true;
  return b.size() >= 4 && b.substr(0, 4) == "OggS";
}

struct CloseFile {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

void CheckFormat(int channels, int frequency) {
  if (channels < 1 || channels > AudioClip::kMaxChannels)
    throw std::invalid_argument("a clip has 1 to " + std::to_string(AudioClip::kMaxChannels) + " channels, not " +
                                std::to_string(channels));
  if (frequency < 1 || frequency > AudioClip::kMaxFrequency)
    throw std::invalid_argument("a clip's frequency is 1 to " + std::to_string(AudioClip::kMaxFrequency) +
                                " Hz, not " + std::to_string(frequency));
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> data)
    : Object(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(data)) {
  CheckFormat(channels_, frequency_);
  data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));  // whole frames only
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  CheckFormat(channels, frequency);
  if (lengthSamples < 0 || int64_t{lengthSamples} * channels > kMaxSamples)
    throw std::invalid_argument("a clip's length is 0 to " + std::to_string(kMaxSamples / channels) +
                                " samples, not " + std::to_string(lengthSamples));
  return std::make_shared<AudioClip>(std::move(name), channels, frequency,
                                     std::vector<float>(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels)));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string_view bytes, std::string name) {
  if (!LooksLikeWavOrOgg(bytes)) throw AudioClipDecodeError("not a WAV or Ogg file");
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, CloseFile> sf(sf_open_virtual(&io, SFM_READ, &info, &file));
  if (!sf) throw AudioClipDecodeError(std::string("cannot read the sound: ") + sf_strerror(nullptr));
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX && container != SF_FORMAT_OGG)
    throw AudioClipDecodeError("not a WAV or Ogg file");
  try {
    CheckFormat(info.channels, info.samplerate);
  } catch (const std::invalid_argument& e) {
    throw AudioClipDecodeError(e.what());
  }
  // The header's frame count is not trusted: frames are read until the data ends.
  const auto channels = static_cast<size_t>(info.channels);
  std::vector<float> data;
  // The header's count is a hint for the allocation only, bounded by what the bytes could hold.
  if (info.frames > 0)
    data.reserve(static_cast<size_t>(std::min<int64_t>({int64_t{info.frames} * info.channels, kMaxSamples,
                                                        static_cast<int64_t>(bytes.size()) * 8})));
  std::vector<float> chunk(4096 * channels);
  for (;;) {
    sf_count_t got = sf_readf_float(sf.get(), chunk.data(), static_cast<sf_count_t>(chunk.size() / channels));
    if (got <= 0) break;
    const size_t values = static_cast<size_t>(got) * channels;
    if (static_cast<int64_t>(data.size() + values) > kMaxSamples)
      throw AudioClipDecodeError("the sound is longer than " + std::to_string(kMaxSamples) + " samples");
    // A sample that is not a number would poison the whole mix; it reads as silence.
    const size_t at = data.size();
    data.resize(at + values);
    std::transform(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(values),
                   data.begin() + static_cast<std::ptrdiff_t>(at), [](float v) { return std::isfinite(v) ? v : 0.0f; });
  }
  if (int error = sf_error(sf.get()); error != SF_ERR_NO_ERROR)
    throw AudioClipDecodeError(std::string("the sound data is damaged: ") + sf_error_number(error));
  return std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate, std::move(data));
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
  const size_t ch = static_cast<size_t>(channels_);
  if (offsetSamples < 0 || out.size() % ch || static_cast<size_t>(offsetSamples) * ch + out.size() > data_.size())
    return false;
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(offsetSamples) * ch), out.size(), out.begin());
  return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetSamples) {
  const size_t ch = static_cast<size_t>(channels_);
  if (offsetSamples < 0 || in.size() % ch || static_cast<size_t>(offsetSamples) * ch + in.size() > data_.size())
    return false;
  std::copy(in.begin(), in.end(), data_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(offsetSamples) * ch));
  return true;
}

}  // namespace engine
