#pragma once
// The screen as a picture. Headless there is no display, so the screen is composed when it is
// read: opaque black, then every camera without a target texture in depth order, then the
// overlay canvases in sorting order, at Screen.width x Screen.height.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/render/Rasterizer.h"

namespace engine {

// A screenshot file that cannot be written.
class ScreenCaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScreenCapture {
 public:
  // The screen now, as a new RGBA32 texture (alpha 255).
  static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
  // Writes the screen as PNG to `path` (a relative path is under Application.persistentDataPath),
  // replacing a file that is there. Throws ScreenCaptureError.
  static void CaptureScreenshot(const std::string& path);
  // Composes the screen into `target` (of any size).
  static void RenderScreen(PixelTarget target);
};

}  // namespace engine
