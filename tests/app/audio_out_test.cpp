// --audio-out: the option, a run whose music and effect land in the WAV file, and a file that
// cannot be written (one line, exit status 2, before anything runs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "tests/app/HostProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"
#include "tests/engine/SoundFiles.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

TEST(AudioOut, TheOptionNamesTheFile) {
  auto r = app::ParseCommandLine({"--audio-out", "run.wav", "--fast"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->audioOut, "run.wav");
  EXPECT_TRUE(app::ParseCommandLine({}).options->audioOut.empty());
  EXPECT_EQ(app::ParseCommandLine({"--audio-out"}).error, "reelhost: --audio-out needs a value");
  EXPECT_FALSE(app::ParseCommandLine({"--audio-out", "--fast"}).options);
  EXPECT_THAT(app::UsageText(), HasSubstr("--audio-out FILE"));
}

struct SoundGame {
  reelhost::test::TempDir dir;
  SoundGame() {
    fs::create_directories(dir.path / "Lua");
    fs::create_directories(dir.path / "Resources/Sounds");
    reelhost::test::WriteSound(dir / "Resources/Sounds/theme.wav", std::vector<int16_t>(800, 1000), 1, 8000);
    reelhost::test::WriteSound(dir / "Resources/Sounds/coin.wav", std::vector<int16_t>(800, 3000), 1, 8000);
    std::ofstream(dir.path / "Lua/Main.lua") << R"(
      function Main()
        assert(GameAudio.Instance and ManagerAccess.GetGameAudio() == GameAudio.Instance, "the managers' accessor")
        GameAudio.Instance:PlayMusic("theme")
        local frames = 0
        UpdateBeat:Add(function()
          frames = frames + 1
          if frames == 5 then GameAudio.Instance:PlayEffect("coin") end
        end)
      end
    )";
  }
  reelhost::test::HostRun Run(const std::string& out) const {
    return reelhost::test::RunHostProcess({"--platform", "osx-editor", "--data-path", dir.path.string(),
                                           "--cache-path", dir / "cache", "--fast", "--frames", "30",
                                           "--audio-out", out});
  }
};

TEST(AudioOut, ARunWritesWhatItPlayed) {
  SoundGame game;
  const auto run = game.Run(game.dir / "run.wav");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Audio: wrote 0.98 s of sound to " + (game.dir / "run.wav")));
  const auto sound = reelhost::test::ReadSound(game.dir / "run.wav");
  EXPECT_EQ(sound.channels, 2);
  EXPECT_EQ(sound.rate, 44100);
  // One frame at 60 fps before the bootstrap sets 30, then 29 frames of 1/30 s.
  EXPECT_EQ(sound.samples.size(), 2u * 43364);
  const auto count = [&](int16_t v) { return std::count(sound.samples.begin(), sound.samples.end(), v); };
  EXPECT_GT(count(1000), 2 * 30000);  // the looping theme, most of the run
  EXPECT_GT(count(4000), 2 * 4000);   // the coin over it: 0.1 s
  EXPECT_EQ(reelhost::test::ReadText(game.dir / "run.wav"),
            (game.Run(game.dir / "again.wav"), reelhost::test::ReadText(game.dir / "again.wav")));
}

TEST(AudioOut, AFileThatCannotBeWrittenStopsTheRunAtOnce) {
  SoundGame game;
  const auto run = game.Run("/nonexistent-folder/run.wav");
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("reelhost: cannot write the sound to '/nonexistent-folder/run.wav'"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

}  // namespace
