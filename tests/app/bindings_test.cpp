#include <gtest/gtest.h>

#include "app/HostApp.h"
#include "core/log/ErrorReporter.h"
#include "core/script/CoroutineHost.h"
#include "core/script/ScriptHost.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/HostSettings.h"
#include "engine/NativeMessages.h"
#include "engine/Player.h"

namespace {
struct Scripts : ::testing::Test {
  std::unique_ptr<engine::Player> player;
  engine::Ref<core::ScriptHost> host;
  void SetUp() override {
    app::InstallSubsystems();
    engine::PlayerConfig c;
    c.application.platform = engine::RuntimePlatform::IPhonePlayer;
    c.application.temporaryCachePath = "/tmp";
    player = std::make_unique<engine::Player>(c);
    engine::Application::SetTargetFrameRate(10);
    auto go = engine::GameObject::New("managers");
    host = go->AddComponent<core::ScriptHost>();
    go->AddComponent<core::CoroutineHost>();
    host->Init();
  }
  void TearDown() override {
    player.reset();
    core::ErrorReporter::WaitUntilIdle(std::chrono::seconds(10));  // long script errors start reports
  }
  luakit::ScriptValues Run(const std::string& chunk) { return host->RunChunk(chunk); }
};
}  // namespace

TEST_F(Scripts, TickEntriesFromScriptsAreTicked) {
  Run(R"(
    counter = { n = 0 }
    function counter:Tick() self.n = self.n + 1 end
    entry = TickEntry.New()
    entry.Target = counter
    CoroutineHost.Instance:Add(entry)
    CoroutineHost.Instance:Add(entry)
  )");
  for (int i = 0; i < 11; ++i) player->Step();  // ticks at once, then after 1.0 s
  auto r = Run("return counter.n, entry.Count, CoroutineHost.Instance.Interval");
  EXPECT_EQ(std::get<double>(r.at(0)), 2);
  EXPECT_EQ(std::get<double>(r.at(1)), 2);
  EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(r.at(2))), 1.0f);
  Run("CoroutineHost.Instance:Stop(entry)");
  for (int i = 0; i < 11; ++i) player->Step();
  EXPECT_EQ(std::get<double>(Run("return entry.Count").at(0)), 2);
  EXPECT_THROW(Run("CoroutineHost.Instance:StartTicking(0)"), luakit::ScriptError);
}

TEST_F(Scripts, HostClassesAreVisibleUnderTheirNames) {
  core::HostSettings::Instance().Set("signingSalt", "test-salt");
  auto r = Run(R"(
    BuildFlags.ExtraText1 = 'free'
    return RequestSigner.Sha1Hex(nil) == RequestSigner.Sha1Hex(''),
           #RequestSigner.Sha1Hex('spin'), RequestSigner.AppendTag('x'),
           GameUtility.StringMd5(''), BuildFlags.IsEditor, ScriptHost.Instance ~= nil,
           type(ConnectionHub), type(ErrorReporter.Report)
  )");
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
  EXPECT_EQ(std::get<double>(r.at(1)), 40);
  EXPECT_EQ(std::get<std::string>(r.at(2)), "x@REELHOST-IOS");
  EXPECT_EQ(std::get<std::string>(r.at(3)), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(std::get<bool>(r.at(4)), false);
  EXPECT_EQ(std::get<bool>(r.at(5)), true);
  EXPECT_EQ(std::get<std::string>(r.at(6)), "table");
  EXPECT_EQ(std::get<std::string>(r.at(7)), "function");
  EXPECT_EQ(core::BuildFlags::ExtraText1, "free");
  EXPECT_THROW(Run("ErrorReporter.SetCode(2^40)"), luakit::ScriptError);
  EXPECT_THROW(Run("BuildFlags.ClientTag = 'x'"), luakit::ScriptError);
  core::BuildFlags::ExtraText1.clear();
  core::HostSettings::Instance().Remove("signingSalt");
  core::ErrorReporter::WaitUntilIdle(std::chrono::seconds(10));  // the long errors above were reported
}

TEST_F(Scripts, LocalizerShapesArabicThroughTheHostsShaper) {
  Run(R"(LocalizedTexts = { hello = { ar = "لا ب", en = "Hi" } })");
  auto loc = engine::GameObject::New("loc")->AddComponent(std::string_view("TextLocalizer"));
  ASSERT_TRUE(loc);
  auto r = Run(R"(
    local loc = TextLocalizer.Instance
    local ar = loc:GetText("hello")
    loc.Language = "en"
    return ar, loc:GetText("hello"), ArabicTextShaper.Shape("لا")
  )");
  EXPECT_EQ(std::get<std::string>(r.at(0)), "\u0628 \uFEFB");
  EXPECT_EQ(std::get<std::string>(r.at(1)), "Hi");
  EXPECT_EQ(std::get<std::string>(r.at(2)), "\uFEFB");
}

TEST_F(Scripts, PlatformClassesAreVisibleUnderTheirNames) {
  auto r = Run(R"(
    local go = GameObject.New("Shop")
    local bridge = go:AddComponent("IAPBridge")
    local shares = {}
    ShareResultReceiver.SetCallback(function(json) shares[#shares + 1] = json end)
    _G.shares = shares
    return IAPBridge.Instance == bridge, type(IAPBridge.Instance.Buy), type(AttributionTracker),
           type(rawget(_G, "AppleSignInBridge")), tostring(bridge)
  )");
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
  EXPECT_EQ(std::get<std::string>(r.at(1)), "function");
  EXPECT_EQ(std::get<std::string>(r.at(2)), "table");
  EXPECT_EQ(std::get<std::string>(r.at(3)), "nil") << "no sign-in requests for scripts";
  EXPECT_EQ(std::get<std::string>(r.at(4)), "Shop (IAPBridge)");
  engine::EngineSendMessage("FirebasePlugin", "OnInvite", R"({"result":"0"})");
  player->Step();
  EXPECT_EQ(std::get<std::string>(Run("return shares[1]").at(0)), R"({"result":"0"})");
}
