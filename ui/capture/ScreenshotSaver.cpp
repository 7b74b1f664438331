/*
 * Reads the finished frame from the screen in a coroutine and writes it as a PNG; the constructor
 * wires the engine message to the same Capture() that code calls.
 */
#include "ui/capture/ScreenshotSaver.h"

#include <string>

#include "core/files/DataRootFiles.h"
#include "engine/Debug.h"
#include "engine/Screen.h"
#include "engine/assets/Texture2D.h"
#include "ui/settings/UiSettings.h"

namespace ui {

ScreenshotSaver::ScreenshotSaver() {
  RegisterMessage("Capture", [this](const engine::MessageArg&) { Capture(); });
}

void ScreenshotSaver::Capture() { StartCoroutine(CaptureAtEndOfFrame()); }

engine::Coroutine ScreenshotSaver::CaptureAtEndOfFrame() {
  co_await engine::WaitForEndOfFrame{};
  // The size is taken after the wait, so it is that of the frame being read. If Write throws
  // below, no path is logged.
  const int w = engine::Screen::width(), h = engine::Screen::height();
  engine::Texture2D picture(w, h, engine::TextureFormat::RGB24, false);
  picture.ReadPixels({0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
  picture.Apply();
  const auto path = core::DataRootFiles::Write(settings::kScreenshotFileName, picture.EncodeToPNG());
  engine::Debug::Log(std::string(settings::kScreenshotSavedLine) + path.string(), this);
}

}  // namespace ui
