#include "app/Scenes.h"

#include "core/AppBootstrap.h"
#include "core/MainThreadQueue.h"
#include "core/NativeMessageReceiver.h"
#include "engine/ui/Image.h"
#include "platform/IAPBridge.h"
#include "platform/ShareResultReceiver.h"
#include "ui/StartupScreen.h"

namespace app {

namespace {
// Scene 0: the bootstrap object (its installer arrives with the content package installer),
// the native message receiver, the main-thread queue, the purchase bridge and the share results'
// receiver, all kept across scene loads.
void BuildBootScene() {
  core::MainThreadQueue::EnsureInstance();
  auto receiver = engine::GameObject::New(std::string(core::NativeMessageReceiver::kTypeName));
  receiver->AddComponent<core::NativeMessageReceiver>();
  // The purchase bridge (its receiver registers with the store) and the share results' receiver,
  // there before the bootstrap runs the main script.
  auto purchases = engine::GameObject::New(std::string(platform::IAPBridge::kTypeName));
  engine::Object::DontDestroyOnLoad(purchases.get());
  purchases->AddComponent<platform::IAPBridge>();
  platform::ShareResultReceiver::EnsureInstance();
  engine::GameObject::New("AppBootstrap")->AddComponent<core::AppBootstrap>();
}

// Scene 1: the start-up screen with its splash image child.
void BuildStartupScene() {
  auto screen = engine::GameObject::New("StartupScreen");
  auto splash = engine::GameObject::New(std::string(ui::StartupScreen::kSplashChild));
  splash->transform()->SetParent(screen->transform());
  splash->AddComponent<engine::Image>();
  screen->AddComponent<ui::StartupScreen>();
}
}  // namespace

void RegisterScenes(engine::SceneList& scenes) {
  scenes.Register("Boot", BuildBootScene);
  scenes.Register("Startup", BuildStartupScene);
}

}  // namespace app
