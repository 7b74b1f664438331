// The app shell on a table of screens: only a screen wider than 2.15:1 gets the inset window,
// the inset engine view, the two black side bars with their images and a visible status bar.
#include "platform/ios/WideScreenAppShell.h"

#include <gmock/gmock.h>

#include <fstream>

#include "sim/ios/MainBundle.h"
#include "tests/support/TempDir.h"

using platform::UnityAppController;
using platform::WideScreen;

namespace {

struct ScreenCase {
  const char* name;
  double width, height;
  bool wide;
};

// A PNG header of the given pixel size: enough for the image stand-in to read it.
std::string Png(uint32_t w, uint32_t h) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xff));
  return b + std::string(5, '\0');
}

class WideScreenShell : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path / "Data" / "Raw");
    std::ofstream(dir.path / "Data" / "Raw" / "left@3x.png", std::ios::binary) << Png(135, 1200);
    std::ofstream(dir.path / "Data" / "Raw" / "right@3x.png", std::ios::binary) << Png(135, 1200);
    sim::MainBundle::Shared().SetResourcePath(dir.path);
    sim::UIScreen::Main().SetBounds({0, 0, GetParam().width, GetParam().height});
    sim::UIScreen::Main().SetScale(3);
  }
  void TearDown() override {
    sim::MainBundle::Shared().SetResourcePath({});
    sim::UIApplication::Shared().SetKeyWindow(nullptr);
  }
  reelhost::test::TempDir dir;
};

TEST_P(WideScreenShell, LaysOutTheWindowViewBarsAndStatusBar) {
  const ScreenCase& c = GetParam();
  EXPECT_EQ(WideScreen::IsWide(), c.wide);
  UnityAppController shell;
  ASSERT_TRUE(shell.DidFinishLaunching());
  const auto& window = shell.window();
  const double inset = c.wide ? 45 : 0;
  EXPECT_EQ(window->frame(), (sim::Rect{inset, 0, c.width - 2 * inset, c.height}));
  EXPECT_EQ(shell.rootView()->frame(), (sim::Rect{0, 0, c.width - 2 * inset, c.height}));
  EXPECT_EQ(shell.rootView()->contentScaleFactor, 3);
  EXPECT_EQ(sim::UIApplication::Shared().statusBarHidden(), !c.wide);
  const auto& views = window->subviews();
  if (c.wide) {
    ASSERT_EQ(views.size(), 3u);  // left bar, right bar, engine view
    EXPECT_EQ(views[0]->frame(), (sim::Rect{-45, 0, 45, c.height}));
    EXPECT_EQ(views[1]->frame(), (sim::Rect{c.width - 90, 0, 45, c.height}));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(views[i]->backgroundColor, sim::Color::Black());
      ASSERT_EQ(views[i]->subviews().size(), 1u) << "the bar's image";
      EXPECT_EQ(views[i]->subviews()[0]->frame(), (sim::Rect{0, 0, 45, 400}));  // natural size, in points
    }
    // In screen coordinates the bars fill the two margins.
    EXPECT_EQ(window->frame().x + views[0]->frame().x, 0);
    EXPECT_EQ(window->frame().x + views[1]->frame().x + 45, c.width);
    EXPECT_FALSE(window->clipsToBounds);
  } else {
    ASSERT_EQ(views.size(), 1u);
  }
}

TEST_P(WideScreenShell, TransitionResetsTheGeometryOnlyOnOrdinaryScreens) {
  const ScreenCase& c = GetParam();
  UnityAppController shell;
  shell.DidFinishLaunching();
  const sim::Rect launchWindow = shell.window()->frame();
  shell.rootView()->SetFrame({10, 10, 100, 100});  // moved meanwhile
  shell.TransitionToViewController(std::make_shared<platform::UnityViewControllerBase>());
  EXPECT_EQ(shell.window()->frame(), launchWindow);
  if (c.wide) {
    EXPECT_EQ(shell.rootView()->frame(), (sim::Rect{10, 10, 100, 100}));
  } else {
    EXPECT_EQ(shell.rootView()->bounds(), (sim::Rect{0, 0, c.width, c.height}));
    EXPECT_EQ(shell.rootView()->center(), shell.window()->center());
  }
  EXPECT_EQ(shell.announcements(),
            (std::vector<std::string>{"willTransitionToViewController", "didTransitionToViewController"}));
  EXPECT_FALSE(shell.window()->hidden);
  EXPECT_EQ(shell.window()->layouts, 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, WideScreenShell,
                         ::testing::Values(ScreenCase{"Ratio2175", 870, 400, true},
                                           ScreenCase{"Exactly2p15", 860, 400, false},
                                           ScreenCase{"JustAbove2p15", 860.0001, 400, true},
                                           ScreenCase{"IPhoneX", 812, 375, true},
                                           ScreenCase{"SixteenByNine", 667, 375, false},
                                           ScreenCase{"PortraitTall", 375, 812, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WideScreenShellImages, MissingImageLeavesItsBarPlainBlack) {
  reelhost::test::TempDir dir;
  sim::MainBundle::Shared().SetResourcePath(dir.path);
  sim::UIScreen::Main().SetBounds({0, 0, 870, 400});
  UnityAppController shell;
  shell.DidFinishLaunching();
  const auto& views = shell.window()->subviews();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_TRUE(views[0]->subviews().empty());
  EXPECT_EQ(views[0]->backgroundColor, sim::Color::Black());
  sim::MainBundle::Shared().SetResourcePath({});
  sim::UIApplication::Shared().SetKeyWindow(nullptr);
}

TEST(WideScreenRatio, IsTwoPointOneFiveInSinglePrecision) { EXPECT_EQ(WideScreen::kRatio, 2.1500000953674316); }

}  // namespace
