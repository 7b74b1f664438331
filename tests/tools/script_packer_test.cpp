#include <gtest/gtest.h>
#include <lua.hpp>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <sstream>

#include "content/pack/ScriptPacker.h"
#include "core/files/GameUtility.h"
#include "core/native/ProtoImporter.h"
#include "core/native/SignedBufferDecoder.h"
#include "core/script/NativeScriptBridge.h"
#include "core/script/ScriptFileResolver.h"
#include "core/settings/HostSettings.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "tests/tools/ReelpackRun.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace content {
namespace {

namespace fs = std::filesystem;
constexpr const char* kKey = "0123456789abcdef";

using reelhost::test::TempDir;
using reelhost::test::ReadText;
using reelhost::test::WriteText;

// Every file under dir (relative path -> bytes).
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().lexically_relative(dir).generic_string()] = ReadText(e.path());
  return files;
}

// script name -> source text, laid out as a game's script folder.
const std::map<std::string, std::string> kScripts = {
    {"Main", "return 'main'"},
    {"UI/Shop/ShopView", "return 'shop view'"},
    {"UI/Shop/ShopItem", "return 'shop item'"},
    {"Games/SLOT7/ReelSet", "return 'reels of ' .. 7"},
    {"Games/SLOT7/bonus/FreeSpins", "return 'free spins'"},
    {"Empty", ""},
};

fs::path SourceTree(const fs::path& root) {
  fs::path src = root / "src";
  for (const auto& [name, text] : kScripts) WriteText(src / (name + ".lua"), text);
  WriteText(src / "README.txt", "not a script");
  WriteText(src / "UI/Shop/icon.png", "not a script either");
  return src;
}

// A device-style player whose package root is the packer's output.
struct Device {
  engine::Player player;
  explicit Device(const TempDir& dir, const fs::path& packageRoot) : player(Config(dir)) {
    core::GameUtility::SetPackageRoot(packageRoot.string());
  }
  ~Device() {
    core::GameUtility::SetPackageRoot(std::nullopt);
    core::NativeScriptBridge::SetScriptKey(std::nullopt);
  }
  static engine::PlayerConfig Config(const TempDir& dir) {
    engine::PlayerConfig c;
    c.application.platform = engine::RuntimePlatform::IPhonePlayer;
    c.application.dataPath = (dir.path / "app").string();
    c.application.streamingAssetsPath = (dir.path / "app/Raw").string();
    c.application.temporaryCachePath = (dir.path / "cache").string();
    return c;
  }
};

// What the chunk returns as a string, or the Lua error.
std::string RunChunk(const std::string& bytes) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string out;
  if (luaL_loadbuffer(L, bytes.data(), bytes.size(), "packed") != 0 || lua_pcall(L, 0, 1, 0) != 0)
    out = std::string("error: ") + lua_tostring(L, -1);
  else if (lua_isstring(L, -1))
    out = lua_tostring(L, -1);
  lua_close(L);
  return out;
}

// Asset name -> raw bytes of one packed bundle.
std::map<std::string, std::string> BundleAssets(const fs::path& file) {
  std::map<std::string, std::string> assets;
  auto bundle = engine::AssetBundle::LoadFromFile(file.string());
  if (!bundle) return assets;
  for (const auto& name : bundle->GetAllAssetNames())
    if (auto a = bundle->LoadAsset<engine::TextAsset>(name)) assets[name] = a->bytes();
  bundle->Unload(true);
  return assets;
}

bool Marked(const std::string& bytes) {
  return core::SignedBufferDecoder::IsMarked(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ScriptPacker, MarkedTreeLoadsThroughTheBundleLoader) {
  TempDir dir;
  fs::path out = dir.path / "out";
  auto result = ScriptPacker::Marked(kKey).Pack(SourceTree(dir.path), out);
  EXPECT_EQ(result.scripts, kScripts.size());
  EXPECT_EQ(result.bundles, 4u);
  EXPECT_EQ(result.schemas, 0u);

  // Folders lower-cased and joined into the bundle name; the file part keeps its case.
  const std::map<std::string, std::vector<std::string>> layout = {
      {"lua/lua.bundle", {"Empty.lua.bytes", "Main.lua.bytes"}},
      {"lua/lua_ui_shop.bundle", {"ShopItem.lua.bytes", "ShopView.lua.bytes"}},
      {"lua/lua_games_slot7.bundle", {"ReelSet.lua.bytes"}},
      {"lua/lua_games_slot7_bonus.bundle", {"FreeSpins.lua.bytes"}},
  };
  auto files = Tree(out);
  ASSERT_EQ(files.size(), layout.size());
  for (const auto& [file, names] : layout) {
    ASSERT_TRUE(files.count(file)) << file;
    auto assets = BundleAssets(out / file);
    std::vector<std::string> got;
    for (const auto& [name, bytes] : assets) {
      got.push_back(name);
      // Marked, except the empty script: empty bytes cannot carry a payload and pass as plain.
      EXPECT_EQ(Marked(bytes), !bytes.empty()) << name;
      EXPECT_EQ(bytes.find("return"), std::string::npos) << name;
    }
    EXPECT_EQ(got, names) << file;
  }

  Device device(dir, out);
  core::NativeScriptBridge::SetScriptKey(kKey);
  core::BundleScriptLoader loader;
  for (const auto& [name, text] : kScripts) {
    auto bytes = loader.LoadScriptBytes(name);
    ASSERT_TRUE(bytes) << name;
    EXPECT_EQ(*bytes, text) << name;
  }
  EXPECT_EQ(RunChunk(*loader.LoadScriptBytes("Games/SLOT7/ReelSet")), "reels of 7");
  EXPECT_FALSE(loader.LoadScriptBytes("README"));
  EXPECT_FALSE(loader.LoadScriptBytes("UI/Shop/icon"));
}

TEST(ScriptPacker, PlainScriptsAreTheSourceBytes) {
  TempDir dir;
  fs::path out = dir.path / "out";
  ScriptPacker packer = ScriptPacker::Plain();
  EXPECT_FALSE(packer.marked());
  packer.Pack(SourceTree(dir.path), out);
  EXPECT_EQ(BundleAssets(out / "lua/lua_ui_shop.bundle"),
            (std::map<std::string, std::string>{{"ShopItem.lua.bytes", "return 'shop item'"},
                                                {"ShopView.lua.bytes", "return 'shop view'"}}));
  Device device(dir, out);  // no script key: plain scripts need none
  core::BundleScriptLoader loader;
  EXPECT_EQ(RunChunk(*loader.LoadScriptBytes("Main")), "main");
  EXPECT_EQ(loader.LoadScriptBytes("Games/SLOT7/bonus/FreeSpins"), "return 'free spins'");
}

TEST(ScriptPacker, SameInputSameBytesAndRepackingReplaces) {
  TempDir dir;
  fs::path src = SourceTree(dir.path);
  ScriptPacker packer = ScriptPacker::Marked(kKey);
  packer.Pack(src, dir.path / "a");
  packer.Pack(src, dir.path / "b");
  EXPECT_EQ(Tree(dir.path / "a"), Tree(dir.path / "b"));
  // Nor does the time of packing show: no entry is stamped with the clock.
  int code = 0;
  zip_t* zip = zip_open((dir.path / "a/lua/lua.bundle").string().c_str(), ZIP_RDONLY, &code);
  ASSERT_NE(zip, nullptr);
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st), 0);
    EXPECT_LT(st.mtime, std::time(nullptr) - 86400) << st.name;
  }
  zip_close(zip);

  // A changed script replaces its bundle on the next run.
  WriteText(src / "UI/Shop/ShopView.lua", "return 'new view'");
  packer.Pack(src, dir.path / "a");
  EXPECT_NE(Tree(dir.path / "a"), Tree(dir.path / "b"));
  Device device(dir, dir.path / "a");
  core::NativeScriptBridge::SetScriptKey(kKey);
  core::BundleScriptLoader loader;
  EXPECT_EQ(loader.LoadScriptBytes("UI/Shop/ShopView"), "return 'new view'");
}

TEST(ScriptPacker, OutputInsideTheSourceIsNotPackedAgain) {
  TempDir dir;
  fs::path src = SourceTree(dir.path);
  WriteText(src / "Proto/a.proto", "syntax = \"proto3\";\n");
  fs::path out = src / "build";
  auto first = ScriptPacker::Plain().Pack(src, out);
  auto second = ScriptPacker::Plain().Pack(src, out);
  EXPECT_EQ(second.scripts, first.scripts);
  EXPECT_EQ(second.schemas, 1u);
  EXPECT_FALSE(fs::exists(out / "proto/build"));
  // Packing a folder into itself would pick its own output up on the next run.
  EXPECT_THROW(ScriptPacker::Plain().Pack(src, src / "."), ScriptPackError);
  EXPECT_FALSE(fs::exists(src / "lua"));
}

TEST(ScriptPacker, SchemasLandWhereTheProtoLoaderLooks) {
  TempDir dir;
  fs::path src = dir.path / "src";
  WriteText(src / "Main.lua", "return 1");
  WriteText(src / "Proto/msg/common.proto", "syntax = \"proto3\";\npackage demo;\nmessage Coin { int64 amount = 1; }\n");
  WriteText(src / "Proto/msg/login.proto",
        "syntax = \"proto3\";\npackage demo;\nimport \"msg/common.proto\";\n"
        "message Login { string user = 1; Coin balance = 2; }\n");
  fs::path out = dir.path / "out";
  auto result = ScriptPacker::Marked(kKey).Pack(src, out);
  EXPECT_EQ(result.schemas, 2u);
  EXPECT_EQ(ReadText(out / "proto/msg/login.proto.bytes"), ReadText(src / "Proto/msg/login.proto"));
  EXPECT_EQ(ReadText(out / "proto/msg/common.proto"), ReadText(src / "Proto/msg/common.proto"));

  // On a device pb.load("msg/login.proto") imports "msg/login.proto.bytes" from PROTO_PATH; its
  // import line finds the schema under its own name.
  auto& importer = core::ProtoImporter::Instance();
  importer.MapPath("", (out / "proto").string());
  EXPECT_TRUE(importer.Import("msg/login.proto.bytes"));
  EXPECT_NE(importer.NewMessage("demo.Login"), nullptr);
  importer.Clean();
  importer.ClearMappings();
}

TEST(ScriptPacker, KeyComesFromTheScriptKeySetting) {
  core::HostSettings settings;
  EXPECT_THROW(ScriptPacker::FromSettings(settings), ScriptPackError);
  settings.Set("scriptKey", kKey);
  EXPECT_TRUE(ScriptPacker::FromSettings(settings).marked());
  for (const char* bad : {"", "0123456789abcde", "0123456789abcdef0"}) {
    settings.Set("scriptKey", bad);
    EXPECT_THROW(ScriptPacker::FromSettings(settings), ScriptPackError) << bad;
    EXPECT_THROW(ScriptPacker::Marked(bad), ScriptPackError) << bad;
  }
}

TEST(ScriptPacker, BadInputIsAClearErrorAndWritesNothing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& src)> setUp;
    std::string message;  // part of the error text
  };
  const Case cases[] = {
      {"missing source", [](const fs::path& src) { fs::remove_all(src); }, "does not exist"},
      {"source is a file", [](const fs::path& src) { fs::remove_all(src); WriteText(src, "x"); }, "does not exist"},
      {"names that differ only in folder case",
       [](const fs::path& src) { WriteText(src / "ui/shop/ShopView.lua", "return 2"); },
       "both pack to bundle 'lua_ui_shop' as 'ShopView.lua.bytes'"},
      {"a file named only by the suffix", [](const fs::path& src) { WriteText(src / "UI/.lua", ""); },
       "script file without a name"},
      {"a name with a line break", [](const fs::path& src) { WriteText(src / "UI/Two\nLines.lua", ""); },
       "tab or line break"},
      {"a script that does not compile", [](const fs::path& src) { WriteText(src / "UI/Shop/Broken.lua", "local a =\nreturn a"); },
       "UI/Shop/Broken.lua:2: unexpected symbol near 'return'"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::path src = SourceTree(dir.path);
    c.setUp(src);
    fs::path out = dir.path / "out";
    try {
      ScriptPacker::Marked(kKey).Pack(src, out);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ScriptPackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << c.what;
    }
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

TEST(ScriptPacker, UnwritableOutputIsAnError) {
  TempDir dir;
  fs::path src = SourceTree(dir.path);
  WriteText(dir.path / "file", "in the way");
  EXPECT_THROW(ScriptPacker::Plain().Pack(src, dir.path / "file"), ScriptPackError);
  EXPECT_THROW(ScriptPacker::Plain().Pack(src, dir.path / "file/out"), ScriptPackError);
  // The bundle file's place taken by a folder.
  fs::create_directories(dir.path / "out/lua/lua.bundle/x");
  EXPECT_THROW(ScriptPacker::Plain().Pack(src, dir.path / "out"), ScriptPackError);
  // A schema's place taken by a folder.
  WriteText(src / "Proto/a.proto", "syntax = \"proto3\";\n");
  fs::create_directories(dir.path / "out2/proto/a.proto");
  EXPECT_THROW(ScriptPacker::Plain().Pack(src, dir.path / "out2"), ScriptPackError);
}

// A script that left the source takes its bundle with it; files the packer does not write stay.
TEST(ScriptPacker, RemovesBundlesWithoutSourcesAndNothingElse) {
  TempDir dir;
  fs::path src = SourceTree(dir.path), out = dir.path / "out";
  ScriptPacker packer = ScriptPacker::Plain();
  packer.Pack(src, out);
  WriteText(out / "lua/notes.txt", "kept");
  WriteText(out / "lua/deeper/other.bundle", "not the packer's");
  WriteText(out / "assets/ui.bundle", "an asset bundle");
  fs::remove_all(src / "Games/SLOT7/bonus");
  auto result = packer.Pack(src, out);
  EXPECT_EQ(result.removed, 1u);
  EXPECT_FALSE(fs::exists(out / "lua/lua_games_slot7_bonus.bundle"));
  EXPECT_TRUE(fs::exists(out / "lua/lua_games_slot7.bundle"));
  for (const char* kept : {"lua/notes.txt", "lua/deeper/other.bundle", "assets/ui.bundle"})
    EXPECT_TRUE(fs::exists(out / kept)) << kept;
}

// pb.load names are relative to the schema folder Proto/, so a schema elsewhere could never be
// loaded: it is left out with a warning, as is a folder that holds no scripts.
TEST(ScriptPacker, SchemasOutsideTheSchemaFolderAndEmptyFoldersAreWarnings) {
  TempDir dir;
  fs::path src = dir.path / "src";
  WriteText(src / "Proto/spin.proto", "syntax = \"proto3\";\n");
  WriteText(src / "msg/stray.proto", "syntax = \"proto3\";\n");
  auto result = ScriptPacker::Plain().Pack(src, dir.path / "out");
  EXPECT_EQ(result.schemas, 1u);
  EXPECT_TRUE(fs::exists(dir.path / "out/proto/spin.proto.bytes"));
  EXPECT_FALSE(fs::exists(dir.path / "out/proto/msg"));
  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_NE(result.warnings[0].find("no scripts"), std::string::npos) << result.warnings[0];
  EXPECT_NE(result.warnings[1].find("'msg/stray.proto' is not packed"), std::string::npos) << result.warnings[1];
  EXPECT_NE(result.warnings[1].find("'Proto'"), std::string::npos) << result.warnings[1];
}

#ifdef REELPACK_PATH
using reelhost::test::RunReelpack;

TEST(ReelpackCommand, PacksWithTheSettingsKeyAndSummarisesInOneLine) {
  TempDir dir;
  fs::path src = SourceTree(dir.path);
  WriteText(src / "Proto/msg/a.proto", "syntax = \"proto3\";\n");
  WriteText(dir.path / "settings.json", std::string("{\"scriptKey\": \"") + kKey + "\", \"other\": 1}");
  fs::path out = dir.path / "out";
  auto r = RunReelpack("scripts --source " + src.string() + "/ --out " + out.string() + " --settings " +
               (dir.path / "settings.json").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "reelpack: packed 6 scripts (marked) into 4 bundles in " + out.string() +
                          "/lua, 1 schema in " + out.string() + "/proto\n");

  Device device(dir, out);
  core::NativeScriptBridge::SetScriptKey(kKey);
  core::BundleScriptLoader loader;
  EXPECT_EQ(loader.LoadScriptBytes("UI/Shop/ShopView"), "return 'shop view'");

  r = RunReelpack("scripts --plain --source " + src.string() + " --out " + (dir.path / "plain").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(BundleAssets(dir.path / "plain/lua/lua.bundle")["Main.lua.bytes"], "return 'main'");
}

TEST(ReelpackCommand, FailuresAreOneLineAndStatusTwo) {
  TempDir dir;
  fs::path src = SourceTree(dir.path);
  std::string s = src.string(), out = (dir.path / "out").string();
  WriteText(dir.path / "nokey.json", "{\"signingSalt\": \"x\"}");
  WriteText(dir.path / "bad.json", "[1, 2]");
  WriteText(dir.path / "file", "in the way");
  const std::pair<std::string, std::string> cases[] = {
      {"", "no command given"},
      {"pack", "unknown command 'pack'"},
      {"scripts --source " + s + " --out " + out + " --fast", "unknown option '--fast'"},
      {"scripts --source", "--source needs a value"},
      {"scripts --out " + out + " --plain", "--source DIR is needed"},
      {"scripts --source " + s + " --plain", "--out DIR is needed"},
      {"scripts --source " + s + " --out " + out, "--settings FILE is needed"},
      {"scripts --source " + s + "/none --out " + out + " --plain", "does not exist"},
      {"scripts --source " + s + " --out " + out + " --settings " + (dir.path / "nokey.json").string(),
       "setting 'scriptKey' is missing"},
      {"scripts --source " + s + " --out " + out + " --settings " + (dir.path / "bad.json").string(),
       "not a JSON object"},
      {"scripts --source " + s + " --out " + out + " --settings " + (dir.path / "none.json").string(),
       "cannot read settings file"},
      {"scripts --source " + s + " --out " + (dir.path / "file").string() + " --plain",
       "cannot create output folder"},
  };
  for (const auto& [args, message] : cases) {
    auto r = RunReelpack(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.output.rfind("reelpack: ", 0), 0u) << args << ": " << r.output;
    EXPECT_NE(r.output.find(message), std::string::npos) << args << ": " << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << args << ": " << r.output;
  }
  EXPECT_FALSE(fs::exists(out));
  auto help = RunReelpack("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: reelpack scripts"), std::string::npos);
}

// `reelpack --help` lists every command; `reelpack <command> --help` gives that command's usage
// and options; an unknown command or option is one line and status 2.
TEST(ReelpackCommand, EveryCommandHasHelpAndRefusesWhatItDoesNotKnow) {
  auto all = RunReelpack("--help");
  EXPECT_EQ(all.status, 0);
  for (const std::string& command : {std::string("scripts"), std::string("resources"), std::string("bundles"), std::string("package")}) {
    EXPECT_NE(all.output.find("usage: reelpack " + command + " --source"), std::string::npos) << command;
    for (const char* flag : {"--help", "-h"}) {
      auto help = RunReelpack(command + " " + flag);
      EXPECT_EQ(help.status, 0) << command;
      EXPECT_EQ(help.output.rfind("usage: reelpack " + command + " ", 0), 0u) << command << ": " << help.output;
      EXPECT_NE(help.output.find("  --source DIR"), std::string::npos) << command << ": " << help.output;
      EXPECT_NE(help.output.find("  --out "), std::string::npos) << command;
    }
    // The commands that pack scripts end their help with the script folder's rules.
    EXPECT_EQ(RunReelpack(command + " --help").output.find("must\n  compile") != std::string::npos, command != "bundles")
        << command;
    auto unknown = RunReelpack(command + " --source x --bogus");
    EXPECT_EQ(unknown.status, 2) << command;
    EXPECT_NE(unknown.output.find("unknown option '--bogus'"), std::string::npos) << command << ": " << unknown.output;
    EXPECT_EQ(unknown.output.find('\n'), unknown.output.size() - 1) << command << ": " << unknown.output;
  }
  auto unknown = RunReelpack("frob --help");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.output, "reelpack: unknown command 'frob' (see reelpack --help)\n");
  auto version = RunReelpack("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("reelpack ", 0), 0u) << version.output;
  EXPECT_EQ(version.output.find('\n'), version.output.size() - 1) << version.output;
}

// Warnings are one line each and the run still succeeds; a script that does not compile stops
// the run before anything is written, with the file and line.
TEST(ReelpackCommand, WarningsKeepStatusZeroAndCompileErrorsNameFileAndLine) {
  TempDir dir;
  fs::path empty = dir.path / "empty";
  fs::create_directories(empty);
  auto r = RunReelpack("scripts --plain --source " + empty.string() + " --out " + (dir.path / "out").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.rfind("reelpack: warning: no scripts", 0), 0u) << r.output;

  fs::path src = SourceTree(dir.path);
  WriteText(src / "UI/Broken.lua", "function f(\nend");
  for (const std::string& command : {"scripts --plain --source " + src.string(), "resources --plain --source " + dir.path.string()}) {
    WriteText(dir.path / "Lua/Main.lua", "x = = 1");
    auto bad = RunReelpack(command + " --out " + (dir.path / "bad").string());
    EXPECT_EQ(bad.status, 2) << command;
    EXPECT_EQ(bad.output.find('\n'), bad.output.size() - 1) << bad.output;
    EXPECT_TRUE(bad.output.starts_with("reelpack: UI/Broken.lua:2: ") ||
                bad.output.starts_with("reelpack: Lua/Main.lua:1: "))
        << bad.output;
    EXPECT_FALSE(fs::exists(dir.path / "bad")) << command;
  }
}
#endif

}  // namespace
}  // namespace content
