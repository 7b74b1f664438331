// Scripts reach the bundle manager only through GameUtility's shortcuts, which the executable
// wires to the content's manager: the manager is no class of the scripts' own.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/HostApp.h"
#include "core/script/ScriptHost.h"
#include "tests/support/BundleFixture.h"

namespace {

class BundleShortcuts : public reelhost::test::BundleFixture {
 public:
  void SetUp() override {
    WriteGraph();
    app::InstallSubsystems();
    AddManager();
    host = boot->AddComponent<core::ScriptHost>();
    host->Init();
  }
  luakit::ScriptValue Eval(const std::string& expression) { return host->RunChunk("return " + expression).at(0); }
  // Frames until the Lua condition holds; bounded by wall time, far above what a load needs.
  bool StepUntil(const std::string& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::get<bool>(Eval(condition))) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      player.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  engine::Ref<core::ScriptHost> host;
};

}  // namespace

TEST_F(BundleShortcuts, ScriptsReachTheManagerThroughGameUtilityOnly) {
  EXPECT_EQ(std::get<bool>(Eval("BundleManager == nil")), true) << "not a class for scripts";
  host->RunChunk(R"(
    arguments = nil
    GameUtility.SetKeepList({ 'd.bundle' })
    GameUtility.LoadBundle('a.bundle', function(...) arguments = select('#', ...) end)
  )");
  ASSERT_TRUE(StepUntil("arguments ~= nil"));
  EXPECT_EQ(std::get<double>(Eval("arguments")), 0) << "the callback gets no arguments";
  EXPECT_TRUE(manager->IsLoaded("a.bundle"));
  EXPECT_TRUE(manager->IsLoaded("d.bundle"));
  host->RunChunk("GameUtility.ReleaseBundle('a.bundle'); GameUtility.BundleHook(); GameUtility.ResetBundlesNow()");
  EXPECT_FALSE(manager->IsLoaded("a.bundle"));
  EXPECT_FALSE(manager->IsLoaded("d.bundle")) << "a reset closes every bundle, kept ones too";
}

TEST_F(BundleShortcuts, FindTypeKnowsTheManagerByItsFullName) {
  EXPECT_EQ(std::get<std::string>(Eval("ManagerAccess.FindType('content.BundleManager').Name")), "BundleManager");
  EXPECT_EQ(std::get<std::string>(Eval("ManagerAccess.FindType('ui.GameAudio').Name")), "GameAudio");
  EXPECT_EQ(std::get<bool>(Eval("ManagerAccess.FindType('core.BundleManager') == nil")), true);
}
