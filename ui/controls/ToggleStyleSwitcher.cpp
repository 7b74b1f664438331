#include "ui/controls/ToggleStyleSwitcher.h"

#include "engine/GameObject.h"

namespace ui {

void ToggleStyleSwitcher::Apply(bool on) {
  auto label = Label.lock();
  if (!label) return;
  label->color = on ? OnColor : OffColor;
  const int32_t size = on ? OnFontSize : OffFontSize;
  if (size >= 1) label->fontSize = size;
}

void ToggleStyleSwitcher::Start() {
  auto go = gameObject().lock();
  toggle_ = go ? go->GetComponent<engine::Toggle>() : engine::Ref<engine::Toggle>();
  auto toggle = toggle_.lock();
  if (!toggle) return;
  std::weak_ptr<ToggleStyleSwitcher> self = std::static_pointer_cast<ToggleStyleSwitcher>(shared_from_this());
  listener_ = toggle->onValueChanged.AddListener([self](bool on) {
    if (auto s = self.lock(); s && !s->IsDestroyed()) s->Apply(on);
  });
  Apply(toggle->isOn());
}

void ToggleStyleSwitcher::OnDestroy() {
  if (auto toggle = toggle_.lock()) toggle->onValueChanged.RemoveListener(listener_);
}

}  // namespace ui
