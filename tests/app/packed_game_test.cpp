#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/HostProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using reelhost::test::RunHostProcess;
using reelhost::test::ShellQuote;
using reelhost::test::WriteText;

// A small game as a user writes it: a schema in Lua/Proto loaded by its name relative to that
// folder, a main script for the editor and resources mode, a start script for the device path.
fs::path WriteGame(const fs::path& root) {
  fs::path game = root / "game";
  WriteText(game / "Lua/Proto/game/spin.proto", "syntax = \"proto3\";\npackage game;\nmessage Spin { int32 id = 1; }\n");
  WriteText(game / "Lua/Main.lua",
        "function Main()\n"
        "  pb.load('game/spin.proto')\n"
        "  local spin = pb.new('game.Spin')\n"
        "  spin.id = 7\n"
        "  local back = pb.new('game.Spin')\n"
        "  pb.parseFromString(back, pb.serializeToString(spin))\n"
        "  print('packed game | spin ' .. back.id .. ', editor ' .. tostring(BuildFlags.IsEditor))\n"
        "  Application.Quit()\n"
        "end\n");
  WriteText(game / "Lua/Start.lua", "return { Run = function(self, onDevice) require('Main') Main() end }\n");
  return game;
}

int Reelpack(const std::string& args) {
  return std::system((ShellQuote(REELPACK_PATH) + " " + args + " >/dev/null 2>&1").c_str());
}

enum class Path { Editor, Resources, Device };

struct PathCase {
  const char* name;
  Path path;
};

class PackedGame : public ::testing::TestWithParam<PathCase> {};

// The same game runs on every path through the real executables, with no PROTO_PATH: pb.load
// takes the same name everywhere, and the packed content needs nothing from the source folder.
TEST_P(PackedGame, RunsWithTheSameSchemaNameAndNoProtoPath) {
  reelhost::test::TempDir dir;
  fs::path game = WriteGame(dir.path), data = dir.path / "data";
  fs::create_directories(data);
  std::vector<std::string> args = {"--cache-path", dir / "cache", "--fast", "--frames", "200"};
  switch (GetParam().path) {
    case Path::Editor:
      args.insert(args.end(), {"--platform", "osx-editor", "--data-path", game.string()});
      break;
    case Path::Resources:
      ASSERT_EQ(Reelpack("resources --plain --source " + ShellQuote(game) + " --out " + ShellQuote(data / "Resources")), 0);
      args.insert(args.end(), {"--resources-mode", "--data-path", data.string()});
      break;
    case Path::Device:
      ASSERT_EQ(Reelpack("package --source " + ShellQuote(game) + " --out " + ShellQuote(dir / "stream")), 0);
      args.insert(args.end(), {"--data-path", data.string(), "--streaming-path", dir / "stream"});
      break;
  }
  auto run = RunHostProcess(args, 60, "env -u PROTO_PATH");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string editor = GetParam().path == Path::Editor ? "true" : "false";
  EXPECT_NE(run.out.find("packed game | spin 7, editor " + editor), std::string::npos) << run.out << run.err;
  EXPECT_EQ(run.out.find("no schema file"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Paths, PackedGame,
                         ::testing::Values(PathCase{"Editor", Path::Editor}, PathCase{"ResourcesMode", Path::Resources},
                                           PathCase{"Device", Path::Device}),
                         [](const auto& info) { return std::string(info.param.name); });

// An explicit PROTO_PATH wins over the game's schema folder; a schema that is not there is one
// warning line naming the file that was looked for.
TEST(PackedGameSchemas, AnExplicitProtoPathWinsAndAMissingSchemaNamesTheFile) {
  reelhost::test::TempDir dir;
  fs::path game = WriteGame(dir.path), elsewhere = dir.path / "elsewhere";
  fs::create_directories(elsewhere);
  auto run = RunHostProcess({"--platform", "osx-editor", "--data-path", game.string(), "--cache-path", dir / "cache",
                             "--fast", "--frames", "200"},
                            60, "PROTO_PATH=" + ShellQuote(elsewhere));
  const std::string line = "Warning: pb.load('game/spin.proto'): no schema file '" + (elsewhere / "game/spin.proto").string() +
                           "'; names are relative to the game's schema folder 'Lua/Proto'\n";
  EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[ProtoImporter] protopath:" + elsewhere.string()), std::string::npos) << run.out;
  EXPECT_EQ(run.status, 1) << "the script then fails on the missing type";
}

// The same `reelpack package` run again after an edit is enough: the new package is a new build,
// installed on the next start, and its scripts run.
TEST(PackedGameUpdates, ARepackedGameRunsItsNewContentOnTheDevicePath) {
  reelhost::test::TempDir dir;
  fs::path game = WriteGame(dir.path), data = dir.path / "data";
  fs::create_directories(data);
  const std::string pack = "package --source " + ShellQuote(game) + " --out " + ShellQuote(dir / "stream");
  const std::vector<std::string> args = {"--data-path", data.string(), "--streaming-path", dir / "stream",
                                         "--cache-path", dir / "cache", "--fast", "--frames", "200"};
  ASSERT_EQ(Reelpack(pack), 0);
  auto first = RunHostProcess(args, 60, "env -u PROTO_PATH");
  EXPECT_NE(first.out.find("packed game | spin 7"), std::string::npos) << first.out << first.err;
  auto second = RunHostProcess(args, 60, "env -u PROTO_PATH");
  EXPECT_NE(second.out.find("the installed content is current"), std::string::npos) << second.out;

  WriteText(game / "Lua/Start.lua", "return { Run = function() print('packed game | edited') Application.Quit() end }\n");
  ASSERT_EQ(Reelpack(pack), 0);
  auto edited = RunHostProcess(args, 60, "env -u PROTO_PATH");
  EXPECT_EQ(edited.status, 0) << edited.out << edited.err;
  EXPECT_NE(edited.out.find("installing the content package"), std::string::npos) << edited.out;
  EXPECT_NE(edited.out.find("packed game | edited"), std::string::npos) << edited.out;
}

// Two games on the default folders do not share their installed content.
TEST(PackedGameUpdates, TwoGamesOnTheDefaultFoldersEachRunTheirOwnContent) {
  reelhost::test::TempDir dir;
  std::string env = "env -u PROTO_PATH -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME=" + ShellQuote(dir / "home");
  for (const char* name : {"one", "two"}) {
    fs::path game = WriteGame(dir.path / name);
    WriteText(game / "Lua/Start.lua",
              std::string("return { Run = function() print('game ") + name + "') Application.Quit() end }\n");
    ASSERT_EQ(Reelpack("package --source " + ShellQuote(game) + " --out " + ShellQuote(game / "StreamingAssets")), 0);
  }
  for (const char* name : {"one", "two", "one"}) {
    fs::path game = dir.path / name / "game";
    auto run = RunHostProcess({"--data-path", game.string(), "--fast", "--frames", "200"}, 60, env);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string("game ") + name + "\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(run.err.rfind("reelhost: this game's cache folder is '" + (dir / "home") + "/.cache/reelhost/game-", 0), 0u)
        << run.err;
  }
}

}  // namespace
