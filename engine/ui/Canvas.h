#pragma once
// The UI canvas: the root of drawn UI; a nested canvas with override sorting draws in its own
// sorting order. An overlay canvas draws over the screen at its pixel size; a camera canvas draws
// into its camera's picture (its target texture, or the screen); the software renderer's canvas
// pass (engine/render/CanvasRenderPass.h) draws them all.
#include "engine/Behaviour.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Canvas";
  std::string_view TypeName() const override { return kTypeName; }
  bool overrideSorting = false;
  int sortingOrder = 0;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;  // camera and world-space canvases; null draws as an overlay
};

}  // namespace engine
