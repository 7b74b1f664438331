#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>

#include "core/files/GameUtility.h"
#include "core/native/SignedBufferDecoder.h"
#include "core/script/NativeScriptBridge.h"
#include "core/script/ScriptFileResolver.h"
#include "core/settings/BuildFlags.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/Player.h"
#include "tests/support/TempDir.h"

using core::BundleScriptLoader;
using core::ScriptFileResolver;
namespace fs = std::filesystem;

namespace {
constexpr const char* kKey = "0123456789abcdef";

using reelhost::test::TempDir;

std::string Marked(const std::string& plain, const char* key = kKey) {
  auto v = core::EncodeMarkedBuffer(std::span(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), key);
  return std::string(v.begin(), v.end());
}

void Bundle(const fs::path& file, const std::string& asset, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  engine::WriteAssetBundle(file.string(), {{asset, "TextAsset", bytes}});
}

engine::PlayerConfig Device(const TempDir& dir) {
  engine::PlayerConfig c;
  c.application.platform = engine::RuntimePlatform::IPhonePlayer;
  c.application.dataPath = (dir.path / "app").string();
  c.application.streamingAssetsPath = (dir.path / "app/Raw").string();
  c.application.temporaryCachePath = (dir.path / "cache").string();
  return c;
}
}  // namespace

TEST(ScriptBundleNaming, Table) {
  struct Case {
    std::string script, bundle, asset;
  };
  const Case cases[] = {
      {"UI/Shop/ShopView", "lua_ui_shop", "ShopView.lua.bytes"},
      {"UI/Shop/ShopView.lua", "lua_ui_shop", "ShopView.lua.bytes"},
      {"Main", "lua", "Main.lua.bytes"},
      {"Games/SLOT7/Reels", "lua_games_slot7", "Reels.lua.bytes"},
      {"/Rooted", "lua", "/Rooted.lua.bytes"},  // slash at 0 counts as no folder
  };
  for (const auto& c : cases) {
    auto n = ScriptFileResolver::NameBundle(c.script);
    EXPECT_EQ(n.bundle, c.bundle) << c.script;
    EXPECT_EQ(n.asset, c.asset) << c.script;
  }
}

TEST(BundleScriptLoader, PackageRootFirstThenPersistentEntriesInOrderAndDecoded) {
  TempDir dir;
  engine::Player player(Device(dir));
  core::NativeScriptBridge::SetScriptKey(kKey);
  auto persistent = dir.path / "cache/Persistent";
  Bundle(persistent / "b_pkg/lua/lua_ui.bundle", "Late.lua.bytes", "return 'b'");
  Bundle(persistent / "a_pkg/lua/lua_ui.bundle", "Late.lua.bytes", Marked("return 'a'"));
  Bundle(dir.path / "app/Raw/lua/lua.bundle", "Main.lua.bytes", Marked("return 'main'"));
  {
    BundleScriptLoader loader;
    EXPECT_EQ(&ScriptFileResolver::Instance(), &loader);
    EXPECT_TRUE(loader.BundleMode());
    EXPECT_EQ(loader.LoadScriptBytes("Main"), "return 'main'");
    EXPECT_EQ(loader.LoadScriptBytes("UI/Late"), "return 'a'");  // a_pkg sorts before b_pkg
    EXPECT_EQ(loader.cachedBundles(), 2u);
    EXPECT_FALSE(loader.LoadScriptBytes("UI/Missing"));
    EXPECT_FALSE(loader.LoadScriptBytes("Nowhere/Thing"));
    loader.ReleaseBundles();
    EXPECT_EQ(loader.cachedBundles(), 0u);
    EXPECT_EQ(loader.LoadScriptBytes("Main"), "return 'main'");  // read again after release
  }
  EXPECT_EQ(ScriptFileResolver::TryInstance(), nullptr);
  core::NativeScriptBridge::SetScriptKey(std::nullopt);
}

TEST(ScriptFileResolver, EditorSearchPathsAndMessages) {
  TempDir dir;
  engine::PlayerConfig c;
  c.application.platform = engine::RuntimePlatform::OSXEditor;
  c.application.dataPath = dir.path.string();
  engine::Player player(c);
  fs::create_directories(dir.path / "Lua/UI");
  std::ofstream(dir.path / "Lua/UI/View.lua") << "return 1";
  ScriptFileResolver resolver;
  std::string pattern = (dir.path / "Lua/?.lua").string();
  EXPECT_TRUE(resolver.AddSearchRoot(pattern, false));
  EXPECT_TRUE(resolver.AddSearchRoot("/first/?.lua", true));
  EXPECT_FALSE(resolver.AddSearchRoot(pattern, true));
  EXPECT_EQ(resolver.SearchPaths().back(), pattern);  // kept its place
  EXPECT_EQ(resolver.SearchPathText(), "/first/?.lua;" + pattern + ";");
  EXPECT_EQ(resolver.LocateScript("UI/View.lua"), (dir.path / "Lua/UI/View.lua").string());
  EXPECT_EQ(resolver.LoadScriptBytes("UI/View"), "return 1");
  EXPECT_EQ(resolver.LocateScript(""), "");
  EXPECT_EQ(resolver.LocateScript("/abs/x"), "/abs/x.lua");
  EXPECT_FALSE(resolver.LoadScriptBytes("UI/None"));
  EXPECT_EQ(resolver.NotFoundMessage("UI/None"),
            "script 'UI/None' not found:\n\tno file '/first/UI/None.lua'\n\tno file '" +
                (dir.path / "Lua/UI/None.lua").string() + "'");
  EXPECT_TRUE(resolver.RemoveSearchPath("/first/?.lua"));
  EXPECT_FALSE(resolver.RemoveSearchPath("/first/?.lua"));
}

TEST(ScriptFileResolver, ResourcesModeReadsFromResources) {
  TempDir dir;
  engine::PlayerConfig c = Device(dir);
  engine::Player player(c);
  fs::create_directories(dir.path / "app/Resources/Lua/UI");
  std::ofstream(dir.path / "app/Resources/Lua/UI/View.lua.bytes") << "return 'res'";
  core::BuildFlags::ResourcesMode = true;
  ScriptFileResolver resolver;
  EXPECT_EQ(resolver.LoadScriptBytes("UI/View"), "return 'res'");
  core::BuildFlags::ResourcesMode = false;
}

TEST(NativeScriptBridge, MarkedScriptWithoutKeyIsAClearError) {
  core::NativeScriptBridge::SetScriptKey(std::nullopt);
  EXPECT_THROW(core::NativeScriptBridge::Decode(Marked("x = 1")), core::MissingScriptKeyError);
  EXPECT_EQ(core::NativeScriptBridge::Decode("plain"), "plain");
}

// A marked script that does not decode is an error naming it, never bytes handed to Lua.
TEST(NativeScriptBridge, MarkedScriptThatDoesNotDecodeIsAnErrorNamingIt) {
  core::NativeScriptBridge::SetScriptKey(kKey);
  const std::string good = Marked("return 'fine' -- a script long enough for several words");
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"wrong key", Marked("return 'fine' and more", "fedcba9876543210")},
      {"truncated by a word", good.substr(0, good.size() - 4)},
      {"truncated inside a word", good.substr(0, good.size() - 3)},
      {"one byte too many", good + "x"},
      {"mark only", "_bggs"},
      {"mark and one word", good.substr(0, 9)},
  };
  for (const auto& c : cases) {
    try {
      core::NativeScriptBridge::DecodeScript("UI/View", c.bytes);
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const core::ScriptDecodeError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot decode script UI/View: wrong scriptKey or damaged file") << c.name;
    }
  }
  EXPECT_EQ(core::NativeScriptBridge::DecodeScript("UI/View", good), "return 'fine' -- a script long enough for several words");
  EXPECT_EQ(core::NativeScriptBridge::DecodeScript("UI/View", "plain"), "plain");
  core::NativeScriptBridge::SetScriptKey(std::nullopt);
}

TEST(BundleScriptLoader, MarkedScriptUnderAnotherKeyIsAnErrorNamingIt) {
  TempDir dir;
  engine::Player player(Device(dir));
  core::NativeScriptBridge::SetScriptKey(std::string("fedcba9876543210"));
  Bundle(dir.path / "app/Raw/lua/lua_ui.bundle", "View.lua.bytes", Marked("return 'view' and more words"));
  BundleScriptLoader loader;
  try {
    loader.LoadScriptBytes("UI/View");
    ADD_FAILURE() << "decoded";
  } catch (const core::ScriptDecodeError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot decode script UI/View: wrong scriptKey or damaged file");
  }
  core::NativeScriptBridge::SetScriptKey(std::nullopt);
}
