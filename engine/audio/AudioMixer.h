#pragma once
// The player's audio: mixes every playing source into 16-bit stereo at kSampleRate and hands
// the frames to the installed output (the null back end unless the executable installs a WAV
// file). The player calls MixFrame at the end of every frame with that frame's length, so sound
// follows frame time: a manual clock gives the same samples on every run, and a sound started
// in a frame begins where that frame's sound begins. Mixing sums the sources' samples at their
// gains and clips the sum to full scale. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/audio/AudioOutput.h"

namespace engine {

class AudioSource;
class AudioListener;

class AudioMixer {
 public:
  static constexpr int kSampleRate = 44100;

  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Replaces the output (the previous one is closed); null installs the null back end.
  void SetOutput(std::unique_ptr<AudioOutput> output);
  AudioOutput& output() { return *output_; }

  // Mixes `ns` nanoseconds more of sound and writes it to the output.
  void MixFrame(int64_t ns);
  // Stereo frames mixed so far.
  int64_t framesMixed() const { return framesMixed_; }
  // Closes the output (logging what was written); frames after it are mixed into nothing.
  void Close();

  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);

  // Sources that started to play, and listeners that were enabled, register here; the mixer
  // holds them weakly and lets go of idle sources.
  void AddSource(const std::shared_ptr<AudioSource>& source);
  void AddListener(const std::shared_ptr<AudioListener>& listener);
  // The position sound is heard from.
  Vector3 ListenerPosition();

  // The float sum of a stereo frame as a 16-bit sample: full scale is 32768, clipped.
  static int16_t ToSample(float value);

 private:
  void MixChunk(size_t frames);

  std::unique_ptr<AudioOutput> output_;
  std::vector<std::weak_ptr<AudioSource>> sources_;
  std::vector<std::weak_ptr<AudioListener>> listeners_;
  std::vector<float> mix_;
  std::vector<int16_t> samples_;
  int64_t totalNs_ = 0;
  int64_t framesMixed_ = 0;
  float masterVolume_ = 1;
  bool closed_ = false;
};

}  // namespace engine
