#pragma once
// The UI canvas: the root of drawn UI. A root canvas in screen-space overlay mode covers the
// screen: each frame its rect transform takes the screen's size divided by the scale factor,
// centred on the screen, so the UI's world space is screen pixels with (0, 0) at the lower left.
// A nested canvas draws with its parent unless it overrides sorting, when it draws in its own
// sorting order. An overlay canvas draws over the screen; a camera or world-space canvas draws
// into its camera's picture (its target texture, or the screen); the software renderer's canvas
// pass (engine/render/CanvasRenderPass.h) draws them all.
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Canvas";
  std::string_view TypeName() const override { return kTypeName; }

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  bool overrideSorting = false;
  int sortingOrder = 0;
  float referencePixelsPerUnit = 100;
  Ref<Camera> worldCamera;  // camera and world-space canvases; null draws as an overlay

  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float f) { scaleFactor_ = f > 0 ? f : scaleFactor_; }
  // No enabled canvas above it in the hierarchy.
  bool isRootCanvas() const;
  Ref<Canvas> rootCanvas() const;
  // The sorting order it draws with: its own when root or overriding, else its root's.
  int renderOrder() const;
  Ref<RectTransform> rectTransform() const;
  // Sizes and places a root overlay canvas over the screen (the frame's canvas stage calls it).
  void FitToScreen(int screenWidth, int screenHeight);

  // The enabled canvases of the current player, in the order they were enabled.
  static std::vector<Ref<Canvas>> AllEnabled();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float scaleFactor_ = 1;
};

}  // namespace engine
