#include "app/Scenes.h"

#include "content/install/PackageInstaller.h"
#include "core/startup/AppBootstrap.h"
#include "core/utility/MainThreadQueue.h"
#include "core/utility/NativeMessageReceiver.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/IAPBridge.h"
#include "platform/ShareResultReceiver.h"
#include "ui/screens/StartupScreen.h"

namespace app {

namespace {
// The package installer with its splash image and its progress display (hidden until the first
// report): a bar that fills, a frame and a label.
engine::Ref<content::PackageInstaller> BuildInstaller() {
  auto go = engine::GameObject::New(std::string(content::PackageInstaller::kTypeName));
  go->AddComponent<engine::Image>();
  auto child = [](const char* name, const engine::Ref<engine::GameObject>& parent) {
    auto c = engine::GameObject::New(name);
    c->transform()->SetParent(parent->transform());
    return c;
  };
  auto progress = child("Progress", go);
  progress->SetActive(false);
  auto fill = child("Fill", progress)->AddComponent<engine::Image>();
  fill->SetFillAmount(0);
  auto frame = child("Frame", progress);
  frame->SetActive(false);
  auto label = child("Label", progress);
  label->SetActive(false);
  auto installer = go->AddComponent<content::PackageInstaller>();
  installer->ProgressRoot = progress;
  installer->ProgressFill = fill;
  installer->ProgressFrame = frame;
  installer->ProgressLabel = label->AddComponent<engine::Text>();
  return installer;
}

// Scene 0: the bootstrap object referring to the scene's package installer, the native message
// receiver, the main-thread queue, the purchase bridge and the share results' receiver; all but
// the installer are kept across scene loads.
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
  auto installer = BuildInstaller();
  auto bootstrap = engine::GameObject::New("AppBootstrap");
  bootstrap->SetActive(false);  // the installer reference is set before Awake, as a scene does
  bootstrap->AddComponent<engine::AudioSource>();  // what the game's audio manager plays through
  bootstrap->AddComponent<core::AppBootstrap>()->Installer = installer;
  bootstrap->SetActive(true);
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
