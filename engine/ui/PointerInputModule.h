#pragma once
// Turns the input state into pointer events, once a frame (the current event system's Update
// calls it): the left mouse button (a touch on the phone) at Input.mousePosition, raycast
// against the UI. Order within a frame, as the engine's input module: press (pointer-down on
// the handler up the hierarchy, initialise-potential-drag on the drag handler), release
// (pointer-up, then click when the release lands on the pressed handler and no drag took the
// press over, else a drop; then end-drag), enter and exit, then the drag: once the pointer has
// moved the drag threshold from where it was pressed (at once when a handler turns the
// threshold off), begin-drag, and from then on a drag event on every move. A drag handled
// elsewhere than the pressed object ends the press without a click.
#include <memory>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PointerEventData.h"

namespace engine {

class PointerInputModule {
 public:
  PointerInputModule();
  // One frame of pointer input; `dragThreshold` in pixels.
  void Process(int dragThreshold);
  // The event data of the left button (shared with the handlers that receive it).
  const std::shared_ptr<PointerEventData>& data() const { return data_; }

 private:
  void Press(GameObject* over);
  void Release(GameObject* over);
  void EnterAndExit(GameObject* over);
  void DragStep(int dragThreshold);

  std::shared_ptr<PointerEventData> data_;
  bool seen_ = false;
  Ref<GameObject> lastPress_;
};

}  // namespace engine
