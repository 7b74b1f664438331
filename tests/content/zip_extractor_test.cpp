#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "content/ContentLuaClasses.h"
#include "content/install/ZipExtractor.h"
#include "core/CoreLuaClasses.h"
#include "core/script/ScriptHost.h"
#include "core/startup/AppBootstrap.h"
#include "core/utility/HostHooks.h"
#include "engine/Player.h"
#include "tests/support/ZipFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/LuaHostFixture.h"
#include "tests/support/TempDir.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using reelhost::test::FileTree;
using reelhost::test::NumberedEntries;
using reelhost::test::ReadText;
using reelhost::test::WriteText;
using reelhost::test::WriteZip;
using reelhost::test::ZipEntry;

struct Call {
  ZipExtractStatus status;
  int32_t percent;
  std::string error;
  bool operator==(const Call&) const = default;
};

// An extractor on a scene object with a hand-moved clock; every callback is kept.
struct ExtractorRun {
  reelhost::test::CaptureScope capture;
  reelhost::test::TempDir dir;
  engine::Player player;
  engine::Ref<ZipExtractor> extractor;
  std::vector<Call> calls;
  int64_t clockMs = 0;
  int64_t clockStep = 0;

  ExtractorRun() {
    extractor = engine::GameObject::New("Root")->AddComponent<ZipExtractor>();
    extractor->SetThrottleClock([this] { return clockMs += clockStep; });
    extractor->SetCallback([this](ZipExtractStatus s, int32_t p, const std::string& e) { calls.push_back({s, p, e}); });
  }
  fs::path zip() const { return dir.path / "in.zip"; }
  fs::path target() const { return dir.path / "target"; }
  void Run(const std::string& copyFrom = "", int maxFrames = 1000) {
    extractor->Extract(zip().string(), target().string(), copyFrom);
    for (int i = 0; i < maxFrames && extractor->running(); ++i) player.Step();
  }
  std::vector<int32_t> Percentages() const {
    std::vector<int32_t> out;
    for (const auto& c : calls)
      if (c.status == ZipExtractStatus::Progress) out.push_back(c.percent);
    return out;
  }
  size_t Count(ZipExtractStatus status) const {
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.status == status; }));
  }
};

TEST(ZipExtractor, TenEntriesWithinTheIntervalGiveOnlyDone) {
  ExtractorRun run;
  WriteZip(run.zip(), NumberedEntries(10));
  run.Run();
  EXPECT_EQ(run.calls, (std::vector<Call>{{ZipExtractStatus::Done, 0, ""}}));
  EXPECT_EQ(FileTree(run.target()).size(), 10u);
  EXPECT_EQ(ReadText(run.target() / "d0/f3.txt"), "d0/f3.txt");
}

// Names with spaces are read again from the stored bytes (a space may hide a NUL); a comment
// that holds an end-record signature does not mislead that reading.
TEST(ZipExtractor, NamesWithSpacesAreWrittenAsStored) {
  ExtractorRun run;
  WriteZip(run.zip(), {{"a b/", ""}, {"a b/c d.txt", "spaced"}, {"plain.txt", "p"}});
  std::string bytes = ReadText(run.zip());
  const std::string comment = std::string("PK\x05\x06") + " not an end record, but long enough for one";
  size_t end = bytes.rfind("PK\x05\x06");
  ASSERT_EQ(end, bytes.size() - 22);
  bytes[end + 20] = static_cast<char>(comment.size());
  WriteText(run.zip(), bytes + comment);
  run.Run();
  ASSERT_EQ(run.calls.back().status, ZipExtractStatus::Done) << run.calls.back().error;
  EXPECT_EQ(FileTree(run.target()), (std::map<std::string, std::string>{{"a b/c d.txt", "spaced"}, {"plain.txt", "p"}}));
}

TEST(ZipExtractor, CopiesTheSourceFolderFirstAndCountsItInTheTotal) {
  ExtractorRun run;
  fs::path source = run.dir.path / "source";
  WriteText(source / "a.txt", "a");
  WriteText(source / "sub/b.txt", "b");
  WriteText(source / "sub/deeper/c.txt", "c");
  WriteText(run.target() / "a.txt", "old, replaced");
  std::vector<ZipEntry> entries = NumberedEntries(6);
  entries.insert(entries.begin(), {"folder/", ""});
  WriteZip(run.zip(), entries);
  run.clockStep = 201;  // every item is more than 200 ms after the last report
  run.Run(source.string());
  EXPECT_EQ(run.Percentages(), (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(run.calls.back(), (Call{ZipExtractStatus::Done, 0, ""}));
  EXPECT_EQ(run.Count(ZipExtractStatus::Done), 1u);
  EXPECT_EQ(ReadText(run.target() / "a.txt"), "a");
  EXPECT_EQ(ReadText(run.target() / "sub/deeper/c.txt"), "c");
  EXPECT_TRUE(fs::is_directory(run.target() / "folder"));
  EXPECT_EQ(FileTree(run.target()).size(), 9u);
}

TEST(ZipExtractor, AnIntervalOf0ReportsAfterEveryItemThatTookAMillisecond) {
  ExtractorRun run;
  WriteZip(run.zip(), NumberedEntries(4));
  run.extractor->SetReportInterval(0);
  run.clockStep = 1;
  run.Run();
  EXPECT_EQ(run.Percentages(), (std::vector<int32_t>{25, 50, 75, 100}));
  run.calls.clear();
  run.clockStep = 0;  // no time passes: no report at all
  run.Run();
  EXPECT_TRUE(run.Percentages().empty());
}

TEST(ZipExtractor, ReplacesTheSourceFolderOnlyWhereItLeadsThePath) {
  ExtractorRun run;
  fs::path source = run.dir.path / "src";
  // The source folder's own text again deeper down: replacing every occurrence would move it.
  fs::path nested = source / ("x" + source.string()) / "f.txt";
  WriteText(nested, "deep");
  WriteZip(run.zip(), {{"zipped.txt", "z"}});
  run.Run(source.string());
  EXPECT_EQ(run.calls.back().status, ZipExtractStatus::Done) << run.calls.back().error;
  EXPECT_EQ(ReadText(run.target() / ("x" + source.string()) / "f.txt"), "deep");
  EXPECT_EQ(FileTree(run.target()).size(), 2u);
}

TEST(ZipExtractor, WithoutACallbackRunsSilently) {
  ExtractorRun run;
  run.extractor->SetCallback(nullptr);
  WriteZip(run.zip(), NumberedEntries(3));
  run.clockStep = 500;
  run.Run();
  EXPECT_TRUE(run.calls.empty());
  EXPECT_EQ(FileTree(run.target()).size(), 3u);
}

struct FailureCase {
  const char* what;
  std::vector<ZipEntry> entries;  // empty with `damaged`: no archive at all
  bool damaged;
  std::string errorPart;
  size_t filesLeft;  // what was written before the failure stays
};

class ExtractorFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ExtractorFailures, ReachTheCallbackAsOneFailedCall) {
  const auto& c = GetParam();
  ExtractorRun run;
  fs::path source = run.dir.path / "source";
  WriteText(source / "copied.txt", "copied");
  if (c.damaged) WriteText(run.zip(), "not a zip");
  else if (!c.entries.empty()) WriteZip(run.zip(), c.entries);
  run.Run(source.string());
  ASSERT_FALSE(run.calls.empty());
  EXPECT_EQ(run.Count(ZipExtractStatus::Failed), 1u);
  EXPECT_EQ(run.Count(ZipExtractStatus::Done), 0u);
  EXPECT_EQ(run.calls.back().status, ZipExtractStatus::Failed);
  EXPECT_NE(run.calls.back().error.find(c.errorPart), std::string::npos) << run.calls.back().error;
  EXPECT_EQ(FileTree(run.target()).size(), c.filesLeft);
  EXPECT_EQ(run.capture.log->CountContaining("ZipExtractor: extraction failed"), 1u);
  EXPECT_FALSE(run.extractor->running());
  EXPECT_FALSE(fs::exists(run.dir.path / "x"));
  EXPECT_FALSE(fs::exists(run.dir.path / "target2"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ExtractorFailures,
    ::testing::Values(FailureCase{"missing_archive", {}, false, "in.zip", 0},
                      FailureCase{"damaged_archive", {}, true, "in.zip", 0},
                      FailureCase{"climbing_entry", {{"ok.txt", "1"}, {"../x", "evil"}}, false, "\"../x\"", 0},
                      FailureCase{"absolute_entry", {{"/abs", "evil"}}, false, "\"/abs\"", 0},
                      FailureCase{"sibling_prefix_entry", {{"../target2/x", "evil"}}, false, "../target2/x", 0},
                      FailureCase{"backslash_entry", {{"a\\..\\x", "evil"}}, false, "a\\..\\x", 0},
                      FailureCase{"nul_in_name", {{std::string("x.txt\0", 6), "evil"}}, false, "x.txt\\x00", 0},
                      FailureCase{"file_where_a_folder_goes", {{"a", "file"}, {"a/b", "x"}}, false, "/a", 2}),
    [](const auto& info) { return std::string(info.param.what); });

struct LinkCase {
  const char* what;
  const char* link;     // a symbolic link inside the target, to a folder or file outside it
  bool toFolder;
  std::vector<ZipEntry> entries;
  const char* copied;   // a file of the copy-from folder, or none
};

class LinksInTheTarget : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinksInTheTarget, AreNeverFollowedAndFailTheExtraction) {
  const auto& c = GetParam();
  ExtractorRun run;
  fs::path outside = run.dir.path / "outside";
  WriteText(outside / "victim.txt", "untouched");
  fs::create_directories(run.target() / "sub");
  fs::create_symlink(c.toFolder ? outside : outside / "victim.txt", run.target() / c.link);
  fs::path source = run.dir.path / "source";
  if (*c.copied) WriteText(source / c.copied, "evil");
  WriteZip(run.zip(), c.entries);
  run.Run(*c.copied ? source.string() : "");
  ASSERT_FALSE(run.calls.empty());
  EXPECT_EQ(run.calls.back().status, ZipExtractStatus::Failed);
  EXPECT_EQ(run.Count(ZipExtractStatus::Done), 0u);
  EXPECT_NE(run.calls.back().error.find("symbolic link"), std::string::npos) << run.calls.back().error;
  EXPECT_EQ(FileTree(outside), (std::map<std::string, std::string>{{"victim.txt", "untouched"}}));
  EXPECT_TRUE(fs::is_symlink(run.target() / c.link));
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinksInTheTarget,
    ::testing::Values(LinkCase{"folder_link", "sub/link", true, {{"sub/link/evil.txt", "evil"}}, ""},
                      LinkCase{"folder_link_as_a_folder_entry", "link", true, {{"link/deeper/", ""}}, ""},
                      LinkCase{"file_link", "victim.txt", false, {{"victim.txt", "evil"}}, ""},
                      LinkCase{"copied_onto_a_file_link", "victim.txt", false, {{"ok.txt", "ok"}}, "victim.txt"},
                      LinkCase{"copied_through_a_folder_link", "sub/link", true, {{"ok.txt", "ok"}}, "sub/link/victim.txt"}),
    [](const auto& info) { return std::string(info.param.what); });

// Only regular files are written: a pipe standing where an entry goes fails at once, never blocks.
TEST(ZipExtractor, APipeWhereAFileGoesFailsWithoutWaiting) {
  ExtractorRun run;
  fs::create_directories(run.target());
  ASSERT_EQ(::mkfifo((run.target() / "pipe").c_str(), 0644), 0);
  WriteZip(run.zip(), {{"pipe", "data"}});
  run.Run();
  ASSERT_FALSE(run.calls.empty());
  EXPECT_EQ(run.calls.back().status, ZipExtractStatus::Failed);
  EXPECT_NE(run.calls.back().error.find("pipe"), std::string::npos) << run.calls.back().error;
}

// A target that is itself a link is the caller's choice of folder, and is followed.
TEST(ZipExtractor, ATargetThatIsALinkIsFollowed) {
  ExtractorRun run;
  fs::path real = run.dir.path / "real";
  fs::create_directories(real);
  fs::create_symlink(real, run.target());
  WriteZip(run.zip(), {{"a/b.txt", "b"}});
  run.Run();
  ASSERT_EQ(run.calls.back().status, ZipExtractStatus::Done) << run.calls.back().error;
  EXPECT_EQ(ReadText(real / "a/b.txt"), "b");
}

TEST(ZipExtractor, AnExtractWhileOneRunsIsRefusedAndTheRunningOneGoesOn) {
  ExtractorRun run;
  WriteZip(run.zip(), NumberedEntries(5));
  run.clockStep = 300;
  run.extractor->Extract(run.zip().string(), run.target().string(), "");
  run.extractor->Extract(run.zip().string(), (run.dir.path / "other").string(), "");
  for (int i = 0; i < 100 && run.extractor->running(); ++i) run.player.Step();
  EXPECT_EQ(run.calls.at(1), (Call{ZipExtractStatus::Refused, 0, "an extraction is already running"}));
  EXPECT_EQ(run.Count(ZipExtractStatus::Refused), 1u);
  EXPECT_EQ(run.Count(ZipExtractStatus::Failed), 0u);
  EXPECT_EQ(run.Count(ZipExtractStatus::Done), 1u);
  EXPECT_EQ(run.calls.back().status, ZipExtractStatus::Done);
  EXPECT_EQ(FileTree(run.target()).size(), 5u);
  EXPECT_FALSE(fs::exists(run.dir.path / "other"));
}

TEST(ZipExtractor, InstanceLivesOnTheBootstrapObjectAndSceneRootAddsAnother) {
  reelhost::test::TempDir dir;
  engine::PlayerConfig c;
  c.application.platform = engine::RuntimePlatform::OSXEditor;
  c.application.persistentDataPath = dir / "docs";
  engine::Player player(c);
  auto root = engine::GameObject::New("FirstRoot");
  EXPECT_EQ(ZipExtractor::Instance(), nullptr);  // no bootstrap yet
  auto boot = engine::GameObject::New("Boot");
  boot->AddComponent<core::AppBootstrap>();
  auto* first = ZipExtractor::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().get(), boot.get());
  EXPECT_EQ(ZipExtractor::Instance(), first);
  auto* extra = ZipExtractor::AddToSceneRoot();
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->gameObject().get(), root.get());
  EXPECT_EQ(ZipExtractor::Instance(), first);
  EXPECT_EQ(first->reportInterval(), 200);
}

// The content classes join the script host's state for the fixture's lifetime.
struct ContentClasses {
  ContentClasses() { core::HostHooks::subsystemClasses.Install([](lua_State* L) { RegisterContentClasses(L); }); }
  ~ContentClasses() { core::HostHooks::subsystemClasses.Reset(); }
};

TEST(ZipExtractorScripts, ReportProgressDoneAndFailuresToALuaFunction) {
  ContentClasses classes;
  reelhost::test::LuaHostFixture lua;
  engine::GameObject::New("SceneRoot");
  WriteZip(lua.dir.path / "pack.zip", {{"lua/a.txt", "A"}, {"lua/b.txt", "B"}});
  WriteZip(lua.dir.path / "bad.zip", {{"../escape", "x"}});
  lua.host->RunChunk("folder = '" + lua.dir.path.string() + "'");
  lua.host->RunChunk(R"lua(
    local z = ZipExtractor.AddToSceneRoot()
    z:SetReportInterval(-1)
    z:SetCallback(function(status, arg)
      note(status .. ":" .. tostring(arg))
      if status == ZipExtractStatus.Done then finished = true end
      if status == ZipExtractStatus.Failed then failed = arg end
    end)
    z:Extract(folder .. "/pack.zip", folder .. "/out")
    extractor = z
  )lua");
  for (int i = 0; i < 20 && lua.Eval("finished") != "true"; ++i) lua.player->Step();
  EXPECT_EQ(lua.Calls(), "2:50,2:100,0:nil");
  EXPECT_EQ(ReadText(lua.dir.path / "out/lua/b.txt"), "B");
  lua.ClearCalls();
  lua.host->RunChunk(R"lua(extractor:Extract(folder .. "/bad.zip", folder .. "/out2", nil))lua");
  for (int i = 0; i < 20 && lua.Eval("failed") == "nil"; ++i) lua.player->Step();
  EXPECT_NE(lua.Eval("failed").find("../escape"), std::string::npos);
  EXPECT_EQ(lua.Eval("ZipExtractStatus.Failed"), "1");
  EXPECT_FALSE(fs::exists(lua.dir.path / "escape"));
  EXPECT_EQ(lua.Eval("ZipExtractor.NowMs() > 0"), "true");
}

TEST(ZipExtractorScripts, RefuseCallbacksThatAreNoFunctionAndIntervalsThatAreNoInt32) {
  ContentClasses classes;
  reelhost::test::LuaHostFixture lua;
  lua.host->RunChunk(R"lua(
    z = ZipExtractor.AddToSceneRoot()
    z:SetCallback(function() end)
    function refused(f) local ok, err = pcall(f) return (not ok) and tostring(err) or "accepted" end
  )lua");
  struct Case {
    const char* call;
    const char* error;  // empty: accepted
  };
  for (const Case& c : std::vector<Case>{{"z:SetCallback(5)", "function expected"},
                                         {"z:SetCallback('f')", "function expected"},
                                         {"z:SetCallback({})", "function expected"},
                                         {"z:SetCallback(nil)", ""},
                                         {"z:SetCallback()", ""},
                                         {"z:SetCallback(print)", ""},
                                         {"z:SetReportInterval(0/0)", "32-bit integer expected"},
                                         {"z:SetReportInterval(1e20)", "32-bit integer expected"},
                                         {"z:SetReportInterval(-1/0)", "32-bit integer expected"},
                                         {"z:SetReportInterval(2147483648)", "32-bit integer expected"},
                                         {"z:SetReportInterval('x')", "number expected"},
                                         {"z:SetReportInterval(2147483647)", ""},
                                         {"z:SetReportInterval(-2147483648)", ""},
                                         {"z:SetReportInterval(150.9)", ""}}) {
    SCOPED_TRACE(c.call);
    std::string result = lua.Eval(std::string("refused(function() ") + c.call + " end)");
    if (*c.error) EXPECT_NE(result.find(c.error), std::string::npos) << result;
    else EXPECT_EQ(result, "accepted");
  }
  auto z = lua.host->gameObject()->GetComponent<ZipExtractor>();  // the scene's first root object
  ASSERT_TRUE(z);
  EXPECT_EQ(z->reportInterval(), 150) << "the last one accepted, truncated";
}

TEST(ZipExtractorScripts, ARefusedExtractIsToldApartFromTheRunningOnesEnd) {
  ContentClasses classes;
  reelhost::test::LuaHostFixture lua;
  engine::GameObject::New("SceneRoot");
  WriteZip(lua.dir.path / "pack.zip", NumberedEntries(3));
  lua.host->RunChunk("folder = '" + lua.dir.path.string() + "'");
  lua.host->RunChunk(R"lua(
    local z = ZipExtractor.AddToSceneRoot()
    z:SetReportInterval(-1)  -- a report and a frame after every entry
    z:SetCallback(function(status, arg)
      note(status .. ":" .. tostring(arg))
      if status == ZipExtractStatus.Done then finished = true end
    end)
    z:Extract(folder .. "/pack.zip", folder .. "/out")
    z:Extract(folder .. "/pack.zip", folder .. "/other")
  )lua");
  for (int i = 0; i < 20 && lua.Eval("finished") != "true"; ++i) lua.player->Step();
  EXPECT_EQ(lua.Calls(), "2:33,3:an extraction is already running,2:66,2:100,0:nil");
  EXPECT_EQ(lua.Eval("ZipExtractStatus.Refused"), "3");
  EXPECT_EQ(FileTree(lua.dir.path / "out").size(), 3u);
  EXPECT_FALSE(fs::exists(lua.dir.path / "other"));
}

}  // namespace
}  // namespace content
