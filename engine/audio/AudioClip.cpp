#include "engine/audio/AudioClip.h"

#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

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

// libvorbisfile reads the same memory through its callbacks (libsndfile's Ogg reader keeps its
// stream header when a cut-short file fails to open, so Ogg goes to libvorbisfile).
size_t OggRead(void* out, size_t size, size_t count, void* user) {
  if (size == 0) return 0;
  const auto n = Read(out, static_cast<sf_count_t>(std::min(count, SIZE_MAX / size) * size), user);
  return static_cast<size_t>(n) / size;
}

int OggSeek(void* user, ogg_int64_t offset, int whence) { return Seek(offset, whence, user) < 0 ? -1 : 0; }

long OggTell(void* user) { return static_cast<long>(Tell(user)); }

// The bytes of the file's first logical stream, through the last page that carries it, or
// nullopt when the file is damaged or cut short: every byte must lie in a page whose checksum
// holds, so a damaged file is refused before any decoder state exists. Later streams of a chained
// file are left out (the clip is the first one): the decoder fetches the headers of every stream
// it is given, and keeps a little on each later one whose headers are broken.
std::optional<std::string_view> FirstOggStream(std::string_view bytes) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  std::optional<int> serial;
  size_t pages = 0, end = 0;  // bytes walked, and the end of the first stream's last page
  bool whole = true;
  size_t fed = 0;
  for (;;) {
    ogg_page page;
    const long step = ogg_sync_pageseek(&sync, &page);
    if (step < 0) {  // bytes that are not a page (or a page whose checksum fails)
      whole = false;
      break;
    }
    if (step > 0) {
      pages += static_cast<size_t>(step);
      if (!serial) serial = ogg_page_serialno(&page);
      if (ogg_page_serialno(&page) == *serial) end = pages;
      continue;
    }
    if (fed == bytes.size()) {
      whole = sync.fill == sync.returned;  // nothing left over: no page cut in two
      break;
    }
    const size_t n = std::min<size_t>(bytes.size() - fed, 64 * 1024);
    char* into = ogg_sync_buffer(&sync, static_cast<long>(n));
    if (!into) {
      whole = false;
      break;
    }
    std::memcpy(into, bytes.data() + fed, n);
    ogg_sync_wrote(&sync, static_cast<long>(n));
    fed += n;
  }
  ogg_sync_clear(&sync);
  if (!whole || !serial) return std::nullopt;
  return bytes.substr(0, end);
}

std::string OggReason(int code) {
  switch (code) {
    case OV_ENOTVORBIS: return "not Vorbis sound";
    case OV_EBADHEADER: return "its Vorbis headers are damaged";
    case OV_EVERSION: return "an unknown Vorbis version";
    case OV_EREAD: return "it cannot be read";
    default: return "the Ogg stream is damaged (" + std::to_string(code) + ")";
  }
}

struct ClearOgg {
  void operator()(OggVorbis_File* vf) const { ov_clear(vf); }
};

// Grows the clip by `values` samples, within the limit; a sample that is not a number would
// poison the whole mix, so the caller stores those as silence.
float* Grow(std::vector<float>& data, size_t values) {
  if (static_cast<int64_t>(data.size() + values) > AudioClip::kMaxSamples)
    throw AudioClipDecodeError("the sound is longer than " + std::to_string(AudioClip::kMaxSamples) + " samples");
  const size_t at = data.size();
  data.resize(at + values);
  return data.data() + at;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The header's frame count is not trusted: it sizes the first allocation only, bounded by what
// the bytes could hold, and frames are read until the data ends.
void ReserveFor(std::vector<float>& data, int64_t frames, int channels, size_t bytes) {
  // Bounded before the product, which a huge count would overflow.
  if (frames > 0)
    data.reserve(static_cast<size_t>(std::min<int64_t>(
        {std::min(frames, AudioClip::kMaxSamples) * channels, AudioClip::kMaxSamples, static_cast<int64_t>(bytes) * 8})));
}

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

namespace {
std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name) {
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, CloseFile> sf(sf_open_virtual(&io, SFM_READ, &info, &file));
  if (!sf) throw AudioClipDecodeError(std::string("cannot read the sound: ") + sf_strerror(nullptr));
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) throw AudioClipDecodeError("not a WAV or Ogg file");
  try {
    CheckFormat(info.channels, info.samplerate);
  } catch (const std::invalid_argument& e) {
    throw AudioClipDecodeError(e.what());
  }
  const auto channels = static_cast<size_t>(info.channels);
  std::vector<float> data;
  ReserveFor(data, info.frames, info.channels, bytes.size());
  std::vector<float> chunk(4096 * channels);
  for (;;) {
    sf_count_t got = sf_readf_float(sf.get(), chunk.data(), static_cast<sf_count_t>(chunk.size() / channels));
    if (got <= 0) break;
    const size_t values = static_cast<size_t>(got) * channels;
    std::transform(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(values), Grow(data, values), Finite);
  }
  if (int error = sf_error(sf.get()); error != SF_ERR_NO_ERROR)
    throw AudioClipDecodeError(std::string("the sound data is damaged: ") + sf_error_number(error));
  return std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate, std::move(data));
}

std::shared_ptr<AudioClip> DecodeOgg(std::string_view bytes, std::string name) {
  const std::optional<std::string_view> stream = FirstOggStream(bytes);
  if (!stream) throw AudioClipDecodeError("cannot read the sound: the Ogg file is damaged or cut short");
  MemoryFile file{*stream};
  OggVorbis_File vorbis;
  const ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
  if (int error = ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks); error < 0)
    throw AudioClipDecodeError("cannot read the sound: " + OggReason(error));
  std::unique_ptr<OggVorbis_File, ClearOgg> open(&vorbis);
  const vorbis_info* info = ov_info(&vorbis, -1);
  if (!info) throw AudioClipDecodeError("cannot read the sound: " + OggReason(OV_EBADHEADER));
  const int channels = info->channels;
  const long rate = info->rate;
  try {
    CheckFormat(channels, rate > AudioClip::kMaxFrequency ? AudioClip::kMaxFrequency + 1 : static_cast<int>(rate));
  } catch (const std::invalid_argument& e) {
    throw AudioClipDecodeError(e.what());
  }
  std::vector<float> data;
  ReserveFor(data, ov_pcm_total(&vorbis, -1), channels, stream->size());
  for (;;) {
    float** pcm = nullptr;
    int link = 0;
    const long got = ov_read_float(&vorbis, &pcm, 4096, &link);
    if (got == 0) break;
    if (got < 0) throw AudioClipDecodeError("the sound data is damaged: " + OggReason(static_cast<int>(got)));
    float* out = Grow(data, static_cast<size_t>(got) * static_cast<size_t>(channels));
    for (long i = 0; i < got; ++i)
      for (int c = 0; c < channels; ++c) *out++ = Finite(pcm[c][i]);
  }
  return std::make_shared<AudioClip>(std::move(name), channels, static_cast<int>(rate), std::move(data));
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Decode(std::string_view bytes, std::string name) {
  if (!LooksLikeWavOrOgg(bytes)) throw AudioClipDecodeError("not a WAV or Ogg file");
  return bytes.starts_with("OggS") ? DecodeOgg(bytes, std::move(name)) : DecodeWav(bytes, std::move(name));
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
