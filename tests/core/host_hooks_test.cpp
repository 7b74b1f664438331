// The core's hooks: each installs and resets, an empty one warns once (naming itself) and gives
// "none", and scripts on a host with every hook empty go on without a crash.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/utility/HostHooks.h"
#include "core/utility/TextLocalizer.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeHostHooks.h"
#include "tests/support/LuaHostFixture.h"

namespace {

using core::HostHooks;
using reelhost::test::CaptureScope;
using reelhost::test::FakeDeviceServices;
using reelhost::test::FakeManagers;

// Keeps the log order, so comparing the result with a list checks the number and order of the
// warnings as well as their texts.
std::vector<std::string> Warnings(const CaptureScope& capture) {
  std::vector<std::string> out;
  for (const auto& line : capture.log->Lines())
    if (line.type == engine::LogType::Warning) out.push_back(line.text);
  return out;
}

// Install, the value through Call, then Reset and the empty result (R{}) with the hook's warning.
template <class Signature, class R, class... CallArgs>
void ExpectInstallsAndResets(core::Hook<Signature>& hook, typename core::Hook<Signature>::Function function,
                             R expected, CallArgs... args) {
  // One body serves many hooks, so a failure has to say which of them it was.
  SCOPED_TRACE(std::string(hook.Name()));
  CaptureScope capture;
  hook.Install(std::move(function));
  EXPECT_TRUE(hook.Installed());
  EXPECT_EQ(hook.Call(args...), expected);
  hook.Reset();
  EXPECT_FALSE(hook.Installed());
  // An emptied hook returns R(), a null pointer or an empty string, and logs its warning here. For
  // the shaper this means that passing a text through unchanged is done by ShapeText and not by
  // the hook.
  EXPECT_EQ(hook.Call(args...), R());
  hook.Install(nullptr);  // an empty function empties the hook too
  EXPECT_FALSE(hook.Installed());
  // One line in all: the call while installed and the later Install(nullptr) add none.
  EXPECT_EQ(Warnings(capture), (std::vector<std::string>{hook.EmptyLine()}));
}

// A bare engine object for the hooks that hand out engine::Object pointers; just its address is
// compared.
struct Manager : engine::Object {
  Manager() : engine::Object("manager") {}
};

TEST(HostHooks, EveryHookInstallsAndResets) {
  FakeManagers fake;
  Manager manager;
  engine::Object* object = &manager;
  // The cast picks the base part of fake, whose address can differ from &fake as there are several
  // bases, and it also fixes R to the pointer type that Call returns. The lambdas refer to locals
  // while the hooks are static, so the helper must leave each hook empty before these locals go.
  ExpectInstallsAndResets(HostHooks::bundleManager, [&] { return &fake; }, static_cast<core::BundleShortcuts*>(&fake));
  ExpectInstallsAndResets(HostHooks::prefabLoader, [&] { return &fake; }, static_cast<core::PrefabCleanup*>(&fake));
  ExpectInstallsAndResets(HostHooks::loadingPanel, [&] { return &fake; },
                          static_cast<core::LoadingPanelControl*>(&fake));
  ExpectInstallsAndResets(HostHooks::contentLoader, [&] { return &fake; },
                          static_cast<core::ContentAssetLoader*>(&fake));
  // The three hooks are of one type, which the braced list needs in order to deduce its element
  // type.
  for (auto* hook : {&HostHooks::httpMessageClient, &HostHooks::connectionHub, &HostHooks::gameAudio})
    ExpectInstallsAndResets(*hook, [&] { return object; }, object);
  ExpectInstallsAndResets(
      HostHooks::textShaper, [](std::string_view t) { return "<" + std::string(t) + ">"; }, std::string("<a>"),
      std::string_view("a"));

  {
    // This hook returns nothing, so it cannot go through the helper, which compares results.
    CaptureScope capture;
    lua_State* seen = nullptr;
    HostHooks::subsystemClasses.Install([&](lua_State* L) { seen = L; });
    // The address of seen serves as a recognisable non-null state; the hook passes it on and
    // nothing here reads through it.
    HostHooks::subsystemClasses.Call(reinterpret_cast<lua_State*>(&seen));
    EXPECT_EQ(seen, reinterpret_cast<lua_State*>(&seen));
    HostHooks::subsystemClasses.Reset();
    seen = nullptr;
    // With the hook emptied the call must return quietly apart from its one warning.
    HostHooks::subsystemClasses.Call(nullptr);
    EXPECT_FALSE(HostHooks::subsystemClasses.Installed());
    EXPECT_EQ(Warnings(capture), (std::vector<std::string>{HostHooks::subsystemClasses.EmptyLine()}));
  }

  CaptureScope capture;
  // This hook holds a shared object instead of a function, and Get must give back the same one.
  auto device = std::make_shared<FakeDeviceServices>();
  HostHooks::deviceServices.Install(device);
  EXPECT_TRUE(HostHooks::deviceServices.Installed());
  EXPECT_EQ(HostHooks::deviceServices.Get(), device);
  HostHooks::deviceServices.Reset();
  EXPECT_EQ(HostHooks::deviceServices.Peek(), nullptr);  // Peek: no warning
  EXPECT_TRUE(Warnings(capture).empty());
  // The warnings are checked after Peek and again after Get, so the one line can be put down to
  // Get.
  EXPECT_EQ(HostHooks::deviceServices.Get(), nullptr);
  EXPECT_EQ(Warnings(capture), (std::vector<std::string>{HostHooks::deviceServices.EmptyLine()}));
}

TEST(HostHooks, ResetAllEmptiesEveryHook) {
  FakeManagers fake;
  reelhost::test::HookScope::FillWith(fake);
  HostHooks::textShaper.Install([](std::string_view t) { return std::string(t); });
  HostHooks::subsystemClasses.Install([](lua_State*) {});
  HostHooks::deviceServices.Install(std::make_shared<FakeDeviceServices>());
  HostHooks::ResetAll();
  // The hooks are listed by hand: a new one has to be added here and in the list of the next test,
  // or neither test covers it.
  const bool anyInstalled = HostHooks::bundleManager.Installed() || HostHooks::prefabLoader.Installed() ||
                            HostHooks::loadingPanel.Installed() || HostHooks::contentLoader.Installed() ||
                            HostHooks::httpMessageClient.Installed() || HostHooks::connectionHub.Installed() ||
                            HostHooks::gameAudio.Installed() || HostHooks::textShaper.Installed() ||
                            HostHooks::subsystemClasses.Installed() || HostHooks::deviceServices.Installed();
  EXPECT_FALSE(anyInstalled);
}

// Every hook names itself in its line, each with a name of its own.
TEST(HostHooks, EachEmptyLineNamesItsHook) {
  // Pointers to the common base let hooks of different signatures stand in one list, as Name and
  // EmptyLine need no signature.
  const std::vector<const core::HookBase*> hooks = {
      &HostHooks::bundleManager,  &HostHooks::prefabLoader,      &HostHooks::loadingPanel,
      &HostHooks::contentLoader,  &HostHooks::httpMessageClient, &HostHooks::connectionHub,
      &HostHooks::gameAudio,      &HostHooks::textShaper,        &HostHooks::subsystemClasses,
      &HostHooks::deviceServices};
  std::set<std::string> names;
  for (const auto* hook : hooks) {
    names.insert(std::string(hook->Name()));
    // The start of the line is the same for each hook apart from the name; what follows the
    // semicolon tells what happens without it and is left open here.
    EXPECT_EQ(hook->EmptyLine().rfind("HostHooks: the " + std::string(hook->Name()) + " hook is not installed; ", 0), 0u)
        << hook->EmptyLine();
  }
  // A set drops duplicates, so equal sizes prove that no two hooks share a name.
  EXPECT_EQ(names.size(), hooks.size());
  EXPECT_EQ(HostHooks::textShaper.EmptyLine(), "HostHooks: the text shaper hook is not installed; texts are shown as they are");
}

// The shaper once passed texts through in silence: now the first use says the hook is empty.
TEST(HostHooks, AnEmptyShaperPassesTextsAsTheyAreAndSaysSoOnce) {
  CaptureScope capture;
  // Hooks are static and may still be filled by an earlier test, so this one starts by emptying
  // the shaper.
  HostHooks::textShaper.Reset();
  EXPECT_EQ(core::TextLocalizer::ShapeText("سلام"), "سلام");
  EXPECT_EQ(core::TextLocalizer::ShapeText("abc"), "abc");
  EXPECT_EQ(Warnings(capture),
            (std::vector<std::string>{"HostHooks: the text shaper hook is not installed; texts are shown as they are"}));
  // Filled and emptied again: one more line, once.
  HostHooks::textShaper.Install([](std::string_view t) { return "<" + std::string(t) + ">"; });
  // Shows that the installed function is really used in between, so the second line comes from
  // emptying the hook again.
  EXPECT_EQ(core::TextLocalizer::ShapeText("abc"), "<abc>");
  HostHooks::textShaper.Reset();
  EXPECT_EQ(core::TextLocalizer::ShapeText("abc"), "abc");
  EXPECT_EQ(core::TextLocalizer::ShapeText("abc"), "abc");
  // Four uses of an empty shaper in two rounds give two lines: one for each round and not one for
  // each text.
  EXPECT_EQ(Warnings(capture).size(), 2u);
}

// A host whose every hook is empty: the core's classes are there, the managers are nil or do
// nothing, and each hook that was used says so once.
TEST(HostHooks, ScriptsOnAHostWithEveryHookEmptyGoOnAndEachHookSaysSoOnce) {
  // Must come before the fixture is built: making the host already uses subsystemClasses, whose
  // line is the first one expected below.
  HostHooks::ResetAll();
  reelhost::test::LuaHostFixture lua;
  const std::string script = R"lua(
    GameUtility.ShowLoading(true)
    GameUtility.SetLoadingState(false, 'Lobby')
    note(ManagerAccess.GetConnectionHub())
    note(ManagerAccess.GetGameAudio())
    note(ManagerAccess.GetHttpMessageClient())
    note(GameUtility ~= nil)
  )lua";
  lua.host->RunChunk(script);
  // The same chunk again must give the same results and add no warning, since each hook it uses
  // has had its line.
  lua.host->RunChunk(script);
  // Four notes for each run: the three managers are nil, and the last shows that the GameUtility
  // table is there all the same.
  EXPECT_EQ(lua.Calls(), "nil,nil,nil,true,nil,nil,nil,true");
  EXPECT_EQ(lua.Errors(""), 0u);
  std::vector<std::string> expected;
  // In order of first use: subsystemClasses while the host is made, then the hooks as the script
  // reaches them. ShowLoading and SetLoadingState share loadingPanel and so give one line. Hooks
  // the script does not use, such as prefabLoader, must stay silent.
  for (const core::HookBase* hook : std::initializer_list<const core::HookBase*>{
           &HostHooks::subsystemClasses, &HostHooks::loadingPanel, &HostHooks::connectionHub, &HostHooks::gameAudio,
           &HostHooks::httpMessageClient})
    expected.push_back(hook->EmptyLine());
  std::vector<std::string> warnings;
  // The prefix keeps warnings from other sources out of the comparison, which is exact in number
  // and order.
  for (const auto& line : lua.capture.log->Lines())
    if (line.type == engine::LogType::Warning && line.text.starts_with("HostHooks: ")) warnings.push_back(line.text);
  EXPECT_EQ(warnings, expected);
}

}  // namespace
