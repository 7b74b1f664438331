/*
 * Packs the small game folder from WriteGameSource into content.zip and checks the result from
 * several sides: entry names and order, equal bytes for equal input, scripts read back through the
 * bundle loader after extraction, and the text of each refusal. Asset bundles come from an
 * optional step handed to ContentPackager, so the tests run it with and without one. Where the
 * build names the reelpack executable, its package command is run as well; it adds the one-line
 * messages, the exit status and the build number kept beside the package.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zip.h>

#include <filesystem>

#include "content/install/PackageBuildNumber.h"
#include "content/install/PackagePaths.h"
#include "content/install/ZipReader.h"
#include "content/pack/ContentPackager.h"
#include "core/files/GameUtility.h"
#include "core/script/NativeScriptBridge.h"
#include "core/script/ScriptFileResolver.h"
#include "engine/Player.h"
#include "tests/tools/GameSource.h"
#include "tests/tools/ReelpackRun.h"
#include "tests/support/ZipFixture.h"
#include "tests/support/TempDir.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using reelhost::test::FileTree;
using reelhost::test::kGameShopScript;
using reelhost::test::kGameStartScript;
using reelhost::test::WriteGameSource;
using reelhost::test::ReadText;
using reelhost::test::WriteText;
// The same key has to mark the scripts when packing and be set on the bridge when loading. The
// command refuses the much shorter one used in the failure test below.
constexpr const char* kKey = "0123456789abcdef";

// Keeps the order of the archive and does not sort, so the tests can compare the order of entries
// too.
std::vector<std::string> EntryNames(const fs::path& zipPath) {
  ZipReader reader(zipPath.string());
  std::vector<std::string> names;
  for (size_t i = 0; i < reader.count(); ++i) names.push_back(reader.name(i));
  return names;
}

TEST(ContentPackager, LaysOutScriptBundlesAndSchemasAsThePackageRootHoldsThem) {
  reelhost::test::TempDir dir;
  const fs::path src = WriteGameSource(dir.path);
  auto result = ContentPackager(ScriptPacker::Plain()).Pack(src, dir.path / "stream");
  EXPECT_EQ(result.package, dir.path / "stream" / std::string(PackagePaths::PackageFileName));
  // Three scripts share two bundles, as the entry list below shows. Lua/notes.txt and
  // Art/readme.txt appear in no entry.
  EXPECT_EQ(result.scripts.scripts, 3u);
  EXPECT_EQ(result.scripts.schemas, 1u);
  EXPECT_EQ(result.note, "warning: no '" + (src / "Resources/bundles.json").string() + "': no asset bundles are packed");
  EXPECT_EQ(EntryNames(result.package),
            (std::vector<std::string>{"lua/", "lua/lua.bundle", "lua/lua_ui_shop.bundle", "proto/", "proto/msg/",
                                      "proto/msg/spin.proto", "proto/msg/spin.proto.bytes"}));
  // Folder entries count too: lua/, proto/ and proto/msg/ make three, and the two bundles and two
  // schema files bring it to seven.
  EXPECT_EQ(result.entries, 7u);
  // Only content.zip may be there. Pack itself writes no content.build; that file appears when the
  // command runs.
  EXPECT_EQ(FileTree(dir.path / "stream").size(), 1u) << "no temporary file is left";
}

TEST(ContentPackager, SameInputGivesTheSameBytes) {
  reelhost::test::TempDir dir;
  fs::path src = WriteGameSource(dir.path);
  ContentPackager packager(ScriptPacker::Marked(kKey));
  packager.Pack(src, dir.path / "one");
  // Other file times and another listing order must not matter.
  fs::last_write_time(src / "Lua/Main.lua", fs::file_time_type::clock::now() - std::chrono::hours(30));
  // Renaming away and back leaves the tree the same but can change the order in which the file
  // system lists it.
  fs::rename(src / "Lua/UI", src / "Lua/UI-moved");
  fs::rename(src / "Lua/UI-moved", src / "Lua/UI");
  packager.Pack(src, dir.path / "two");
  std::string a = ReadText(dir.path / "one/content.zip"), b = ReadText(dir.path / "two/content.zip");
  // Two empty strings would compare equal as well, so the next check means something only with
  // this one.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST(ContentPackager, InstalledPackageServesScriptsOnADevice) {
  reelhost::test::TempDir dir;
  auto result = ContentPackager(ScriptPacker::Marked(kKey)).Pack(WriteGameSource(dir.path), dir.path / "stream");
  ZipReader reader(result.package.string());
  for (size_t i = 0; i < reader.count(); ++i) reader.ExtractTo(i, dir.path / "installed");
  engine::PlayerConfig c;
  // A device platform, so that scripts come from the installed package as they would on a phone.
  c.application.platform = engine::RuntimePlatform::IPhonePlayer;
  c.application.temporaryCachePath = dir / "cache";
  engine::Player player(c);
  // The package root and the script key are static settings, not part of the player, so both are
  // cleared at the end for the tests that follow. The checks in between are EXPECTs because a
  // failing ASSERT would return before that.
  core::GameUtility::SetPackageRoot((dir.path / "installed").string());
  core::NativeScriptBridge::SetScriptKey(kKey);
  {
    // The inner scope ends the loader before the key and the root are taken away.
    core::BundleScriptLoader loader;
    EXPECT_EQ(loader.LoadScriptBytes("UI/Shop/ShopView"), kGameShopScript);
    EXPECT_EQ(loader.LoadScriptBytes("Start"), kGameStartScript);
  }
  core::NativeScriptBridge::SetScriptKey(std::nullopt);
  core::GameUtility::SetPackageRoot(std::nullopt);
}

TEST(ContentPackager, AssetBundleListGoesThroughItsStepOrIsNoted) {
  reelhost::test::TempDir dir;
  fs::path src = WriteGameSource(dir.path);
  fs::create_directories(src / "Resources");
  WriteText(src / "Resources" / "bundles.json", "{}");
  // With a list but no step to handle it, the package is still made and the note says so.
  auto noted = ContentPackager(ScriptPacker::Plain()).Pack(src, dir.path / "a");
  EXPECT_NE(noted.note.find("bundles.json"), std::string::npos);
  // The step gets the source and a staging folder. What it writes there goes into the package, and
  // the count it returns is reported as assetBundles.
  ContentPackager withStep(ScriptPacker::Plain(), [](const fs::path&, const fs::path& stage) {
    WriteText(stage / "manifest.bundle", "manifest");
    return size_t{1};
  });
  auto packed = withStep.Pack(src, dir.path / "b");
  EXPECT_TRUE(packed.note.empty());
  EXPECT_EQ(packed.assetBundles, 1u);
  auto names = EntryNames(packed.package);
  // The seven entries of the plain package plus manifest.bundle. It stands at index 3 because
  // entries are in name order: after lua/ and its two bundles, before proto/.
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(names.at(3), "manifest.bundle");
}

TEST(ContentPackager, MissingSourceIsAnError) {
  reelhost::test::TempDir dir;
  EXPECT_THROW(ContentPackager(ScriptPacker::Plain()).Pack(dir.path / "none", dir.path / "out"), ContentPackError);
  EXPECT_FALSE(fs::exists(dir.path / "out/content.zip"));
}

// A package without scripts could not start on a device: refused with the cause, as resources does.
TEST(ContentPackager, ASourceWithoutAScriptFolderIsAnErrorThatSaysSo) {
  reelhost::test::TempDir dir;
  const fs::path src = WriteGameSource(dir.path);
  fs::remove_all(src / "Lua");
  try {
    ContentPackager(ScriptPacker::Plain()).Pack(src, dir.path / "out");
    ADD_FAILURE() << "no error";
  } catch (const ContentPackError& e) {
    EXPECT_EQ(std::string(e.what()), "source folder '" + src.string() + "' has no script folder 'Lua'");
  }
  EXPECT_FALSE(fs::exists(dir.path / "out/content.zip"));
#ifdef REELPACK_PATH
  // The paths go to the shell unquoted, which works because the temporary folder's name has no
  // spaces. The command prints the exception's text after its own prefix.
  auto r = reelhost::test::RunReelpack("package --source " + src.string() + " --out " + (dir.path / "out").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "reelpack: source folder '" + src.string() + "' has no script folder 'Lua'\n");
#endif
}

#ifdef REELPACK_PATH
using reelhost::test::RunReelpack;

TEST(ReelpackPackage, WritesThePackageAndSummarisesInOneLine) {
  reelhost::test::TempDir dir;
  fs::path src = WriteGameSource(dir.path);
  WriteText(dir.path / "settings.json", std::string("{\"scriptKey\": \"") + kKey + "\"}");
  fs::path out = dir.path / "stream";
  auto r = RunReelpack("package --source " + src.string() + " --out " + out.string() + " --settings " +
                       (dir.path / "settings.json").string());
  EXPECT_EQ(r.status, 0) << r.output;
  // The key in the settings file makes the scripts "marked". The missing bundle list is only a
  // warning, so the status stays 0, and a first pack into a new folder is build 1.
  EXPECT_EQ(r.output, "reelpack: warning: no '" + src.string() + "/Resources/bundles.json': no asset bundles are packed\n"
                      "reelpack: packaged 3 scripts (marked) in 2 bundles, 1 schema, 0 asset bundles into " +
                          out.string() + "/content.zip (7 entries), build 1\n");
  EXPECT_TRUE(fs::is_regular_file(out / "content.zip"));
}

// A repack whose bytes differ raises the build number the host reads as the bundle version; the
// same content packed again keeps it.
TEST(ReelpackPackage, RaisesTheBuildNumberWhenThePackageChanges) {
  reelhost::test::TempDir dir;
  fs::path src = WriteGameSource(dir.path);
  fs::path out = dir.path / "stream";
  auto pack = [&] { return RunReelpack("package --source " + src.string() + " --out " + out.string()); };
  ASSERT_EQ(pack().status, 0);
  EXPECT_EQ(content::PackageBuildNumber::Read(out), 1u);
  auto again = pack();
  // The line break in the searched text keeps a number such as 10 from passing as 1.
  EXPECT_NE(again.output.find("build 1\n"), std::string::npos) << again.output;
  EXPECT_EQ(content::PackageBuildNumber::Read(out), 1u);
  WriteText(src / "Lua/Main.lua", "return 'edited'");
  auto edited = pack();
  EXPECT_NE(edited.output.find("build 2\n"), std::string::npos) << edited.output;
  EXPECT_EQ(ReadText(out / "content.build"), "2\n");
  fs::remove(out / "content.build");  // a lost number starts again above nothing
  ASSERT_EQ(pack().status, 0);
  EXPECT_EQ(content::PackageBuildNumber::Read(out), 1u);
  // Text that is not a number reads as no build number, not as zero and not as an exception.
  WriteText(out / "content.build", "seven");
  EXPECT_EQ(content::PackageBuildNumber::Read(out), std::nullopt);
}

TEST(ReelpackPackage, FailuresAreOneLineAndStatusTwo) {
  reelhost::test::TempDir dir;
  fs::path src = WriteGameSource(dir.path);
  WriteText(dir.path / "short.json", "{\"scriptKey\": \"short\"}");
  const std::string s = src.string(), o = (dir.path / "out").string();
  // In turn: no source, no output, a source that does not exist, a key of the wrong length and an
  // unknown option.
  for (const std::string& args : {"package --out " + o, "package --source " + s,
                                  "package --source " + (dir.path / "none").string() + " --out " + o,
                                  "package --source " + s + " --out " + o + " --settings " + (dir.path / "short.json").string(),
                                  "package --source " + s + " --out " + o + " --bogus"}) {
    SCOPED_TRACE(args);
    auto r = RunReelpack(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_EQ(r.output.rfind("reelpack: ", 0), 0u) << r.output;
  }
  EXPECT_FALSE(fs::exists(dir.path / "out/content.zip"));
}
#endif

// A script that does not compile stops the package before anything is written, with the file
// (as the game folder names it) and the line.
TEST(ContentPackager, AScriptThatDoesNotCompileWritesNothing) {
  reelhost::test::TempDir dir;
  fs::path src = WriteGameSource(dir.path);
  WriteText(src / "Lua/UI/Broken.lua", "if x then\n");
  try {
    ContentPackager(ScriptPacker::Plain()).Pack(src, dir.path / "stream");
    ADD_FAILURE() << "no error";
  } catch (const ContentPackError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Lua/UI/Broken.lua:2: ", 0), 0u) << e.what();
  }
  EXPECT_FALSE(fs::exists(dir.path / "stream"));
}

}  // namespace
}  // namespace content
