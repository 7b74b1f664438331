/*
 * Plays clips by adding their samples to the stereo buffer passed to MixInto. A start goes through
 * CanStart, which registers the source with the player's mixer, and then creates a voice with its
 * own clip reference, position and pause state: one for the main clip, a list for one-shots.
 * MixInto works out the source's gain and runs the voices through MixVoice, which moves them on
 * and reports those that ended so that they are dropped.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

namespace {
// NaN has to be caught first, because std::clamp passes it through and it would turn every sample
// it touches into NaN.
float Unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

bool Audible(const std::shared_ptr<AudioClip>& clip) { return clip && !clip->IsDestroyed() && clip->samples() > 0; }
}  // namespace

// --- settings ----------------------------------------------------------------------------

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Compared before the move empties the argument. Setting the same clip again lets it play on,
  // and one-shots go on either way.
  if (main_ && main_->clip != clip) main_.reset();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) { volume_ = Unit(volume); }

void AudioSource::SetSpatialBlend(float blend) { spatialBlend_ = Unit(blend); }

bool AudioSource::isPlaying() const {
  if (main_ && !main_->paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.paused; });
}

float AudioSource::time() const {
  if (!main_ || !Audible(main_->clip)) return 0;
  return static_cast<float>(main_->position / main_->clip->frequency());
}

// --- playing -----------------------------------------------------------------------------

bool AudioSource::CanStart() {
  if (IsDestroyed() || !isActiveAndEnabled()) {
    Debug::LogWarning(kDisabledWarning, this);
    return false;
  }
  // Registering is a side effect of the check, so every start must pass through here. Without a
  // player the start still succeeds, but no mixer is told.
  if (auto* player = Player::TryInstance())
    player->audio().AddSource(std::static_pointer_cast<AudioSource>(shared_from_this()));
  return true;
}

void AudioSource::Play() {
  if (!CanStart()) return;
  if (!clip_) {
    main_.reset();
    return;
  }
  main_ = Voice{clip_, 0, 1, false};
}

void AudioSource::Stop() {
  main_.reset();
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (main_) main_->paused = true;
  for (auto& v : oneShots_) v.paused = true;
}

void AudioSource::UnPause() {
  if (main_) main_->paused = false;
  for (auto& v : oneShots_) v.paused = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!clip || !CanStart()) return;
  oneShots_.push_back(Voice{clip, 0, std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f), false});
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume) {
  if (!clip) return;
  auto go = GameObject::New(std::string(kOneShotObjectName));
  go->transform()->SetLocalPosition(position);
  auto source = go->AddComponent<AudioSource>();
  source->SetClip(clip);
  source->SetSpatialBlend(1);
  source->SetVolume(volume);
  source->Play();
  // Gone once the clip has ended, however fast game time runs.
  double timeScale = Player::Instance().time().timeScale;
  // A 2 s clip at timeScale 3 gets a delay of 2 * 3 = 6 s; at timeScale 0 the floor still leaves
  // 0.02 s.
  Object::Destroy(go.get(), clip->length() * std::max(timeScale, 0.01));
}

void AudioSource::OnDisable() { Stop(); }

// --- mixing ------------------------------------------------------------------------------

void AudioSource::MixInto(std::span<float> mix, int rate, Vector3 listener, float masterVolume) {
  float gain = mute ? 0.0f : volume_ * masterVolume;
  if (spatialBlend_ > 0) {
    Vector3 at = transform() ? transform()->position() : Vector3{};
    float dx = at.x - listener.x, dy = at.y - listener.y, dz = at.z - listener.z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    float nearest = std::max(minDistance, 1e-3f);
    // With minDistance 1, a source 4 away fades to 1/4, and a blend of 0.5 gives the factor 0.5 +
    // 0.5 * 0.25 = 0.625. Past maxDistance the fade stops falling, so it does not reach 0.
    float fade = nearest / std::clamp(distance, nearest, std::max(maxDistance, nearest));
    gain *= (1 - spatialBlend_) + spatialBlend_ * fade;
  }
  if (main_ && !MixVoice(*main_, loop, mix, rate, gain)) main_.reset();
  std::erase_if(oneShots_, [&](Voice& v) { return !MixVoice(v, false, mix, rate, gain * v.volumeScale); });
}

bool AudioSource::MixVoice(Voice& voice, bool looping, std::span<float> mix, int rate, float gain) {
  if (!Audible(voice.clip)) return false;  // unloaded while it played
  if (voice.paused) return true;
  const AudioClip& clip = *voice.clip;
  const std::span<const float> data = clip.data();
  const size_t channels = static_cast<size_t>(clip.channels());
  const double frames = clip.samples();
  // Output frames step through the clip at the ratio of the rates, read between two frames.
  const double step = static_cast<double>(clip.frequency()) / rate;
  double pos = voice.position;
  for (size_t out = 0; out + 1 < mix.size(); out += 2) {
    if (pos >= frames) {
      if (!looping) {
        voice.position = pos;
        return false;
      }
      pos = std::fmod(pos, frames);
    }
    // A 22050 Hz clip mixed at 44100 has a step of 0.5: positions 0, 0.5 and 1 give frame 0, the
    // mean of frames 0 and 1, then frame 1.
    const auto i0 = static_cast<size_t>(pos);
    const auto f = static_cast<float>(pos - static_cast<double>(i0));
    // The last frame blends into frame 0 when looping; otherwise it blends with itself, which
    // avoids reading past the data.
    size_t i1 = i0 + 1 < static_cast<size_t>(frames) ? i0 + 1 : (looping ? 0 : i0);
    const float* a = &data[i0 * channels];
    const float* b = &data[i1 * channels];
    const float left = a[0] + (b[0] - a[0]) * f;
    const float right = channels > 1 ? a[1] + (b[1] - a[1]) * f : left;
    mix[out] += left * gain;
    mix[out + 1] += right * gain;
    pos += step;
  }
  voice.position = pos;
  if (!looping && pos >= frames) return false;
  return true;
}

}  // namespace engine
