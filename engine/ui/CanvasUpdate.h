#pragma once
// The UI's part of every frame, run by the player after LateUpdate: the scale steps (canvas
// scalers), then root canvases take the screen's size, then the layout steps, then drawing.
// Installed for the current player by the first canvas that wakes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Player;

class CanvasUpdate {
 public:
  enum class Order { Scale = 0, Layout = 1, Render = 2 };
  // Sets the step of that name for the current player (one per name), run in Order, then in the
  // order first set.
  static void SetStep(std::string_view name, Order order, std::function<void()> step);
  static void EnsureInstalled(Player& player);
  // The stage itself; tests may call it to lay out without stepping a frame.
  static void Run();

 private:
  struct Step {
    std::string name;
    Order order;
    std::function<void()> run;
  };
  struct State {
    bool installed = false;
    std::vector<Step> steps;
  };
};

}  // namespace engine
