#include "ui/screens/LocalizedContentBinder.h"

#include "content/bundles/ContentLoader.h"
#include "engine/GameObject.h"
#include "ui/settings/UiSettings.h"

namespace ui {

namespace {
core::TextLocalizer& Localizer() {
  core::TextLocalizer* localizer = core::TextLocalizer::Instance();
  if (!localizer) throw MissingLocalizerError(std::string(settings::kBinderNoLocalizer));
  return *localizer;
}
}  // namespace

void LocalizedContentBinder::Awake() {
  if (auto go = gameObject().lock()) luaComponent_ = go->GetComponent<core::LuaComponent>();
}

void LocalizedContentBinder::OnEnable() {
  Refresh();
  core::TextLocalizer* localizer = core::TextLocalizer::Instance();
  if (!localizer) return;
  Unsubscribe();
  auto self = engine::Ref<LocalizedContentBinder>::FromRaw(this);
  subscription_ = localizer->AddLanguageChanged([self] {
    if (auto binder = self.lock()) binder->Refresh();
  });
  localizer_ = engine::Ref<core::TextLocalizer>::FromRaw(localizer);
}

void LocalizedContentBinder::OnDisable() { Unsubscribe(); }

void LocalizedContentBinder::OnDestroy() { Unsubscribe(); }

void LocalizedContentBinder::Unsubscribe() {
  if (subscription_ == 0) return;
  if (auto localizer = localizer_.lock()) localizer->RemoveLanguageChanged(subscription_);
  subscription_ = 0;
  localizer_ = nullptr;
}

void LocalizedContentBinder::Refresh() {
  for (const auto& entry : Texts) {
    auto target = entry.Target.lock();
    if (entry.Key.empty() || !target) continue;
    target->text = Localizer().GetText(entry.Key);
  }
  for (const auto& entry : Images) {
    auto target = entry.Target.lock();
    if (entry.Key.empty() || !target) continue;
    const std::string name = Localizer().GetText(entry.Key);
    target->sprite = content::ContentLoader::Instance().LoadAsset(name);
  }
  if (auto lua = luaComponent_.lock()) lua->CallLua(settings::kContentRefreshedFunction);
}

}  // namespace ui
