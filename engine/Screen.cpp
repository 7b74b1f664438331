#include "engine/Screen.h"

#include "engine/Player.h"

namespace engine {

namespace {
ScreenState& S() { return Player::Instance().screen(); }
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
void Screen::SetResolution(int w, int h) {
  S().width = w;
  S().height = h;
}
int Screen::sleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int v) { S().sleepTimeout = v; }

}  // namespace engine
