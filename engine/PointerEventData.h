#pragma once
// PointerEventData: what every pointer, drag and drop event carries (positions, button, the
// objects pressed and dragged, whether a handler used it). Shared (std::shared_ptr), so that a
// script that receives it sees, and may change, the same object as the code that raised the
// event; EventSystem delivers it.
#include <memory>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

enum class InputButton : int { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public std::enable_shared_from_this<PointerEventData> {
 public:
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  InputButton button = InputButton::Left;
  int pointerId = -1;
  int clickCount = 0;
  double clickTime = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;     // the object that took the press (and gets the click)
  Ref<GameObject> rawPointerPress;  // the object under the pointer when it was pressed
  Ref<GameObject> pointerDrag;      // the object being dragged

  // A handler marks the event as used; an input module would stop passing it on.
  void Use() { used_ = true; }
  bool used() const { return used_; }
  void Reset() { used_ = false; }

 private:
  bool used_ = false;
};

}  // namespace engine
