#include "engine/ui/CanvasUpdate.h"

#include <algorithm>

#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

void CanvasUpdate::SetStep(std::string_view name, Order order, std::function<void()> step) {
  auto& state = Player::Instance().Extension<State>();
  for (auto& s : state.steps)
    if (s.name == name) {
      s.order = order;
      s.run = std::move(step);
      return;
    }
  state.steps.push_back({std::string(name), order, std::move(step)});
  std::stable_sort(state.steps.begin(), state.steps.end(),
                   [](const Step& a, const Step& b) { return a.order < b.order; });
}

void CanvasUpdate::EnsureInstalled(Player& player) {
  auto& state = player.Extension<State>();
  if (state.installed) return;
  state.installed = true;
  player.SetFrameStage("canvases", [] { Run(); });
}

void CanvasUpdate::Run() {
  // A copy: steps may set steps. Scalers first, then root canvases cover the screen, then the rest.
  auto steps = Player::Instance().Extension<State>().steps;
  for (auto& s : steps)
    if (s.order == Order::Scale && s.run) s.run();
  for (auto& canvas : Canvas::AllEnabled())
    if (auto c = canvas.lock(); c && c->isRootCanvas()) c->FitToScreen(Screen::width(), Screen::height());
  for (auto& s : steps)
    if (s.order != Order::Scale && s.run) s.run();
}

}  // namespace engine
