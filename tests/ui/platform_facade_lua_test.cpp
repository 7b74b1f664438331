// PlatformFacade as scripts see it: the static services, the constructor and tostring, and
// OpenUrl reaching the engine's open-URL with the prefix.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/Player.h"
#include "luakit/ScriptState.h"
#include "tests/support/CaptureLog.h"
#include "ui/UiLuaClasses.h"
#include "ui/screens/PlatformFacade.h"
#include "ui/settings/UiSettings.h"

namespace {

struct FacadeScript : ::testing::Test {
  engine::Player player;
  luakit::ScriptState state{
      luakit::ScriptStateOptions{.reader = nullptr, .openNativeModules = nullptr, .registerClasses = ui::RegisterUiClasses}};
  std::string Text(std::string_view chunk) { return std::string(state.RunChunk(chunk).at(0).ToStringView()); }
};

TEST_F(FacadeScript, TheServicesAnswerAsOnThePhone) {
  auto log = std::make_shared<reelhost::test::CaptureLog>();
  engine::Debug::SetLogHandler(log);
  EXPECT_EQ(Text(R"(
    assert(PlatformFacade.AlwaysFalse("anything") == false)
    assert(PlatformFacade.AlwaysFalse(nil) == false)
    assert(PlatformFacade.EmptyText("x") == "")
    assert(PlatformFacade.IgnoreText("a") == nil)
    PlatformFacade.IgnoreTwoTexts("a", "b")
    PlatformFacade.IgnoreThreeTexts("a", "b", nil)
    PlatformFacade.LogOnly("a", "b")
    local f = PlatformFacade.New()
    assert(tostring(f) == "PlatformFacade")
    PlatformFacade.OpenUrl("example.org/help")
    return PlatformFacade.FixedText("key")
  )"),
            ui::settings::kFacadeFixedText);
  engine::Debug::SetLogHandler(nullptr);
  EXPECT_EQ(log->CountContaining(ui::settings::kFacadeLogOnlyLine), 1u);
  ASSERT_EQ(player.application().openedUrls.size(), 1u);
  EXPECT_EQ(player.application().openedUrls[0], "https://example.org/help");
}

TEST(PlatformFacade, OpenUrlPutsThePrefixFirst) {
  engine::Player player;
  ui::PlatformFacade::OpenUrl("");
  ui::PlatformFacade::OpenUrl("a b");
  EXPECT_EQ(player.application().openedUrls, (std::vector<std::string>{"https://", "https://a b"}));
}

}  // namespace
