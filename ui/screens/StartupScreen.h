#pragma once
// Starts the scripts on a device: runs the start script, calls its entry with true and shows the
// cached loading image in a child image, so the screen matches what the player saw before.
// Start-up runs once: for the screen of scene 1 as the start-up sequence loads it.
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Image.h"

namespace ui {

// The start script did not return a module table with an entry function.
class StartScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StartupScreen : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "StartupScreen";
  static constexpr std::string_view kSplashChild = "SplashImage";
  std::string_view TypeName() const override { return kTypeName; }

  // Only the screen that wakes as the start-up sequence builds scene 1 runs start-up; any other
  // (one a script adds later, or scene 1 loaded again) logs one line and does nothing else.
  void Awake() override;
  void Start() override;
  void Setup();
  static void RunStartScript();
  void ApplySplashImage();
  static void SetSpriteFromTexture(engine::Image& image, std::shared_ptr<engine::Texture2D> texture);
  const std::string& imageFolder() const { return imageFolder_; }

 private:
  std::string imageFolder_;
  bool runsStartup_ = false;
};

}  // namespace ui
