#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/HostProcess.h"
#include "tests/core/FileText.h"
#include "tests/core/TempDir.h"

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

}  // namespace
