#pragma once
// The engine's app shell on the phone (application controller, engine view, view-controller
// base), over the UIKit stand-in, with the wide-screen changes: on a screen wider than 2.15:1
// the window and the engine's view are 90 points narrower than the screen and centred, the two
// 45-point margins are black bars showing a decorative image each, and the status bar is shown;
// on other screens the shell behaves as the engine's (full-screen window, status bar hidden).
// Each method tests the screen itself, each time it runs. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ios/UIKit.h"

namespace platform {

class WideScreen {
 public:
  // 2.15 rounded to single precision; compared in double precision.
  static constexpr double kRatio = static_cast<double>(2.15f);
  static constexpr double kSideInset = 45;
  static constexpr std::string_view kLeftImage = "Data/Raw/left@3x.png";
  static constexpr std::string_view kRightImage = "Data/Raw/right@3x.png";

  // The main screen's bounds, width divided by height, greater than kRatio (equal is not wide).
  static bool IsWide();
};

class UnityViewControllerBase : public sim::UIViewController {
 public:
  // Hidden on ordinary screens, shown on wide ones.
  bool prefersStatusBarHidden() const override;
};

class UnityView : public sim::UIView {
 public:
  // The engine view over the main screen: its bounds, 90 points narrower when wide, with the
  // screen's scale factor.
  static std::shared_ptr<UnityView> InitFromMainScreen();
};

class UnityAppController {
 public:
  // The launch: the window (inset with its two side bars when wide, else the screen bounds),
  // then the engine's view and root view controller in it.
  bool DidFinishLaunching();
  // The engine's transition steps; the window and root view keep their launch geometry on a wide
  // screen, and are reset to the screen bounds otherwise.
  void TransitionToViewController(std::shared_ptr<sim::UIViewController> controller);

  const std::shared_ptr<sim::UIWindow>& window() const { return window_; }
  const std::shared_ptr<UnityView>& rootView() const { return rootView_; }
  // The announcements the shell made, in order (the engine's notifications).
  const std::vector<std::string>& announcements() const { return announcements_; }

 private:
  static std::shared_ptr<sim::UIView> SideBar(sim::Rect frame, std::string_view image);
  std::shared_ptr<sim::UIWindow> window_;
  std::shared_ptr<UnityView> rootView_;
  std::vector<std::string> announcements_;
};

}  // namespace platform
