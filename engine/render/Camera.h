#pragma once
// A camera of the software renderer. It draws the canvases that name it (camera and world-space
// canvases) into its target texture when Render() is called, after clearing it to its background
// colour. Without a target it draws on the screen, which is composed when it is read
// (ScreenCapture, Texture2D::ReadPixels with no active render texture): every such camera by
// depth, then the overlay canvases.
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };  // Skybox clears as SolidColor

class Camera : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Camera";
  std::string_view TypeName() const override { return kTypeName; }

  std::shared_ptr<RenderTexture> targetTexture;  // null: the screen
  Color backgroundColor{0.19215688f, 0.3019608f, 0.4745098f, 0};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  float depth = 0;

  // The size of what it draws into: its target texture, else the screen.
  int pixelWidth() const;
  int pixelHeight() const;

  // Clears and draws into the target texture; without one it does nothing now (the screen is
  // composed when read).
  void Render();
  // Clears (by clearFlags) and draws this camera's canvases into `target`.
  void RenderInto(PixelTarget target, bool opaque) const;

  // The first enabled camera on an active object, in hierarchy order; null when there is none.
  static Ref<Camera> main();
  // Every enabled camera on an active object, in hierarchy order.
  static std::vector<Ref<Camera>> allCameras();
};

}  // namespace engine
