// --screen WIDTHxHEIGHT: what parses, the one-line errors, and a run whose scripts and canvases
// see that screen from the first frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "tests/app/HostProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

TEST(ScreenOption, TakesWidthAndHeightInPixels) {
  auto r = app::ParseCommandLine({"--screen", "2436x1125", "--fast"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->screenWidth, 2436);
  EXPECT_EQ(r.options->screenHeight, 1125);
  auto edge = app::ParseCommandLine({"--screen", "1x16384"});
  ASSERT_TRUE(edge.options) << edge.error;
  EXPECT_EQ(edge.options->screenHeight, 16384);
  EXPECT_EQ(app::ParseCommandLine({}).options->screenWidth, 0);  // the engine's default screen
  EXPECT_THAT(app::UsageText(), HasSubstr("--screen WxH"));
}

class BadScreen : public testing::TestWithParam<const char*> {};

TEST_P(BadScreen, IsOneLineNamingTheText) {
  auto r = app::ParseCommandLine({"--screen", GetParam()});
  EXPECT_FALSE(r.options);
  EXPECT_EQ(r.error, std::string("reelhost: --screen needs WIDTHxHEIGHT in pixels, each 1 to 16384, not '") +
                         GetParam() + "'");
}

INSTANTIATE_TEST_SUITE_P(Cases, BadScreen,
                         testing::Values("1334", "1334x", "x750", "0x750", "1334x0", "-1x750", "+1334x750",
                                         "1334x750x2", "1334X750", "16385x750", "99999999999x1", "13 34x750",
                                         "1334.5x750", "abcxdef"));

TEST(ScreenOption, AMissingValueIsAnError) {
  EXPECT_EQ(app::ParseCommandLine({"--screen"}).error, "reelhost: --screen needs a value");
  EXPECT_FALSE(app::ParseCommandLine({"--screen", "--fast"}).options);
}

TEST(ScreenOption, TheRunSeesTheScreenFromTheFirstFrame) {
  reelhost::test::TempDir dir;
  fs::create_directories(dir.path / "Lua");
  // A canvas scaled to a 1280 x 720 reference matching height; read back once a frame has run.
  std::ofstream(dir.path / "Lua/Main.lua") << R"(
    function Main()
      print("screen at Main " .. Screen.width .. "x" .. Screen.height)
      local go = GameObject.New("canvas")
      go:AddComponent("Canvas")
      local scaler = go:AddComponent("CanvasScaler")
      scaler.uiScaleMode = CanvasScaler.ScaleWithScreenSize
      scaler.referenceResolution = Vector2.New(1280, 720)
      scaler.matchWidthOrHeight = 1
      local frames = 0
      UpdateBeat:Add(function()
        frames = frames + 1
        if frames < 2 then return end
        local rect = go:GetComponent("RectTransform").rect
        print(string.format("canvas %.4f %.1fx%.1f", go:GetComponent("Canvas").scaleFactor, rect.width, rect.height))
        Application.Quit()
      end)
    end
  )";
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"--platform", "osx-editor", "--data-path", dir.path.string(), "--cache-path",
                                  dir / "cache", "--fast", "--frames", "20"};
    args.insert(args.end(), extra.begin(), extra.end());
    return reelhost::test::RunHostProcess(args);
  };
  auto wide = run({"--screen", "2436x1125"});
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_THAT(wide.out, HasSubstr("screen at Main 2436x1125"));
  EXPECT_THAT(wide.out, HasSubstr("canvas 1.5625 1559.0x720.0"));
  auto plain = run({});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_THAT(plain.out, HasSubstr("screen at Main 1334x750"));
  auto bad = run({"--screen", "wide"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_THAT(bad.err, HasSubstr("reelhost: --screen needs WIDTHxHEIGHT"));
  EXPECT_THAT(bad.out, ::testing::Not(HasSubstr("screen at Main")));
}

}  // namespace
