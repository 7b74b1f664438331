/*
 * Streams 16-bit stereo frames to a WAV file through libsndfile, from the constructor's open until
 * Close, with the first failed write ending all further writing.
 */
#include "engine/audio/WavFileOutput.h"

#include <sndfile.h>

#include "engine/Debug.h"

namespace engine {

WavFileOutput::WavFileOutput(std::string path, int sampleRate) : path_(std::move(path)) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_ = sf_open(path_.c_str(), SFM_WRITE, &info);
  // There is no handle to ask after a failed open, so the null argument fetches the library's last
  // general error.
  if (!file_) throw AudioOutputError("cannot write the sound to '" + path_ + "': " + sf_strerror(nullptr));
  sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

WavFileOutput::~WavFileOutput() { Close(); }

void WavFileOutput::Write(std::span<const int16_t> frames) {
  if (!file_ || failed_ || frames.empty()) return;
  const auto count = static_cast<sf_count_t>(frames.size() / 2);
  if (sf_writef_short(file_, frames.data(), count) != count) {
    // Set for good, so a full disk logs once and not every frame.
    failed_ = true;
    Debug::LogError("Audio: writing the sound to '" + path_ + "' failed (" + sf_strerror(file_) +
                    "); the rest of the run is not written");
    return;
  }
  framesWritten_ += count;
}

void WavFileOutput::Close() {
  // Makes a second Close harmless, as when the destructor follows an explicit one.
  if (!file_) return;
  sf_close(file_);
  file_ = nullptr;
}

}  // namespace engine
