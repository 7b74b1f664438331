#include "engine/render/ScreenCapture.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <system_error>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasRenderPass.h"

namespace engine {

namespace {
const uint32_t kOpaque = std::bit_cast<uint32_t>(Color32{0, 0, 0, 255});
}  // namespace

void ScreenCapture::RenderScreen(PixelTarget target) {
  Rasterizer(target).Clear({0, 0, 0, 255});
  auto cameras = Camera::allCameras();
  std::erase_if(cameras, [](const Ref<Camera>& c) { return c->targetTexture != nullptr; });
  std::stable_sort(cameras.begin(), cameras.end(), [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth < b->depth; });
  for (const auto& camera : cameras) camera->RenderInto(target, true);
  CanvasRenderPass::Draw(target, nullptr);
  for (auto& p : target.pixels) p = std::bit_cast<Color32>(std::bit_cast<uint32_t>(p) | kOpaque);  // the screen has no alpha
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
  auto texture = std::make_shared<Texture2D>(Screen::width(), Screen::height(), "Screenshot");
  RenderScreen({texture->width(), texture->height(), texture->mutablePixels()});
  return texture;
}

void ScreenCapture::CaptureScreenshot(const std::string& path) {
  std::filesystem::path file(path);
  if (file.is_relative()) file = std::filesystem::path(Application::persistentDataPath()) / file;
  const std::string png = CaptureScreenshotAsTexture()->EncodeToPNG();
  try {
    WriteFileAtomically(file, png);
  } catch (const std::system_error& e) {
    throw ScreenCaptureError("cannot write the screenshot '" + file.string() + "': " + e.what());
  }
}

}  // namespace engine
