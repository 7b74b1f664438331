#pragma once
// Pointer raycasting for the UI: which graphics lie under a screen point. A graphic is a
// candidate when it is enabled, a raycast target, on an active object under an enabled root
// canvas; it is hit when its rect (its world corners; screen pixels on overlay canvases, which
// is every canvas here, as there are no cameras yet) contains the point. Results come topmost
// first: the higher canvas render order first, then the later in the hierarchy's draw order.
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  int sortingOrder = 0;  // the render order of the graphic's canvas
  int depth = 0;         // the graphic's place in its root canvas's draw order
  Vector2 screenPosition;
};

// Every graphic under the point, topmost first.
std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);
// Whether the rect's world corners (rotation and scale included) contain the screen point.
bool RectContainsScreenPoint(const RectTransform& rect, Vector2 screenPosition);

}  // namespace engine
