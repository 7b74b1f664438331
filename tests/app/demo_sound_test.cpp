// The demo's sound written with --audio-out: its lobby music from the start, the spin sound over
// it from frame 10 on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/HostApp.h"
#include "tests/support/TempDir.h"
#include "tests/engine/SoundFiles.h"

TEST(Demo, PlaysItsMusicAndASpinSoundIntoTheWavFile) {
  reelhost::test::TempDir dir;
  const std::string demo = std::string(REELHOST_SOURCE_DIR) + "/demo";
  auto parsed = app::ParseCommandLine({"--platform", "osx-editor", "--data-path", demo, "--settings",
                                       demo + "/settings.json", "--cache-path", dir / "cache", "--fast",
                                       "--frames", "300", "--audio-out", dir / "demo.wav"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  app::HostOptions options = *parsed.options;
  ASSERT_EQ(app::ResolvePaths(options), "");
  std::atomic<bool> stop{false};
  ASSERT_EQ(app::RunHost(options, stop), 0);
  const auto sound = reelhost::test::ReadSound(dir / "demo.wav");
  ASSERT_GT(sound.samples.size(), 2u * 40000);  // about a second
  auto peak = [&](double from, double to) {
    int best = 0;
    for (auto i = static_cast<size_t>(from * 44100) * 2; i < static_cast<size_t>(to * 44100) * 2; ++i)
      best = std::max(best, std::abs(static_cast<int>(sound.samples[i])));
    return best;
  };
  EXPECT_GT(peak(0.0, 0.25), 8000);   // the music alone: a third of full scale
  EXPECT_LT(peak(0.0, 0.25), 11000);
  EXPECT_GT(peak(0.3, 0.6), 15000);  // the spin over it
}
