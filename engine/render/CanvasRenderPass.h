#pragma once
// The canvas pass: finds the enabled canvases of every scene and draws them. A root canvas, and
// a nested canvas with override sorting, each make one draw list; lists draw in sorting order
// (ties in hierarchy order); within a list the UI objects draw depth first, a parent before its
// children, each object's graphic rebuilt (OnPopulateMesh, then its mesh effects) right before
// it draws. A RectMask2D clips its object and everything below it to its rect's screen bounds.
// Root screen-space canvases are laid over the whole picture: their rect is set to its size (over
// the scale factor), centred on it; a world-space canvas keeps its rect, in the picture's pixels.
// Rect-local positions reach the picture through each object's world corners, so rotation and
// scale in the hierarchy apply; world units are pixels with the origin at the bottom left.
#include "engine/render/Rasterizer.h"

namespace engine {

class Camera;

class CanvasRenderPass {
 public:
  // Draws every canvas that goes to `camera` into `target`; a null camera takes the overlay
  // canvases (and camera canvases that name no camera).
  static void Draw(PixelTarget target, const Camera* camera);
};

}  // namespace engine
