#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "content/pack/ResourcesPacker.h"
#include "core/script/NativeScriptBridge.h"
#include "core/script/ScriptFileResolver.h"
#include "core/settings/BuildFlags.h"
#include "engine/Player.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "tests/tools/GameSource.h"
#include "tests/support/ZipFixture.h"
#include "tests/support/TempDir.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using reelhost::test::FileTree;
using reelhost::test::kGameMainScript;
using reelhost::test::kGameShopScript;
using reelhost::test::WriteGameSource;
using reelhost::test::ReadText;
using reelhost::test::WriteText;
constexpr const char* kKey = "0123456789abcdef";

// A resources-mode player whose data path is `data` (resources under data/Resources).
struct ResourcesRun {
  engine::Player player;
  explicit ResourcesRun(const fs::path& data) : player(Config(data)) { core::BuildFlags::ResourcesMode = true; }
  ~ResourcesRun() {
    core::BuildFlags::ResourcesMode = false;
    core::NativeScriptBridge::SetScriptKey(std::nullopt);
  }
  static engine::PlayerConfig Config(const fs::path& data) {
    engine::PlayerConfig c;
    c.application.platform = engine::RuntimePlatform::IPhonePlayer;
    c.application.dataPath = data.string();
    c.application.temporaryCachePath = (data / "cache").string();
    return c;
  }
};

TEST(ResourcesPacker, WritesTheLayoutResourcesModeReads) {
  reelhost::test::TempDir dir;
  fs::path game = WriteGameSource(dir.path);
  auto result = ResourcesPacker(ScriptPacker::Marked(kKey)).Pack(game, game / "Resources");
  EXPECT_EQ(result.scripts, 3u);
  EXPECT_EQ(result.schemas, 1u);
  EXPECT_TRUE(result.warnings.empty());
  auto files = FileTree(game / "Resources");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Lua/Main.lua.bytes", "Lua/Proto/Protos.bytes", "Lua/Start.lua.bytes",
                                             "Lua/UI/Shop/ShopView.lua.bytes"}));
  EXPECT_EQ(files["Lua/Proto/Protos.bytes"], ReadText(game / "Lua/Proto/msg/spin.proto"));
  EXPECT_EQ(files["Lua/UI/Shop/ShopView.lua.bytes"].find("shop view"), std::string::npos) << "marked";

  ResourcesRun run(game);
  core::NativeScriptBridge::SetScriptKey(kKey);
  core::ScriptFileResolver resolver;
  EXPECT_EQ(resolver.LoadScriptBytes("UI/Shop/ShopView"), kGameShopScript);
  EXPECT_EQ(resolver.LoadScriptBytes("Main"), kGameMainScript);
  auto schema = engine::Resources::Load<engine::TextAsset>("Lua/Proto/Protos");
  ASSERT_TRUE(schema);
  EXPECT_EQ(schema->bytes(), ReadText(game / "Lua/Proto/msg/spin.proto"));
}

TEST(ResourcesPacker, PlainScriptsAndNoSchema) {
  reelhost::test::TempDir dir;
  fs::path game = WriteGameSource(dir.path);
  fs::remove_all(game / "Lua/Proto");
  auto result = ResourcesPacker(ScriptPacker::Plain()).Pack(game, dir.path / "Resources");
  EXPECT_EQ(result.schemas, 0u);
  EXPECT_EQ(ReadText(dir.path / "Resources/Lua/Main.lua.bytes"), kGameMainScript);
  EXPECT_FALSE(fs::exists(dir.path / "Resources/Lua/Proto"));
}

// A script that left the source takes its resource with it; other files of the resources folder
// (pictures, prefabs, a hand-made file beside the scripts) stay.
TEST(ResourcesPacker, RemovesScriptResourcesWithoutSourcesAndNothingElse) {
  reelhost::test::TempDir dir;
  fs::path game = WriteGameSource(dir.path), out = game / "Resources";
  ResourcesPacker packer(ScriptPacker::Plain());
  packer.Pack(game, out);
  WriteText(out / "Art/seven.png", "picture");
  WriteText(out / "Lua/readme.txt", "kept");
  WriteText(out / "Lua/Old/Gone.lua.bytes", "stale");
  fs::remove(game / "Lua/UI/Shop/ShopView.lua");
  auto result = packer.Pack(game, out);
  EXPECT_EQ(result.removed, 2u);
  EXPECT_FALSE(fs::exists(out / "Lua/UI/Shop/ShopView.lua.bytes"));
  EXPECT_FALSE(fs::exists(out / "Lua/Old/Gone.lua.bytes"));
  EXPECT_TRUE(fs::exists(out / "Lua/Main.lua.bytes"));
  EXPECT_TRUE(fs::exists(out / "Art/seven.png"));
  EXPECT_TRUE(fs::exists(out / "Lua/readme.txt"));
}

TEST(ResourcesPacker, BadSourcesAreOneLineErrorsAndWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& game)> setUp;
    std::string message;
  };
  const Case cases[] = {
      {"two schemas", [](const fs::path& g) { WriteText(g / "Lua/Proto/msg/login.proto", "syntax = \"proto3\";\n"); },
       "'Lua/Proto' holds 2 schemas ('msg/login.proto', 'msg/spin.proto')"},
      {"a script that does not compile", [](const fs::path& g) { WriteText(g / "Lua/UI/Bad.lua", "local x = \n\nx = = 1"); },
       "Lua/UI/Bad.lua:3: unexpected symbol near '='"},
      {"no script folder", [](const fs::path& g) { fs::remove_all(g / "Lua"); }, "has no script folder 'Lua'"},
      {"no game folder", [](const fs::path& g) { fs::remove_all(g); }, "does not exist"},
  };
  for (const auto& c : cases) {
    reelhost::test::TempDir dir;
    fs::path game = WriteGameSource(dir.path);
    c.setUp(game);
    try {
      ResourcesPacker(ScriptPacker::Plain()).Pack(game, dir.path / "Resources");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ScriptPackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir.path / "Resources")) << c.what;
  }
}

// Packed scripts never land among their sources.
TEST(ResourcesPacker, RefusesToWriteIntoTheScriptFolder) {
  reelhost::test::TempDir dir;
  fs::path game = WriteGameSource(dir.path);
  auto before = FileTree(game);
  for (const fs::path& out : {game, game / "Lua"})
    EXPECT_THROW(ResourcesPacker(ScriptPacker::Plain()).Pack(game, out), ScriptPackError) << out;
  EXPECT_EQ(FileTree(game), before);
}

TEST(ResourcesPacker, AFolderWithoutScriptsIsAWarning) {
  reelhost::test::TempDir dir;
  WriteText(dir.path / "game/Lua/Proto/spin.proto", "syntax = \"proto3\";\n");
  auto result = ResourcesPacker(ScriptPacker::Plain()).Pack(dir.path / "game", dir.path / "Resources");
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find("no scripts"), std::string::npos) << result.warnings[0];
  EXPECT_EQ(result.schemas, 1u);
}

}  // namespace
}  // namespace content
