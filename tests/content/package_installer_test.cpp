/*
 * Runs the package installer against real ZIP files and scratch folders, from a first start to the
 * repair of a broken one. InstallerRun plays the device: it boots a player, puts an installer on a
 * scene object, and records the outcome, the progress and the scene loads. Its folders survive
 * CrashAndRestart, so a test can start the application again over whatever the last run left on
 * disk. A typical test writes a package or a version record, calls Install, steps frames until an
 * outcome arrives, and compares the content tree and the version file. Parameterised tests cover
 * version comparison, damaged records and refused entry names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "content/install/PackageInstaller.h"
#include "content/install/PackagePaths.h"
#include "core/files/GameUtility.h"
#include "core/settings/BuildFlags.h"
#include "core/utility/DeviceServices.h"
#include "core/utility/HostHooks.h"
#include "engine/Player.h"
#include "tests/support/ZipFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;
using reelhost::test::FileTree;
using reelhost::test::NumberedEntries;
using reelhost::test::ReadText;
using reelhost::test::WriteText;
using reelhost::test::WriteZip;
using reelhost::test::ZipEntry;

// The phone as the version string reads it: a bundle version, or none.
struct PhoneWithBundleVersion : core::DeviceServices {
  std::optional<std::string> bundleVersion;
  // The other services answer with nothing, which leaves the bundle version as the one value a
  // test controls here.
  std::optional<std::string> KeychainLoadValue() override { return std::nullopt; }
  void KeychainSaveValue(std::string_view) override {}
  void KeychainDeleteValue() override {}
  std::optional<std::string> GetBundleVersion() override { return bundleVersion; }
  std::optional<std::string> GetInfoPlistValue(std::string_view) override { return std::nullopt; }
  void ShareContent(std::string_view, std::string_view, std::string_view) override {}
};

// A device player whose data root and streaming folder are scratch folders, with an installer on
// a scene object, a throttle clock the test moves, and the outcome, progress and scene loads kept.
struct InstallerRun {
  reelhost::test::CaptureScope capture;
  reelhost::test::TempDir dir;
  std::unique_ptr<engine::Player> player;
  // Reads as false once the scene object is gone, for example after the Startup scene has loaded.
  // Boot assigns a new one.
  engine::Ref<PackageInstaller> installer;
  // Empty until the install callback runs, so a failed install (false) differs from one still
  // running.
  std::optional<bool> outcome;
  int callbacks = 0;
  int scene1Loads = 0;
  std::vector<int32_t> progress;
  int64_t clockMs = 1000;
  int64_t clockStep = 0;  // added on every reading: 0 never reports, 250 reports after every entry

  std::shared_ptr<PhoneWithBundleVersion> phone = std::make_shared<PhoneWithBundleVersion>();

  explicit InstallerRun(std::string version = "1.0.0", RuntimePlatform platform = RuntimePlatform::IPhonePlayer) {
    // Installed before Boot, so the hook is set by the time the player and the installer exist.
    core::HostHooks::deviceServices.Install(phone);
    Boot(std::move(version), platform);
  }
  // Puts back the process-wide settings, which would otherwise carry over into the next test: the
  // device services, the package root and ResourcesMode.
  ~InstallerRun() {
    core::HostHooks::deviceServices.Install(nullptr);
    player.reset();
    core::GameUtility::SetPackageRoot(std::nullopt);
    core::BuildFlags::ResourcesMode = false;
  }

  // Builds a new player and installer over the same folders and forgets the last outcome, callback
  // count and progress. scene1Loads and the clock run on across a restart. Anything a test set on
  // the old installer, such as an observer or a display, has to be set again.
  void Boot(std::string version, RuntimePlatform platform = RuntimePlatform::IPhonePlayer) {
    engine::PlayerConfig c;
    c.application.platform = platform;
    c.application.version = std::move(version);
    c.application.dataPath = dir / "data";
    c.application.temporaryCachePath = dir / "cache";
    c.application.persistentDataPath = dir / "docs";
    c.application.streamingAssetsPath = dir / "stream";
    player = std::make_unique<engine::Player>(c);
    player->scenes().Register("Boot", [] {});
    // Counts its loads, so a test can tell whether the installer moved on to the next scene.
    player->scenes().Register("Startup", [this] { ++scene1Loads; });
    installer = engine::GameObject::New("Installer")->AddComponent<PackageInstaller>();
    // Moves the clock first and then returns it: from 1000 with a step of 150, the readings are
    // 1150, 1300 and so on.
    installer->SetThrottleClock([this] { return clockMs += clockStep; });
    installer->ProgressChanged.Subscribe([this](int32_t p) { progress.push_back(p); });
    outcome.reset();
    callbacks = 0;
    progress.clear();
  }
  // A crash: the process ends wherever the extraction is; then the application starts again.
  void CrashAndRestart(std::string version = "1.0.0") {
    player.reset();
    // The package root is static and would vanish with a real process, so the simulated crash has
    // to clear it by hand.
    core::GameUtility::SetPackageRoot(std::nullopt);
    Boot(std::move(version));
  }

  void Install() {
    // The callback can run before StartInstall returns, as it does when the content is current, so
    // outcome may be set without a single frame.
    installer->StartInstall([this](bool ok) {
      outcome = ok;
      ++callbacks;
    });
  }
  void RunUntilDone(int maxFrames = 5000) {
    // The frame limit turns an install that never reports into an empty outcome, which then fails
    // the caller's comparison.
    for (int i = 0; i < maxFrames && !outcome; ++i) player->Step();
  }

  // The data root lies under the temporary cache path, not the persistent one.
  fs::path dataRoot() const { return dir.path / "cache"; }
  fs::path update() const { return dataRoot() / "Update"; }
  fs::path content() const { return update() / "Content"; }
  fs::path versionFile() const { return update() / "version.json"; }
  fs::path fallbackFile() const { return update() / "version.fallback.json"; }
  fs::path package() const { return dir.path / "stream" / std::string(PackagePaths::PackageFileName); }
  void Package(const std::vector<ZipEntry>& entries) const { WriteZip(package(), entries); }
  void Record(const std::string& text, const fs::path& file) const { WriteText(file, text); }
  // An empty part matches any text, so ErrorLines("") is the total number of errors.
  size_t ErrorLines(std::string_view part) const {
    size_t n = 0;
    for (const auto& line : capture.log->Lines())
      if (line.type == engine::LogType::Error && line.text.find(part) != std::string::npos) ++n;
    return n;
  }
};

// Names ending in a slash are folders and hold no data, so these five entries produce three files.
const std::vector<ZipEntry> kSmallPackage = {
    {"lua/", ""}, {"lua/lua.bundle", "scripts"}, {"assets/ui/", ""}, {"assets/ui/shop.bundle", "shop"}, {"manifest", "m"}};

// --- first start and current content ----------------------------------------------------------

TEST(PackageInstaller, FirstStartExtractsRecordsTheVersionAndLoadsScene1) {
  InstallerRun run("2.0.1");
  run.Package(kSmallPackage);
  // Both leftovers must disappear: the whole UpdateOld folder, and a stray file in Update that
  // lies outside Content.
  WriteText(run.dataRoot() / "UpdateOld/stale.txt", "old");
  WriteText(run.update() / "leftover.txt", "from an earlier install");
  run.Install();
  run.RunUntilDone();
  // Comparing the optional with true fails for a false outcome and also for a missing one.
  ASSERT_EQ(run.outcome, true);
  EXPECT_EQ(run.callbacks, 1);
  // Read before the next step, because that step loads the new scene and destroys the installer.
  EXPECT_EQ(run.installer->ContentDir(), run.content().string());
  run.player->Step();  // the scene load the installer asked for
  EXPECT_EQ(run.scene1Loads, 1);
  EXPECT_FALSE(run.installer) << "scene 0 is gone with its installer";
  EXPECT_EQ(FileTree(run.content()), (std::map<std::string, std::string>{
                                         {"assets/ui/shop.bundle", "shop"}, {"lua/lua.bundle", "scripts"}, {"manifest", "m"}}));
  EXPECT_TRUE(fs::is_directory(run.content() / "assets/ui"));
  // The folder is recorded relative to the data root, not as an absolute path.
  EXPECT_EQ(ReadText(run.versionFile()), R"({"version":"2.0.1","folder":"Update/Content"})");
  EXPECT_FALSE(fs::exists(run.dataRoot() / "UpdateOld"));
  EXPECT_FALSE(fs::exists(run.update() / "leftover.txt"));
  EXPECT_EQ(core::GameUtility::PackageRoot(), run.content().string());
}

TEST(PackageInstaller, SameVersionSwitchesToTheRecordedFolderAtOnce) {
  InstallerRun run("2.0.1");
  // The folder differs from the default Update/Content, so the package root checked below can only
  // come from this record.
  run.Record(R"({"version":"2.0.1","folder":"Elsewhere/Installed"})", run.versionFile());
  WriteText(run.dataRoot() / "Elsewhere/Installed/kept.txt", "kept");
  run.Install();  // no package at all: nothing may try to open it
  // No frame has been stepped yet, so the callback must have come from inside StartInstall.
  EXPECT_EQ(run.outcome, true);
  EXPECT_EQ(run.callbacks, 1);
  run.player->Step();
  // Current content switches folders without a scene load; that load follows an extraction.
  EXPECT_EQ(run.scene1Loads, 0);
  EXPECT_EQ(core::GameUtility::PackageRoot(), (run.dataRoot() / "Elsewhere/Installed").string());
  EXPECT_EQ(run.installer->ContentFolderName(), "Elsewhere/Installed");
  EXPECT_EQ(ReadText(run.dataRoot() / "Elsewhere/Installed/kept.txt"), "kept");
  EXPECT_EQ(run.ErrorLines(""), 0u);
}

// The version compared is the application version with the phone's bundle version after it.
TEST(PackageInstaller, TheBundleVersionIsTheLastPartOfTheComparedVersion) {
  InstallerRun run("2.0.1");
  // Set after Boot, so the test passes only if the installer reads the bundle version when it is
  // needed and not when it is created.
  run.phone->bundleVersion = "45";
  run.Record(R"({"version":"2.0.1.44","folder":"Update/Content"})", run.versionFile());
  run.Package({{"a.txt", "new"}});
  run.Install();
  run.RunUntilDone();
  EXPECT_EQ(run.outcome, true);
  EXPECT_EQ(ReadText(run.content() / "a.txt"), "new") << "2.0.1.45 is newer than 2.0.1.44";
  EXPECT_EQ(ReadText(run.versionFile()), R"({"version":"2.0.1.45","folder":"Update/Content"})");
}

// --- the version check -------------------------------------------------------------------------

struct VersionCase {
  const char* application;
  const char* recorded;
  bool newer;
};

class VersionComparison : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionComparison, ComparesPartsAsNumbersOverTheShorterVersion) {
  const auto& c = GetParam();
  EXPECT_EQ(PackageInstaller::IsNewerVersion(c.application, c.recorded), c.newer)
      << c.application << " against recorded " << c.recorded;
}

// A part that is not a 32-bit decimal counts as 0. So 1.1 against 1.x compares 1 with 0 and is
// newer, while 1.beta against 1.0 compares 0 with 0 and is not. 1.2 against an empty version
// compares 1 with 0 and is newer. The space in "2. 1" is ignored, which leaves 1 against 0.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionComparison,
    ::testing::Values(VersionCase{"2.0.1", "2.0.1", false}, VersionCase{"2.1.0", "2.0.1", true},
                      VersionCase{"2.0.9", "2.1", false}, VersionCase{"3.0.5", "3", false},
                      VersionCase{"1.10", "1.9", true}, VersionCase{"1.9", "1.10", false},
                      VersionCase{"1.2.7", "1.2", false}, VersionCase{"2.2.3", "1.2.3", true},
                      VersionCase{"1.3.3", "1.2.3", true}, VersionCase{"1.2.4", "1.2.3", true},
                      VersionCase{"1.2.3.46", "1.2.3.45", true}, VersionCase{"1.2.3", "1.2.4", false},
                      VersionCase{"1.1", "1.x", true}, VersionCase{"1.beta", "1.0", false},
                      VersionCase{"1.0", "1.99999999999", false}, VersionCase{"", "1.0", false},
                      VersionCase{"1.2", "", true}, VersionCase{"2. 1", "2.0", true},
                      // the first differing part decides, however large a later part is
                      VersionCase{"1.0.5", "1.1.0", false}, VersionCase{"1.1.0", "1.0.5", true},
                      VersionCase{"1.0.99", "2.0.0", false}));

// Bad input gives 0 and no error. 2147483647 is the largest value that fits, and one more already
// reads as 0. Spaces around the digits are allowed, but other characters spoil the whole part: 1a
// gives 0, not 1.
TEST(VersionParts, ReadAsDecimal32BitNumbersElseZero) {
  EXPECT_EQ(PackageInstaller::VersionPart("45"), 45);
  EXPECT_EQ(PackageInstaller::VersionPart(" 7 "), 7);
  EXPECT_EQ(PackageInstaller::VersionPart("007"), 7);
  EXPECT_EQ(PackageInstaller::VersionPart("2147483647"), 2147483647);
  EXPECT_EQ(PackageInstaller::VersionPart("2147483648"), 0);
  EXPECT_EQ(PackageInstaller::VersionPart("1a"), 0);
  EXPECT_EQ(PackageInstaller::VersionPart("0x10"), 0);
  EXPECT_EQ(PackageInstaller::VersionPart(""), 0);
  EXPECT_EQ(PackageInstaller::VersionPart("beta"), 0);
}

struct RecordCase {
  // Also becomes the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  std::optional<std::string> versionFile;   // none: no file
  // Consulted when there is no version file. A version file that exists wins even when its
  // version, 1.0, is older than the fallback's 1.4.0.
  std::optional<std::string> fallbackFile;
  bool extracts;
  std::string folder;  // the content folder afterwards (when not extracting)
};

class VersionRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(VersionRecords, DecideWhetherToExtract) {
  const auto& c = GetParam();
  InstallerRun run("1.4.0");
  fs::create_directories(run.content());  // an earlier installation's folders
  // Without this folder a current record would lead to extraction because its folder is missing,
  // and the case would no longer test the record itself.
  if (!c.folder.empty()) fs::create_directories(run.dataRoot() / c.folder);
  if (c.versionFile) run.Record(*c.versionFile, run.versionFile());
  if (c.fallbackFile) run.Record(*c.fallbackFile, run.fallbackFile());
  EXPECT_EQ(run.installer->NeedsExtraction(), c.extracts);
  // Asking the question must leave existing content in place, even when the answer is to extract.
  EXPECT_TRUE(fs::is_directory(run.content()));
  if (!c.extracts) {
    // Compared as text, so a recorded Update/x/../Content is expected back unshortened.
    EXPECT_EQ(run.installer->ContentDir(), (run.dataRoot() / c.folder).string());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, VersionRecords,
    ::testing::Values(
        RecordCase{"no_file", std::nullopt, std::nullopt, true, ""},
        RecordCase{"current", R"({"version":"1.4.0","folder":"Update/Content"})", std::nullopt, false, "Update/Content"},
        RecordCase{"older", R"({"version":"1.3.9","folder":"Update/Content"})", std::nullopt, true, ""},
        RecordCase{"newer_than_the_application", R"({"version":"1.5","folder":"A/B"})", std::nullopt, false, "A/B"},
        RecordCase{"empty_file", "", std::nullopt, true, ""},
        RecordCase{"not_json", "version 1.4.0", std::nullopt, true, ""},
        RecordCase{"truncated", R"({"version":"1.4)", std::nullopt, true, ""},
        RecordCase{"json_array", R"(["1.4.0"])", std::nullopt, true, ""},
        RecordCase{"no_version", R"({"folder":"Update/Content"})", std::nullopt, true, ""},
        RecordCase{"version_not_text", R"({"version":1.4,"folder":"Update/Content"})", std::nullopt, true, ""},
        RecordCase{"no_folder", R"({"version":"1.4.0"})", std::nullopt, false, "Update/Content"},
        RecordCase{"folder_not_text", R"({"version":"1.4.0","folder":7})", std::nullopt, false, "Update/Content"},
        RecordCase{"fallback_only", std::nullopt, R"({"version":"1.4.0","folder":"Fallback/Here"})", false, "Fallback/Here"},
        RecordCase{"version_file_wins_over_fallback", R"({"version":"1.0"})", R"({"version":"1.4.0"})", true, ""},
        RecordCase{"non_decimal_part_reads_as_0", R"({"version":"1.x.9"})", std::nullopt, true, ""},
        // a folder that does not lie under the data root is a damaged record
        RecordCase{"folder_absolute", R"({"version":"1.4.0","folder":"/etc"})", std::nullopt, true, ""},
        RecordCase{"folder_climbing_out", R"({"version":"1.4.0","folder":"../../outside"})", std::nullopt, true, ""},
        RecordCase{"folder_climbing_out_of_a_folder", R"({"version":"1.4.0","folder":"Update/../../x"})", std::nullopt, true, ""},
        RecordCase{"folder_the_data_root_itself", R"({"version":"1.4.0","folder":"."})", std::nullopt, true, ""},
        RecordCase{"folder_empty", R"({"version":"1.4.0","folder":""})", std::nullopt, true, ""},
        RecordCase{"folder_holding_nul", R"({"version":"1.4.0","folder":"Update/Content\u0000x"})", std::nullopt, true, ""},
        RecordCase{"folder_fallback_absolute", std::nullopt, R"({"version":"1.4.0","folder":"/etc"})", true, ""},
        RecordCase{"folder_inner_climb_that_stays_inside", R"({"version":"1.4.0","folder":"Update/x/../Content"})",
                   std::nullopt, false, "Update/x/../Content"}),
    [](const auto& info) { return std::string(info.param.what); });

// The recorded folder is where the content must be: a link out of the data root is as damaged
// as a name that climbs out, and a folder that is gone is installed again, not used empty.
TEST(PackageInstaller, ARecordedFolderThatIsGoneOrLeadsOutIsInstalledAgain) {
  struct Case {
    const char* what;
    std::string folder;
    std::function<void(const InstallerRun&)> prepare;
    // Part of the log line that gives the reason; it must appear exactly once.
    const char* logPart;
  };
  for (const Case& c : std::vector<Case>{
           {"default_folder_gone", "Update/Content", [](const InstallerRun&) {}, "is missing"},
           {"other_folder_gone", "Elsewhere/Installed", [](const InstallerRun&) {}, "is missing"},
           {"link_out_of_the_data_root", "Linked",
            [](const InstallerRun& r) {
              fs::create_directories(r.dir.path / "outside");
              fs::create_directories(r.dataRoot());
              fs::create_symlink(r.dir.path / "outside", r.dataRoot() / "Linked");
            },
            "outside the data root"},
           {"climbing_name", "../outside",
            [](const InstallerRun& r) { fs::create_directories(r.dir.path / "outside"); }, "outside the data root"}}) {
    SCOPED_TRACE(c.what);
    InstallerRun run("1.4.0");
    // Seen from the data root, dir/cache, the name ../outside leads to dir/outside, the same
    // folder the link points to.
    c.prepare(run);
    // The recorded version equals the application's, so the version check alone would skip the
    // install. Only the folder check can trigger it here.
    run.Record(R"({"version":"1.4.0","folder":")" + c.folder + R"("})", run.versionFile());
    run.Package({{"a.txt", "installed"}});
    run.Install();
    run.RunUntilDone();
    ASSERT_EQ(run.outcome, true);
    EXPECT_EQ(run.capture.log->CountContaining(c.logPart), 1u);
    EXPECT_EQ(core::GameUtility::PackageRoot(), run.content().string());
    EXPECT_EQ(ReadText(run.content() / "a.txt"), "installed");
    // The new record names the default folder, whatever the damaged one held.
    EXPECT_EQ(ReadText(run.versionFile()), R"({"version":"1.4.0","folder":"Update/Content"})");
    // Nothing may have been written through the link or along the climbing name.
    EXPECT_FALSE(fs::exists(run.dir.path / "outside/a.txt"));
    run.CrashAndRestart("1.4.0");  // and the next start finds it current
    EXPECT_FALSE(run.installer->NeedsExtraction());
  }
}

TEST(PackageInstaller, UnreadableVersionFileMeansExtraction) {
  InstallerRun run;
  fs::create_directories(run.versionFile());  // exists, but cannot be read as a file
  // A record that cannot be read counts as no record, so the content is installed again.
  EXPECT_TRUE(run.installer->NeedsExtraction());
}

TEST(PackageInstaller, NewerVersionByEachPartExtractsAgain) {
  // Each version raises a different part of 1.0.0, so each position is shown to trigger an
  // extraction by itself.
  for (const char* version : {"2.0.0", "1.1.0", "1.0.1"}) {
    SCOPED_TRACE(version);
    InstallerRun run("1.0.0");
    run.Package({{"a.txt", "first"}});
    run.Install();
    run.RunUntilDone();
    ASSERT_EQ(run.outcome, true);
    run.Package({{"a.txt", "second"}});
    run.CrashAndRestart("1.0.0");  // same version: the new package is not looked at
    run.Install();
    EXPECT_EQ(ReadText(run.content() / "a.txt"), "first");
    // The package stays the same between these two restarts and only the version changes, so the
    // new text proves that the version check made the difference.
    run.CrashAndRestart(version);
    run.Install();
    run.RunUntilDone();
    ASSERT_EQ(run.outcome, true);
    EXPECT_EQ(ReadText(run.content() / "a.txt"), "second");
    EXPECT_EQ(ReadText(run.versionFile()), std::string(R"({"version":")") + version + R"(","folder":"Update/Content"})");
  }
}

TEST(PackageInstaller, FallbackFileIsReadAndTheVersionFileWrittenAfterAnExtraction) {
  InstallerRun run("1.1");
  run.Record(R"({"version":"1.0","folder":"Update/Content"})", run.fallbackFile());
  run.Package({{"x", "y"}});
  run.Install();
  run.RunUntilDone();
  ASSERT_EQ(run.outcome, true);
  // The comparison used the fallback file, but the result goes to version.json, which takes
  // precedence on later starts.
  EXPECT_EQ(ReadText(run.versionFile()), R"({"version":"1.1","folder":"Update/Content"})");
}

TEST(PackageInstaller, EditorAndResourcesModeNeverExtractNorMakeFolders) {
  {
    // The blocks end the first run before the second begins, because both change process-wide
    // hooks.
    InstallerRun run("1.0", RuntimePlatform::OSXEditor);
    EXPECT_FALSE(run.installer->NeedsExtraction());
    EXPECT_FALSE(fs::exists(run.update()));
  }
  {
    InstallerRun run;
    // Set after the run is built; its destructor turns the flag off again.
    core::BuildFlags::ResourcesMode = true;
    EXPECT_FALSE(run.installer->NeedsExtraction());
    EXPECT_FALSE(fs::exists(run.update()));
    // In this mode the content is used straight from the streaming folder, so the install below
    // succeeds with no package and no frame.
    EXPECT_EQ(run.installer->ContentRoot(), (run.dir.path / "stream").string());
    run.Install();
    EXPECT_EQ(run.outcome, true);
    EXPECT_EQ(core::GameUtility::PackageRoot(), (run.dir.path / "stream").string());
  }
}

// --- progress ----------------------------------------------------------------------------------

// Every extracted file and every folder that holds one reach the disk before the version file
// records them, so a power cut cannot leave a current version over half-written content.
TEST(PackageInstaller, FlushesTheContentBeforeTheVersionFileIsWritten) {
  InstallerRun run;
  std::vector<std::pair<std::string, bool>> flushed;  // path, whether the version file existed
  // Paths are kept relative to Update, so Update itself shows up as a dot. Whether the version
  // file exists is noted at the moment of each flush, since a look afterwards could not show the
  // order.
  run.installer->SetFlushObserver(
      [&](const fs::path& p) { flushed.emplace_back(p.lexically_relative(run.update()).generic_string(), fs::exists(run.versionFile())); });
  run.Package(kSmallPackage);
  run.Install();
  run.RunUntilDone();
  ASSERT_EQ(run.outcome, true);
  std::set<std::string> paths;
  for (const auto& [path, versionThere] : flushed) {
    EXPECT_FALSE(versionThere) << path;
    paths.insert(path);
  }
  // The set ignores order and repeats. Eight paths must appear: the three files and the five
  // folders from Update down to assets/ui.
  EXPECT_EQ(paths, (std::set<std::string>{".", "Content", "Content/lua", "Content/assets", "Content/assets/ui",
                                          "Content/lua/lua.bundle", "Content/assets/ui/shop.bundle", "Content/manifest"}));
  EXPECT_TRUE(fs::exists(run.versionFile()));
}

TEST(PackageInstaller, ManyEntriesWithinTheIntervalGiveNoProgressAndFinishInOneFrame) {
  InstallerRun run;
  // clockStep is still 0, so no time passes between the entries and the throttle gives no cause to
  // report or to wait for a frame.
  run.Package(NumberedEntries(1000));
  run.Install();
  run.player->Step();  // the coroutine starts and runs to its end
  EXPECT_EQ(run.outcome, true);
  EXPECT_TRUE(run.progress.empty());
  EXPECT_EQ(FileTree(run.content()).size(), 1000u);
}

TEST(PackageInstaller, ReportsPercentagesAndShowsThemOnItsDisplay) {
  InstallerRun run;
  auto root = engine::GameObject::New("Progress");
  // Root, frame and label start inactive, so finding them active later shows that the installer
  // switched them on.
  root->SetActive(false);
  auto fillObject = engine::GameObject::New("Fill");
  auto labelObject = engine::GameObject::New("Label");
  labelObject->SetActive(false);
  auto frame = engine::GameObject::New("Frame");
  frame->SetActive(false);
  run.installer->ProgressRoot = root;
  run.installer->ProgressFill = fillObject->AddComponent<engine::Image>();
  run.installer->ProgressFrame = frame;
  run.installer->ProgressLabel = labelObject->AddComponent<engine::Text>();
  run.clockStep = 150;  // every second entry is 201 ms or more after the last report
  run.Package(NumberedEntries(8));
  run.Install();
  run.RunUntilDone();
  ASSERT_EQ(run.outcome, true);
  // Reports fall after entries 2, 4, 6 and 8 of 8. One step of 150 ms stays below the interval,
  // and two steps make 300 and pass it.
  EXPECT_EQ(run.progress, (std::vector<int32_t>{25, 50, 75, 100}));
  EXPECT_TRUE(root->activeSelf());
  EXPECT_TRUE(frame->activeSelf());
  EXPECT_TRUE(labelObject->activeSelf());
  // The fill takes a fraction where the event carries a percentage, so 100 becomes 1.0.
  EXPECT_FLOAT_EQ(run.installer->ProgressFill->fillAmount(), 1.0f);
  EXPECT_EQ(run.installer->ProgressLabel->text, "100%");
  EXPECT_EQ(run.capture.log->CountContaining("PackageInstaller: extracted 50%"), 1u);
}

// --- failures and crashes ----------------------------------------------------------------------

TEST(PackageInstaller, CrashBetweenEntriesMakesTheNextStartExtractAgain) {
  InstallerRun run;
  run.clockStep = 250;  // a report, and a frame, after every entry
  run.Package(NumberedEntries(20));
  run.Install();
  // At one frame per entry, five steps cannot finish twenty entries. The checks below ask only for
  // a partly filled tree, not for an exact count.
  for (int i = 0; i < 5; ++i) run.player->Step();
  ASSERT_FALSE(run.outcome.has_value());
  size_t written = FileTree(run.content()).size();
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, 20u);
  // The missing version file is what makes the next start extract again; the partial tree by
  // itself carries no such mark.
  EXPECT_FALSE(fs::exists(run.versionFile()));
  run.CrashAndRestart();
  EXPECT_TRUE(run.installer->NeedsExtraction());
  run.Install();
  run.RunUntilDone();
  ASSERT_EQ(run.outcome, true);
  EXPECT_EQ(FileTree(run.content()).size(), 20u);
  EXPECT_TRUE(fs::exists(run.versionFile()));
  run.CrashAndRestart();
  run.Install();
  EXPECT_EQ(run.outcome, true);  // current now: at once, no extraction
}

// entry is a std::string because some names contain a NUL, at which a plain C string would end.
struct HostileCase {
  const char* what;
  std::string entry;
  std::string shown = {};  // how the error line shows the name, when not as stored
};

class HostileEntries : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileEntries, FailTheInstallCleanlyBeforeAnythingIsWritten) {
  const auto& c = GetParam();
  InstallerRun run;
  // The bad name sits between two good ones. An empty tree therefore proves that all names are
  // checked before the first write, not one by one during extraction.
  run.Package({{"good.txt", "fine"}, {c.entry, "evil"}, {"later.txt", "fine"}});
  run.Install();
  run.RunUntilDone();
  ASSERT_EQ(run.outcome, false);
  EXPECT_EQ(run.callbacks, 1);
  // One more frame gives a requested scene load the chance to happen, so the zero below means
  // something.
  run.player->Step();
  EXPECT_EQ(run.scene1Loads, 0);
  EXPECT_EQ(run.ErrorLines(c.shown.empty() ? c.entry : c.shown), 1u);
  // One error in total, and the line above requires it to show the refused name.
  EXPECT_EQ(run.ErrorLines(""), 1u);
  EXPECT_FALSE(fs::exists(run.versionFile()));
  EXPECT_TRUE(FileTree(run.content()).empty());
  // Comparing the two counts allows log files under the cache folder and nothing else.
  EXPECT_EQ(FileTree(run.dir.path / "cache").size(), FileTree(run.dir.path / "cache/Logs").size());
  // Content2 begins with the same letters as Content, so a prefix comparison without a separator
  // would take this path for one inside the content folder.
  EXPECT_FALSE(fs::exists(run.update() / "Content2"));
  EXPECT_FALSE(fs::exists("/abs"));
}

// C:x and the backslash name are ordinary file names on a POSIX system but are refused all the
// same. The lengths 6 and 9 keep the NUL inside the string; the error line shows it as the four
// characters \x00.
INSTANTIATE_TEST_SUITE_P(Names, HostileEntries,
                         ::testing::Values(HostileCase{"parent", "../x"}, HostileCase{"absolute", "/abs"},
                                           HostileCase{"through_a_folder", "a/../../x"}, HostileCase{"drive", "C:x"},
                                           HostileCase{"backslashes", "a\\..\\x"},
                                           HostileCase{"sibling_prefix_folder", "../Content2/x"},
                                           HostileCase{"nul", std::string("x.txt\0", 6), "\"x.txt\\x00\""},
                                           HostileCase{"nul_in_a_folder", std::string("a\0b/c.txt", 9), "a\\x00b/c.txt"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PackageInstaller, MissingOrDamagedPackageFailsWithoutAVersionFile) {
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "missing");
    InstallerRun run;
    // The text opens with the signature of a ZIP file entry, so looking at the first bytes alone
    // would not reveal the damage.
    if (damaged) WriteText(run.package(), "PK\x03\x04 this is not a zip archive");
    run.Install();
    run.RunUntilDone();
    EXPECT_EQ(run.outcome, false);
    EXPECT_EQ(run.ErrorLines("content.zip"), 1u);
    EXPECT_FALSE(fs::exists(run.versionFile()));
  }
}

TEST(PackageInstaller, AWriteFailureStopsWhereItFailedAndTheNextStartRepairs) {
  InstallerRun run;
  // The names are acceptable, so this failure comes during writing: a is already a file when a/b
  // needs it as a folder. By then the first entry is on disk.
  run.Package({{"a", "a file"}, {"a/b", "needs a folder where the file is"}, {"c", "never reached"}});
  run.Install();
  run.RunUntilDone();
  EXPECT_EQ(run.outcome, false);
  EXPECT_EQ(ReadText(run.content() / "a"), "a file");  // what was written so far stays
  EXPECT_FALSE(fs::exists(run.content() / "c"));
  EXPECT_FALSE(fs::exists(run.versionFile()));
  // Here a has to be a folder, so the retry works only if the file a left by the failed run is
  // removed first.
  run.Package({{"a/b", "fixed"}, {"c", "c"}});
  run.CrashAndRestart();
  run.Install();
  run.RunUntilDone();
  EXPECT_EQ(run.outcome, true);
  EXPECT_EQ(FileTree(run.content()), (std::map<std::string, std::string>{{"a/b", "fixed"}, {"c", "c"}}));
}

}  // namespace
}  // namespace content
