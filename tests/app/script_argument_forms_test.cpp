// The argument forms scripts rely on for the host's static helpers: nil as empty text, numbers
// as text, further arguments ignored, and the messages of a wrong argument.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/HostApp.h"
#include "core/log/ErrorReporter.h"
#include "core/script/ScriptHost.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/HostSettings.h"
#include "engine/Player.h"
#include "luakit/ScriptError.h"

namespace {

struct Form {
  const char* chunk;
  const char* result;  // the chunk's result as text (tostring), or the end of its error message
  bool error = false;
};

class ScriptArgumentForms : public ::testing::TestWithParam<Form> {
 protected:
  std::unique_ptr<engine::Player> player;
  engine::Ref<core::ScriptHost> host;
  // The build flags scripts may set, put back after each case.
  bool resourcesMode = core::BuildFlags::ResourcesMode;
  std::string extraText1 = core::BuildFlags::ExtraText1, extraText2 = core::BuildFlags::ExtraText2;
  int32_t extraNumber = core::BuildFlags::ExtraNumber;
  void SetUp() override {
    app::RegisterHostTypes();
    core::HostSettings::Instance().Set("signingSalt", "test-salt");
    player = std::make_unique<engine::Player>(engine::PlayerConfig{});
    host = engine::GameObject::New("managers")->AddComponent<core::ScriptHost>();
    host->Init();
  }
  void TearDown() override {
    core::BuildFlags::ResourcesMode = resourcesMode;
    core::BuildFlags::ExtraText1 = extraText1;
    core::BuildFlags::ExtraText2 = extraText2;
    core::BuildFlags::ExtraNumber = extraNumber;
    player.reset();
    core::ErrorReporter::WaitUntilIdle(std::chrono::seconds(10));
  }
};

TEST_P(ScriptArgumentForms, ReadAsBefore) {
  const Form& f = GetParam();
  if (f.error) {
    try {
      host->RunChunk(f.chunk);
      ADD_FAILURE() << f.chunk << " raised no error";
    } catch (const luakit::ScriptError& e) {
      EXPECT_THAT(e.message(), ::testing::EndsWith(f.result)) << f.chunk;
    }
    return;
  }
  auto r = host->RunChunk(std::string("return tostring(") + f.chunk + ")");
  ASSERT_FALSE(r.empty()) << f.chunk;
  EXPECT_EQ(r.front().ToStringView(), f.result) << f.chunk;
}

INSTANTIATE_TEST_SUITE_P(
    RequestSigner, ScriptArgumentForms,
    ::testing::Values(Form{"RequestSigner.Sha1Hex(nil) == RequestSigner.Sha1Hex('')", "true"},
                      Form{"RequestSigner.Sha1Hex() == RequestSigner.Sha1Hex('')", "true"},
                      Form{"RequestSigner.Sha1Hex(12) == RequestSigner.Sha1Hex('12')", "true"},
                      Form{"RequestSigner.Sha1Hex('a', {}, 3) == RequestSigner.Sha1Hex('a')", "true"},
                      Form{"RequestSigner.AppendTag(nil) == RequestSigner.AppendTag('')", "true"},
                      Form{"select('#', RequestSigner.AppendTag('x'))", "1"},
                      Form{"RequestSigner.Sha1Hex({})", "bad argument #1 (string expected, got table)", true},
                      Form{"RequestSigner:AppendTag('x')", "bad argument #1 (string expected, got table)", true},
                      Form{"RequestSigner.AppendTag(false)", "bad argument #1 (string expected, got boolean)",
                           true}));

INSTANTIATE_TEST_SUITE_P(
    GameUtility, ScriptArgumentForms,
    ::testing::Values(Form{"type(GameUtility.DataRoot) .. type(GameUtility.PackageRoot)", "stringstring"},
                      Form{"GameUtility.FileExists('/nonexistent/reelhost')", "false"},
                      Form{"GameUtility.FileExists(nil)", "false"},
                      Form{"GameUtility.FileExists()", "false"},
                      Form{"GameUtility.DirectoryExists('/tmp', 1, 2)", "true"},
                      Form{"GameUtility.EnsureDirectory(false)", "bad argument #1 (string expected, got boolean)", true},
                      Form{"GameUtility:FileExists('/tmp')", "bad argument #1 (string expected, got table)", true},
                      Form{"GameUtility.SetPackageRoot({})", "bad argument #1 (string expected, got table)", true},
                      Form{"select('#', GameUtility.ListSubdirectories('/nonexistent/reelhost'))", "0"},
                      Form{"select('#', GameUtility.ListSubdirectories(nil))", "0"},
                      Form{"type(GameUtility.ListSubdirectories('/'))", "table"},
                      Form{"GameUtility.StringMd5(12) == GameUtility.StringMd5('12')", "true"},
                      Form{"GameUtility.StringMd5('a', {}) == GameUtility.StringMd5('a')", "true"},
                      Form{"GameUtility.StringMd5()", "bad argument #1 (string expected, got no value)", true},
                      Form{"GameUtility.ReadText(nil)", "bad argument #1 (string expected, got nil)", true},
                      Form{"GameUtility.GunzipText(nil)", ""},
                      Form{"GameUtility.GunzipText({})", "bad argument #1 (string expected, got table)", true},
                      Form{"GameUtility.StreamingRoot(1) == GameUtility.StreamingRoot()", "true"},
                      Form{"GameUtility.CheckEditorContent('x')", "0"},
                      Form{"GameUtility.DataRoot = 'x'", "GameUtility.DataRoot is read-only", true},
                      Form{"GameUtility.PlatformFolder({}) == GameUtility.PlatformFolder()", "true"},
                      Form{"GameUtility.TextAfterUnderscore('ab_cd', {})", "cd"},
                      Form{"GameUtility.TextAfterUnderscore(12)", "12"},
                      Form{"GameUtility.TextAfterUnderscore()", "bad argument #1 (string expected, got no value)", true},
                      Form{"select('#', GameUtility.Ignore(1, 2))", "0"},
                      Form{"GameUtility.AlwaysTrue(false)", "true"},
                      Form{"type(GameUtility.UnixTimeMillis(5)) .. type(GameUtility.NowString({}))", "numberstring"},
                      Form{"GameUtility.ToInt('7')", "7"},
                      Form{"GameUtility.RandomInt(1.5, 2)", "bad argument #1 (32-bit integer expected)", true},
                      Form{"#GameUtility.GetWorldCorners(nil, {1, 2})", "2"}));

// A chunk that sets a flag and reads it back.
#define SET_AND_READ(flag, value) "(function() BuildFlags." flag " = " value " return BuildFlags." flag " end)()"
INSTANTIATE_TEST_SUITE_P(
    BuildFlags, ScriptArgumentForms,
    ::testing::Values(Form{SET_AND_READ("ResourcesMode", "1"), "true"},
                      Form{SET_AND_READ("ResourcesMode", "nil"), "false"},
                      Form{SET_AND_READ("ResourcesMode", "'x'"), "true"},
                      Form{SET_AND_READ("ExtraText1", "12"), "12"},
                      Form{SET_AND_READ("ExtraText2", "'a'"), "a"},
                      Form{SET_AND_READ("ExtraText1", "{}"), "bad argument #1 (string expected, got table)", true},
                      Form{SET_AND_READ("ExtraText2", "nil"), "bad argument #1 (string expected, got nil)", true},
                      Form{SET_AND_READ("ExtraNumber", "7.9"), "7"},
                      Form{SET_AND_READ("ExtraNumber", "'12'"), "12"},
                      Form{SET_AND_READ("ExtraNumber", "-2^31"), "-2147483648"},
                      Form{SET_AND_READ("ExtraNumber", "2^31"), "bad argument #1 to '__newindex' (32-bit integer expected)", true},
                      Form{SET_AND_READ("ExtraNumber", "0/0"), "bad argument #1 to '__newindex' (32-bit integer expected)", true},
                      Form{SET_AND_READ("ExtraNumber", "{}"), "bad argument #1 to '__newindex' (number expected, got table)", true},
                      Form{SET_AND_READ("ExtraNumber", "'x'"), "bad argument #1 to '__newindex' (number expected, got string)", true},
                      Form{"type(BuildFlags.ClientTag) .. type(BuildFlags.DataFolderPath) .. type(BuildFlags.IsEditor)", "stringstringboolean"},
                      Form{"BuildFlags.ClientTag = 'x'", "BuildFlags.ClientTag is read-only", true},
                      Form{"BuildFlags.IsEditor = true", "BuildFlags.IsEditor is read-only", true}));
#undef SET_AND_READ

INSTANTIATE_TEST_SUITE_P(
    ConnectionHub, ScriptArgumentForms,
    ::testing::Values(Form{"ConnectionHub.ResolveHost('127.0.0.1', {})", "127.0.0.1"},
                      Form{"ConnectionHub.ResolveHost(nil)", "bad argument #1 (string expected, got nil)", true},
                      Form{"ConnectionHub.Instance", "nil"},
                      Form{"ConnectionHub.Instance = 1", "ConnectionHub.Instance is read-only", true}));

INSTANTIATE_TEST_SUITE_P(
    ScriptHost, ScriptArgumentForms,
    ::testing::Values(Form{"ScriptHost.Instance == ScriptHost.Instance and ScriptHost.Instance ~= nil", "true"},
                      Form{"ScriptHost.Instance.gameObject.name", "managers"},
                      Form{"ScriptHost.Instance = 1", "ScriptHost.Instance is read-only", true},
                      Form{"AppBootstrap.Instance", "nil"},
                      Form{"AppBootstrap.Instance = 1", "AppBootstrap.Instance is read-only", true}));

}  // namespace
