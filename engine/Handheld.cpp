#include "engine/Handheld.h"

#include <atomic>

#include "engine/Debug.h"

namespace engine {

namespace {
std::atomic<int64_t> vibrations{0};
}

void Handheld::Vibrate() {
  ++vibrations;
  Debug::Log("Handheld.Vibrate");
}

int64_t Handheld::VibrationCount() { return vibrations.load(); }

}  // namespace engine
