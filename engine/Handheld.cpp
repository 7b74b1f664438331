/*
 * Records each vibration request in two places: a counter on the current player and a log line.
 */
#include "engine/Handheld.h"

#include "engine/Debug.h"
#include "engine/Player.h"

namespace engine {

void Handheld::Vibrate() {
  ++Player::Instance().application().vibrations;
  Debug::Log(kVibrateLine);
}

int Handheld::vibrationCount() { return Player::Instance().application().vibrations; }

}  // namespace engine
