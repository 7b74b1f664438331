/*
 * Switches a control and the material of its graphics together, from a list of graphics gathered
 * once at Start; graphics added or activated later are not in it.
 */
#include "ui/controls/GrayToggle.h"

#include "engine/GameObject.h"

namespace ui {

namespace {
// Walks the tree depth first; an inactive object ends the walk for its whole subtree.
void CollectGraphics(const engine::GameObject& go, std::vector<engine::Ref<engine::Graphic>>& out) {
  if (!go.activeInHierarchy()) return;
  for (auto& g : go.GetComponents<engine::Graphic>()) out.push_back(g);
  auto tr = go.transform();
  for (int i = 0; tr && i < tr->childCount(); ++i)
    if (auto child = tr->GetChild(i))
      if (auto childGo = child->gameObject()) CollectGraphics(*childGo, out);
}
}  // namespace

void GrayToggle::Awake() {
  if (auto go = gameObject().lock()) ControlledBehaviour = go->GetComponent<engine::Selectable>();
  WantedEnabled = true;
}

void GrayToggle::Start() {
  Graphics.clear();
  if (auto go = gameObject().lock()) CollectGraphics(*go, Graphics);
  // Has to be set before the call below, which would otherwise only store the wish and return.
  Started = true;
  SetEnabled(WantedEnabled);
}

void GrayToggle::SetEnabled(bool on) {
  WantedEnabled = on;
  if (!Started) return;
  // Without a control to switch, the look still follows the wish.
  if (auto control = ControlledBehaviour.lock()) {
    if (control->enabled() == on) return;
    control->SetEnabled(on);
  }
  for (const auto& graphic : Graphics)
    if (auto g = graphic.lock()) g->SetMaterial(on ? engine::Graphic::defaultGraphicMaterial() : GrayMaterial);
}

}  // namespace ui
