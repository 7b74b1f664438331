// The engine's clip decoder on any bytes, as resources and bundles hand it files: it may refuse
// them with AudioClipDecodeError, never crash; a clip it reads is inside the limits, holds whole
// frames of finite samples and gives them back through GetData.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<engine::AudioClip> clip;
  try {
    clip = engine::AudioClip::Decode(bytes, "fuzz");
  } catch (const engine::AudioClipDecodeError&) {
    return 0;
  }
  if (!clip || clip->channels() < 1 || clip->channels() > engine::AudioClip::kMaxChannels) std::abort();
  if (clip->frequency() < 1 || clip->frequency() > engine::AudioClip::kMaxFrequency) std::abort();
  auto samples = clip->data();
  if (samples.size() != static_cast<size_t>(clip->samples()) * static_cast<size_t>(clip->channels())) std::abort();
  if (static_cast<int64_t>(samples.size()) > engine::AudioClip::kMaxSamples) std::abort();
  for (float v : samples)
    if (!std::isfinite(v)) std::abort();
  if (clip->samples() > 0) {
    std::vector<float> last(static_cast<size_t>(clip->channels()));
    if (!clip->GetData(last, clip->samples() - 1)) std::abort();
    if (last.back() != samples.back()) std::abort();
  }
  return 0;
}
