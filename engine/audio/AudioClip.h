#pragma once
// A sound asset: interleaved 32-bit float samples (-1..1 is full scale) with a channel count and
// a sample rate. Clips come from resources and bundles (WAV files decoded with libsndfile, Ogg
// Vorbis files with libvorbisfile, straight from the file's bytes) or are made by code with
// Create and SetData. An unloaded clip gives its memory back and reads as empty; a source playing
// it falls silent.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

// Thrown by AudioClip::Decode when the bytes are not a WAV or Ogg file it can read, or hold a
// clip outside the limits below.
class AudioClipDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioClip : public Object {
 public:
  static constexpr std::string_view kTypeName = "AudioClip";
  std::string_view TypeName() const override { return kTypeName; }

  // What a clip may hold: a few minutes of stereo sound, so a hostile file cannot claim memory.
  static constexpr int kMaxChannels = 8;
  static constexpr int kMaxFrequency = 384000;
  static constexpr int64_t kMaxSamples = int64_t{48000} * 2 * 300;  // all channels together

  // Decodes a whole WAV (RIFF) or Ogg file; throws AudioClipDecodeError with the reason.
  static std::shared_ptr<AudioClip> Decode(std::string_view bytes, std::string name);
  // A silent clip of `lengthSamples` frames; throws std::invalid_argument outside the limits.
  static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames (one sample per channel each).
  int samples() const { return static_cast<int>(data_.size() / static_cast<size_t>(channels_)); }
  // Seconds.
  float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
  // Interleaved, samples() * channels() values.
  std::span<const float> data() const { return data_; }

  // Copies interleaved samples from frame `offsetSamples` on; false (nothing copied) when they
  // do not fit inside the clip.
  bool GetData(std::span<float> out, int offsetSamples) const;
  bool SetData(std::span<const float> in, int offsetSamples);

  AudioClip(std::string name, int channels, int frequency, std::vector<float> data);

 protected:
  void DestroyNow() override {
    MarkDestroyed();
    std::vector<float>().swap(data_);  // an unloaded clip gives its memory back
  }

 private:
  int channels_;
  int frequency_;
  std::vector<float> data_;
};

}  // namespace engine
