#pragma once
// The host's scene list: scene 0 holds the start-up object, scene 1 the start-up screen.
#include "engine/Player.h"

namespace app {

inline constexpr int kBootScene = 0;
inline constexpr int kStartupScene = 1;

void RegisterScenes(engine::SceneList& scenes);

}  // namespace app
