#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace engine {

namespace {
constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr size_t kChunkFrames = 1024;

// Whole frames of sound in `ns` nanoseconds, without overflow for runs of any length.
int64_t FramesIn(int64_t ns) {
  return ns / kNsPerSecond * AudioMixer::kSampleRate + ns % kNsPerSecond * AudioMixer::kSampleRate / kNsPerSecond;
}
}  // namespace

AudioMixer::AudioMixer() : output_(std::make_unique<NullAudioOutput>()) {}

AudioMixer::~AudioMixer() { Close(); }

void AudioMixer::SetOutput(std::unique_ptr<AudioOutput> output) {
  if (output_) output_->Close();
  output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
  closed_ = false;
  if (!dynamic_cast<NullAudioOutput*>(output_.get()))
    Debug::Log("Audio: writing the sound to " + output_->Describe() + " (" + std::to_string(kSampleRate) +
               " Hz, 16-bit stereo WAV)");
}

void AudioMixer::SetMasterVolume(float volume) { masterVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioMixer::AddSource(const std::shared_ptr<AudioSource>& source) {
  for (auto& w : sources_)
    if (w.lock() == source) return;
  sources_.push_back(source);
}

void AudioMixer::AddListener(const std::shared_ptr<AudioListener>& listener) {
  std::erase_if(listeners_, [&](const auto& w) { return w.expired() || w.lock() == listener; });
  listeners_.push_back(listener);
}

Vector3 AudioMixer::ListenerPosition() {
  for (auto& w : listeners_)
    if (auto l = w.lock(); l && !l->IsDestroyed() && l->isActiveAndEnabled() && l->transform())
      return l->transform()->position();
  return {};
}

int16_t AudioMixer::ToSample(float value) {
  float scaled = value * 32768.0f;
  if (std::isnan(scaled)) return 0;
  if (scaled <= -32768.0f) return -32768;
  if (scaled >= 32767.0f) return 32767;
  return static_cast<int16_t>(std::lrint(scaled));
}

void AudioMixer::MixFrame(int64_t ns) {
  if (ns <= 0) return;
  totalNs_ += ns;
  int64_t due = FramesIn(totalNs_) - framesMixed_;
  while (due > 0) {
    size_t n = std::min<size_t>(kChunkFrames, static_cast<size_t>(due));
    MixChunk(n);
    due -= static_cast<int64_t>(n);
    framesMixed_ += static_cast<int64_t>(n);
  }
  std::erase_if(sources_, [](const auto& w) {
    auto s = w.lock();
    return !s || s->IsDestroyed() || s->idle();
  });
}

void AudioMixer::MixChunk(size_t frames) {
  if (sources_.empty()) {
    // Nothing plays: the chunk is silence, written without mixing or converting it.
    if (closed_) return;
    samples_.assign(frames * 2, 0);
    output_->Write(samples_);
    return;
  }
  mix_.assign(frames * 2, 0.0f);
  const Vector3 listener = ListenerPosition();
  // A source may stop or be destroyed by nothing here, but keep each alive for its call.
  for (size_t i = 0; i < sources_.size(); ++i)
    if (auto s = sources_[i].lock(); s && !s->IsDestroyed()) s->MixInto(mix_, kSampleRate, listener, masterVolume_);
  if (closed_) return;
  samples_.resize(mix_.size());
  std::transform(mix_.begin(), mix_.end(), samples_.begin(), ToSample);
  output_->Write(samples_);
}

void AudioMixer::Close() {
  if (closed_ || !output_) return;
  closed_ = true;
  output_->Close();
  if (!dynamic_cast<NullAudioOutput*>(output_.get())) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(framesMixed_) / kSampleRate);
    Debug::Log("Audio: wrote " + std::string(seconds) + " s of sound to " + output_->Describe());
  }
}

}  // namespace engine
