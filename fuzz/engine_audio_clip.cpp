// The engine's clip decoder on any bytes, as resources and bundles hand it files: it may refuse
// them with AudioClipDecodeError, never crash; a clip it reads is inside the limits, holds whole
// frames of finite samples and gives them back through GetData. Ogg input is decoded a second
// time with every whole page's checksum made right, so that changed bytes inside pages reach the
// Vorbis decoder instead of stopping at the page check.
#include <ogg/ogg.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace {

// Rewrites the checksum of each whole page from the start; false when there was none to fix.
bool FixPageChecksums(std::string& bytes) {
  auto* b = reinterpret_cast<unsigned char*>(bytes.data());
  bool changed = false;
  size_t at = 0;
  while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
    const size_t segments = b[at + 26];
    if (at + 27 + segments > bytes.size()) break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    if (at + 27 + segments + body > bytes.size()) break;
    std::string before(bytes, at + 22, 4);
    ogg_page page{b + at, static_cast<long>(27 + segments), b + at + 27 + segments, static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    changed |= before != bytes.substr(at + 22, 4);
    at += 27 + segments + body;
  }
  return changed;
}

void Check(std::string_view bytes) {

  std::shared_ptr<engine::AudioClip> clip;
  try {
    clip = engine::AudioClip::Decode(bytes, "fuzz");
  } catch (const engine::AudioClipDecodeError&) {
    return;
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  if (FixPageChecksums(bytes)) Check(bytes);
  return 0;
}
