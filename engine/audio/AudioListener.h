#pragma once
// The ears of the scene: sources that fade with distance are heard from the position of the
// first active and enabled listener (from the world's origin while there is none, so a headless
// run without a camera still hears its music). AudioListener.volume is the master volume.
#include <string_view>

#include "engine/Behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "AudioListener";
  std::string_view TypeName() const override { return kTypeName; }

  // The current player's master volume, 0..1 (1 at start).
  static float volume();
  static void SetVolume(float volume);

  void OnEnable() override;
};

}  // namespace engine
