#include "app/Scenes.h"

namespace app {

void RegisterScenes(engine::SceneList& scenes) {
  scenes.Register("Boot", [] {});
  scenes.Register("Startup", [] {});
}

}  // namespace app
