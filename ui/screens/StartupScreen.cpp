#include "ui/screens/StartupScreen.h"

#include "core/files/GameUtility.h"
#include "core/script/ScriptHost.h"
#include "core/settings/CoreSettings.h"
#include "core/startup/AppBootstrap.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace ui {

void StartupScreen::Awake() { runsStartup_ = core::AppBootstrap::ClaimStartupScreen(); }

void StartupScreen::Start() {
  if (!runsStartup_) {
    engine::Debug::Log("StartupScreen: start-up has run or is not this screen's; nothing to do", this);
    return;
  }
  Setup();
}

void StartupScreen::Setup() {
  imageFolder_ = core::GameUtility::DataRoot() + std::string(core::settings::kImageFolderSuffix);
  try {
    RunStartScript();
  } catch (const luakit::ScriptError& e) {
    core::AppBootstrap::RecordStartupFailure("the start script failed: " + e.message());
    throw;
  } catch (const std::exception& e) {
    core::AppBootstrap::RecordStartupFailure(e.what());
    throw;
  }
  ApplySplashImage();
}

void StartupScreen::RunStartScript() {
  auto* host = core::ScriptHost::Instance();
  if (!host) throw StartScriptError("StartupScreen: no script host");
  auto results = host->RunFile(core::settings::kStartScript);
  if (results.empty() || !std::holds_alternative<luakit::ScriptTableRef>(results.front()))
    throw StartScriptError("StartupScreen: the start script returned no module table");
  auto module = std::get<luakit::ScriptTableRef>(results.front());
  auto entry = module.Get(core::settings::kStartFunction);
  auto* fn = std::get_if<luakit::ScriptFunctionRef>(&entry);
  if (!fn) throw StartScriptError("StartupScreen: the start module has no entry function");
  fn->Call(module, {true});
}

void StartupScreen::ApplySplashImage() {
  auto* bootstrap = core::AppBootstrap::Instance();
  if (!bootstrap || !bootstrap->CachedImage) {
    engine::Debug::Log("StartupScreen: no cached loading image to show");
    return;
  }
  auto child = transform()->Find(kSplashChild);
  if (!child) return;
  auto image = child->gameObject()->GetComponent<engine::Image>();
  if (!image) return;
  SetSpriteFromTexture(*image, bootstrap->CachedImage);
}

void StartupScreen::SetSpriteFromTexture(engine::Image& image, std::shared_ptr<engine::Texture2D> texture) {
  engine::Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  image.sprite = engine::Sprite::Create(std::move(texture), rect, {0.5f, 0.5f}, 100);
}

}  // namespace ui
