#include "app/HostApp.h"

#include "app/Scenes.h"
#include "engine/Debug.h"
#include "engine/Player.h"

namespace app {

int RunHost(const HostOptions& options, const std::atomic<bool>& stopRequested) {
  engine::PlayerConfig config;
  config.manualClock = options.fast;
  auto& a = config.application;
  a.platform = options.platform;
  a.dataPath = options.dataPath;
  a.streamingAssetsPath = options.streamingPath;
  a.temporaryCachePath = options.cachePath;
  a.persistentDataPath = options.persistentPath;

  engine::Player player(config);
  RegisterScenes(player.scenes());
  engine::SceneManager::LoadScene(kBootScene);
  engine::Player::Limits limits;
  limits.frames = options.frames;
  limits.seconds = options.seconds;
  limits.stop = [&] { return stopRequested.load(); };
  player.Run(limits);
  player.Shutdown();
  return 0;
}

}  // namespace app
