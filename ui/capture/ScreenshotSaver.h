#pragma once
// Saves the whole screen as a PNG file under the data root. Capture() (also the engine message
// "Capture", for UI events wired by name) starts a coroutine on the component that waits for the
// end of the frame, once everything has drawn, reads the screen, writes it to a fixed file name
// under GameUtility::DataRoot() (replacing the last one) and logs the path. Two captures in one
// frame write the same file twice. A file that cannot be written is a core::FileWriteError that
// ends the coroutine (the engine logs it). Main thread only.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Coroutine.h"

namespace ui {

class ScreenshotSaver : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ScreenshotSaver";
  std::string_view TypeName() const override { return kTypeName; }

  ScreenshotSaver();
  void Capture();

 private:
  engine::Coroutine CaptureAtEndOfFrame();
};

}  // namespace ui
