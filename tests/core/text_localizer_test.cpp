#include <gtest/gtest.h>

#include <string>

#include "core/utility/HostHooks.h"
#include "core/utility/TextLocalizer.h"
#include "luakit/ScriptError.h"
#include "tests/support/LuaHostFixture.h"

namespace {

using core::HostHooks;
using core::TextLocalizer;
using reelhost::test::LuaHostFixture;

constexpr const char* kTexts = R"lua(
LocalizedTexts = {
  greet = { ar = "سلام", en = "Hello", fr = "Bonjour" },
  onlyEnglish = { en = "Only" },
  plain = "not a table",
  numbered = { ar = 5, en = "five" },
}
)lua";

constexpr std::string_view kSuffix = ": no text in the current language";

struct LocalizerTest : ::testing::Test {
  void SetUp() override {
    HostHooks::textShaper.Install([](std::string_view t) { return "<" + std::string(t) + ">"; });
  }
  void TearDown() override { HostHooks::textShaper.Reset(); }
  static engine::Ref<TextLocalizer> Start() {
    return engine::GameObject::New("Localizer")->AddComponent<TextLocalizer>();
  }
};

TEST_F(LocalizerTest, DefaultLanguageTextsAreShapedOthersAreNot) {
  LuaHostFixture f(kTexts);
  auto loc = Start();
  ASSERT_EQ(TextLocalizer::Instance(), loc.get());
  EXPECT_EQ(loc->Language(), "ar");
  EXPECT_EQ(loc->GetText("greet"), "<سلام>");
  loc->SetLanguage("en");
  EXPECT_EQ(loc->GetText("greet"), "Hello");
  loc->SetLanguage("fr");
  EXPECT_EQ(loc->GetText("greet"), "Bonjour");
  // No hook: the text as it is.
  HostHooks::textShaper.Reset();
  loc->SetLanguage("ar");
  EXPECT_EQ(loc->GetText("greet"), "سلام");
}

struct LookupCase {
  const char* language;
  const char* key;
  const char* text;  // empty: missing, logged
};
TEST_F(LocalizerTest, MissingTextsAreEmptyAndLoggedEachTime) {
  const LookupCase cases[] = {
      {"en", "greet", "Hello"},
      {"ar", "onlyEnglish", ""},  // no fallback to another language
      {"en", "onlyEnglish", "Only"},
      {"fr", "onlyEnglish", ""},
      {"en", "plain", ""},        // a string entry is treated as missing
      {"ar", "numbered", ""},     // a text that is not a string
      {"en", "numbered", "five"},
      {"en", "nothing", ""},
      {"en", "", ""},
  };
  LuaHostFixture f(kTexts);
  auto loc = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "/" + c.key);
    loc->SetLanguage(c.language);
    f.capture.log->Clear();
    EXPECT_EQ(loc->GetText(c.key), c.text);
    bool missing = std::string(c.text).empty();
    EXPECT_EQ(f.Errors(std::string(c.key) + std::string(kSuffix)), missing ? 1u : 0u);
    if (missing) {
      loc->GetText(c.key);
      EXPECT_EQ(f.Errors(std::string(c.key) + std::string(kSuffix)), 2u);
    }
  }
}

TEST_F(LocalizerTest, LanguageChangeRaisesTheEventOnlyForANewCode) {
  LuaHostFixture f(kTexts);
  auto loc = Start();
  int raised = 0;
  int id = loc->AddLanguageChanged([&] { ++raised; });
  loc->SetLanguage("ar");  // the current code
  EXPECT_EQ(raised, 0);
  loc->SetLanguage("en");
  loc->SetLanguage("en");
  EXPECT_EQ(raised, 1);
  loc->SetLanguage("EN");  // ordinal: another code
  EXPECT_EQ(raised, 2);
  loc->RemoveLanguageChanged(id);
  loc->SetLanguage("ar");
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(loc->LanguageChangedCount(), 0u);
}

TEST_F(LocalizerTest, ContentsOfTheTableAreSeenButNotANewTable) {
  LuaHostFixture f(kTexts);
  auto loc = Start();
  loc->SetLanguage("en");
  f.host->RunChunk("LocalizedTexts.added = { en = 'Added' }");
  EXPECT_EQ(loc->GetText("added"), "Added");
  f.host->RunChunk("LocalizedTexts = { greet = { en = 'Other' } }");
  EXPECT_EQ(loc->GetText("greet"), "Hello");
}

TEST_F(LocalizerTest, WithoutATextTableStartLogsOnceAndLookupsFail) {
  LuaHostFixture f;
  auto loc = Start();
  EXPECT_EQ(f.Errors("TextLocalizer: the global text table LocalizedTexts is missing"), 1u);
  ASSERT_EQ(TextLocalizer::Instance(), loc.get());
  EXPECT_THROW(loc->GetText("greet"), core::TextLocalizerError);
  EXPECT_THROW(f.host->RunChunk("return TextLocalizer.Instance:GetText('greet')"), luakit::ScriptError);
  EXPECT_EQ(f.Errors("TextLocalizer: the global text table LocalizedTexts is missing"), 1u);
}

TEST_F(LocalizerTest, StartWithoutAScriptHostFails) {
  reelhost::test::CaptureScope capture;
  engine::Player player(engine::PlayerConfig{});
  auto loc = Start();
  EXPECT_EQ(TextLocalizer::Instance(), nullptr);
  ASSERT_EQ(capture.log->Exceptions().size(), 1u);
  EXPECT_NE(capture.log->Exceptions()[0].find("no Lua state"), std::string::npos);
}

TEST_F(LocalizerTest, ScriptsReadTextsAndFollowTheLanguage) {
  LuaHostFixture f(kTexts);
  auto loc = Start();
  f.host->RunChunk(R"lua(
    loc = TextLocalizer.Instance
    changes = 0
    onChange = function() changes = changes + 1; note(loc.Language) end
    loc:AddLanguageChanged(onChange)
    loc:AddLanguageChanged(function() note("other") end)
  )lua");
  EXPECT_EQ(f.Eval("loc:GetText('greet')"), "<سلام>");
  f.host->RunChunk("loc.Language = 'en'");
  EXPECT_EQ(loc->Language(), "en");
  EXPECT_EQ(f.Eval("loc:GetText('greet')"), "Hello");
  f.host->RunChunk("loc:SetLanguage('en')");  // no change, no event
  EXPECT_EQ(f.Calls(), "en,other");
  // Removed by identity: the same function, though passed again.
  EXPECT_EQ(f.Eval("loc:RemoveLanguageChanged(onChange)"), "true");
  EXPECT_EQ(f.Eval("loc:RemoveLanguageChanged(onChange)"), "false");
  f.host->RunChunk("loc:SetLanguage('fr')");
  EXPECT_EQ(f.Calls(), "en,other,other");
  EXPECT_EQ(f.Eval("changes"), "1");
  // A failing subscriber is a Lua error in the script that changed the language.
  f.host->RunChunk("loc:AddLanguageChanged(function() error('boom') end)");
  EXPECT_THROW(f.host->RunChunk("loc:SetLanguage('ar')"), luakit::ScriptError);
}

TEST_F(LocalizerTest, DestroyedLocalizerIsNoLongerTheInstance) {
  LuaHostFixture f(kTexts);
  auto loc = Start();
  engine::Object::DestroyImmediate(loc->gameObject().get());
  EXPECT_EQ(TextLocalizer::Instance(), nullptr);
  EXPECT_EQ(f.Eval("TextLocalizer.Instance"), "nil");
}

}  // namespace
