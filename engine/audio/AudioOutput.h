#pragma once
// Where the mixed sound goes: the narrow back-end interface of the engine's audio. The player
// starts with the null back end, which plays nothing and counts what it was given; the
// executable installs a WAV file instead when a person wants to hear the run
// (WavFileAudioOutput). Output is 16-bit signed stereo at the mixer's rate.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace engine {

// An output device could not be opened; the message says which and why.
class AudioOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Interleaved left/right frames, in order; called on the main thread once per frame.
  virtual void Write(std::span<const int16_t> frames) = 0;
  // Ends the output (a file gets its final header); nothing is written after it.
  virtual void Close() {}
  // What a log line calls it ("null", the file's path).
  virtual std::string Describe() const = 0;
};

class NullAudioOutput final : public AudioOutput {
 public:
  void Write(std::span<const int16_t> frames) override { framesWritten_ += static_cast<int64_t>(frames.size() / 2); }
  std::string Describe() const override { return "null"; }
  int64_t framesWritten() const { return framesWritten_; }

 private:
  int64_t framesWritten_ = 0;
};

}  // namespace engine
