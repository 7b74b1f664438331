#pragma once
// The WAV-file back end: the whole run's mixed sound as one 16-bit stereo WAV file. The header
// is kept up to date as the file grows, so a run that is killed still leaves a file that plays.
// A write that fails (a full disk) is one error line; the run goes on without sound.
#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"

struct sf_private_tag;

namespace engine {

class WavFileOutput final : public AudioOutput {
 public:
  // Creates (or truncates) the file; throws AudioOutputError when it cannot.
  WavFileOutput(std::string path, int sampleRate);
  ~WavFileOutput() override;
  WavFileOutput(const WavFileOutput&) = delete;
  WavFileOutput& operator=(const WavFileOutput&) = delete;

  void Write(std::span<const int16_t> frames) override;
  void Close() override;
  std::string Describe() const override { return path_; }
  int64_t framesWritten() const { return framesWritten_; }

 private:
  std::string path_;
  sf_private_tag* file_ = nullptr;
  int64_t framesWritten_ = 0;
  bool failed_ = false;
};

}  // namespace engine
