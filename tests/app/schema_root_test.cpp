// Each run of the host in one process reads the schemas of its own game: the importer is rooted at
// the run's schema folder and forgets what an earlier run imported.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "app/HostApp.h"
#include "app/SchemaFolder.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// An editor-path game whose Lua/Proto/ping.proto declares Ping with one field, `field`; Main saves
// which field names Ping has and quits.
struct SchemaGame {
  reelhost::test::TempDir dir;
  explicit SchemaGame(const std::string& field) {
    fs::create_directories(dir.path / "Lua/Proto");
    std::ofstream(dir.path / "Lua/Proto/ping.proto")
        << "syntax = \"proto3\"; message Ping { int32 " << field << " = 1; }";
    std::ofstream(dir.path / "Lua/Main.lua") << R"(
      function Main()
        pb.load('ping.proto')
        local m = pb.new('Ping')
        PlayerPrefs.SetString('pingFields', m and table.concat(pb.getDescription(m), ',') or 'none')
        Application.Quit()
      end)";
  }
  std::string Run() const {
    auto parsed = app::ParseCommandLine({"--platform", "osx-editor", "--data-path", dir.path.string(),
                                         "--cache-path", (dir.path / "cache").string(), "--fast", "--frames",
                                         "100"});
    EXPECT_TRUE(parsed.options) << parsed.error;
    app::HostOptions options = *parsed.options;
    EXPECT_EQ(app::ResolvePaths(options), "");
    std::atomic<bool> stop{false};
    EXPECT_EQ(app::RunHost(options, stop), 0);
    return engine::PrefsStore(fs::path(options.persistentPath) / "PlayerPrefs.txt").GetString("pingFields");
  }
};

}  // namespace

TEST(SchemaRoot, EachRunInOneProcessReadsItsOwnGamesSchemas) {
  unsetenv("PROTO_PATH");
  SchemaGame first("first_field");
  SchemaGame second("second_field");
  EXPECT_EQ(first.Run(), "first_field");
  EXPECT_EQ(second.Run(), "second_field") << "not the first game's schema";
  EXPECT_EQ(getenv("PROTO_PATH"), nullptr) << "the root is handed to the importer, not set in the environment";
}

// An explicit PROTO_PATH wins over the game's folder; an empty one names no folder, so the game's
// folder stays the root.
TEST(SchemaRoot, AnExplicitRootWinsAndAnEmptyOneIsNone) {
  reelhost::test::TempDir dir;
  engine::PlayerConfig config;
  config.application.platform = engine::RuntimePlatform::OSXEditor;
  config.application.dataPath = dir.path.string();
  engine::Player player(config);
  const std::string gameFolder = (fs::absolute(dir.path) / "Lua/Proto").string();
  struct Case {
    const char* value;  // null: unset
    std::string root;
  };
  for (const Case& c : {Case{nullptr, gameFolder}, Case{"", gameFolder}, Case{"/elsewhere/proto", "/elsewhere/proto"}}) {
    if (c.value) setenv("PROTO_PATH", c.value, 1);
    else unsetenv("PROTO_PATH");
    EXPECT_EQ(app::RunSchemaRoot(false), c.root) << (c.value ? c.value : "(unset)");
  }
  unsetenv("PROTO_PATH");
}
