#include "engine/Handheld.h"

#include "engine/Debug.h"
#include "engine/Player.h"

namespace engine {

void Handheld::Vibrate() {
  ++Player::Current().application().vibrations;
  Debug::Log(kVibrateLine);
}

int Handheld::vibrationCount() { return Player::Current().application().vibrations; }

}  // namespace engine
