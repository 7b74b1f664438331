#include <gtest/gtest.h>

#include "core/script/LuaComponent.h"
#include "core/script/LuaObjectBinder.h"
#include "core/settings/CoreSettings.h"
#include "tests/support/LuaHostFixture.h"

using core::LuaComponent;
using core::LuaObjectBinder;
using engine::GameObject;
using engine::Ref;
using reelhost::test::LuaHostFixture;
namespace settings = core::settings;

namespace {

// Every lifecycle name, recorded; a base class supplies onTap, reached through the metatable.
constexpr const char* kWidget = R"lua(
local Base = class("Base")
function Base:onTap(arg) note("onTap:" .. tostring(arg) .. ":" .. tostring(self == lastInstance)) end
function Base:a(arg) note("a:" .. tostring(arg)) end
function Base:sum(x, y) return x + y, "done" end
function Base:boom() error("widget failed") end
local Widget = class("Widget", Base)
Widget.notAFunction = 42
for _, name in ipairs({ "Awake", "OnEnable", "Start", "LateStart", "OnDisable", "OnDestroy", "Dispose" }) do
  Widget[name] = function(self) note(name) end
end
)lua";

TEST(LuaComponent, LifecycleCallsTheTableInTheEngineOrder) {
  LuaHostFixture f(kWidget);
  auto go = f.Inactive("Panel");
  auto comp = go->AddComponent<LuaComponent>("Widget");
  EXPECT_EQ(f.Calls(), "");  // nothing before the object wakes
  go->SetActive(true);
  f.player->Step();
  EXPECT_EQ(f.Calls(), "Awake,OnEnable,Start,LateStart");
  EXPECT_EQ(f.Eval("lastInstance.gameObject.name"), "Panel");  // the object, passed before binding
  f.ClearCalls();
  go->SetActive(false);
  go->SetActive(true);
  f.player->Step();
  EXPECT_EQ(f.Calls(), "OnDisable,OnEnable");  // Start runs once
  f.ClearCalls();
  auto table = comp->GetTable();
  ASSERT_TRUE(table.IsAlive());
  engine::Object::Destroy(go.get());
  f.player->Step();
  EXPECT_EQ(f.Calls(), "OnDisable,OnDestroy,Dispose");
  EXPECT_FALSE(table.IsAlive());  // the component released its table
  EXPECT_EQ(f.Eval("created"), "1");
}

TEST(LuaComponent, EmptyClassNameLogsOneErrorAndNeverCallsLua) {
  LuaHostFixture f(kWidget);
  auto go = GameObject::New("Nameless");
  auto comp = go->AddComponent<LuaComponent>();
  f.player->Step();
  comp->SendLuaMessage("onTap;1");
  engine::Object::Destroy(go.get());
  f.player->Step();
  EXPECT_EQ(f.Errors(settings::kLuaNoClassName), 1u);
  EXPECT_EQ(f.Eval("created"), "0");
  EXPECT_EQ(f.Calls(), "");
}

TEST(LuaComponent, FailedInstanceCreationLeavesItUnboundAndSilent) {
  struct Case {
    const char* what;
    const char* script;
    size_t exceptions;  // a Lua error in CreateInstance reaches Awake's boundary
  };
  const Case cases[] = {
      {"unknown class", "", 0},
      {"not a table", "function CreateInstance() return 7 end", 0},
      {"no results", "function CreateInstance() end", 0},
      {"no CreateInstance", "CreateInstance = nil", 0},
      {"CreateInstance fails", "function CreateInstance() error('no instances today') end", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LuaHostFixture f(kWidget);
    f.host->RunChunk(c.script);
    auto go = f.Inactive("Panel");
    auto comp = go->AddComponent<LuaComponent>("Missing");
    go->SetActive(true);
    f.player->Step();
    EXPECT_FALSE(comp->GetTable().IsAlive());
    EXPECT_EQ(f.Errors(settings::kLuaCreateFailed), c.exceptions ? 0u : 1u);
    EXPECT_EQ(f.capture.log->Exceptions().size(), c.exceptions);
    EXPECT_FALSE(comp->CallLuaArgs("onTap", {"x"}).has_value());
    comp->CallLua("Awake");
    EXPECT_EQ(f.Calls(), "");
  }
}

TEST(LuaComponent, SendLuaMessageSplitsNameAndOneArgument) {
  struct Case {
    const char* text;
    const char* calls;
  };
  const Case cases[] = {
      {"onTap;7", "onTap:7:true"},
      {"onTap", ""},
      {"a;b;c", "a:b"},
      {"onTap;", "onTap::true"},
      {"missing;1", ""},
      {";x", ""},
      {"", ""},
  };
  LuaHostFixture f(kWidget);
  auto comp = GameObject::New("Panel")->AddComponent<LuaComponent>("Widget");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    f.ClearCalls();
    comp->SendLuaMessage(c.text);
    EXPECT_EQ(f.Calls(), c.calls);
  }
  // The engine's message by name reaches it too.
  f.ClearCalls();
  comp->gameObject()->SendMessage(settings::kSendLuaMessage, std::string("onTap;9"));
  EXPECT_EQ(f.Calls(), "onTap:9:true");
  EXPECT_TRUE(f.capture.log->Exceptions().empty());
}

TEST(LuaComponent, CallsFindInheritedFunctionsAndReturnResults) {
  LuaHostFixture f(kWidget);
  auto comp = GameObject::New("Panel")->AddComponent<LuaComponent>("Widget");
  EXPECT_TRUE(comp->FindFunction("onTap").IsAlive());
  EXPECT_FALSE(comp->FindFunction("notAFunction").IsAlive());
  EXPECT_FALSE(comp->FindFunction("nothing").IsAlive());
  auto results = comp->CallLuaArgs("sum", {2, 3});
  ASSERT_TRUE(results.has_value());
  ASSERT_EQ(results->size(), 2u);
  EXPECT_EQ(results->at(0).ToNumber(), 5);
  EXPECT_EQ(results->at(1).ToStringView(), "done");
  EXPECT_FALSE(comp->CallLuaArgs("nothing", {}).has_value());
  EXPECT_THROW(comp->CallLua("boom"), luakit::ScriptError);
}

TEST(LuaComponent, SecondBindIsRefusedWhileBound) {
  LuaHostFixture f(kWidget);
  auto comp = GameObject::New("Panel")->AddComponent<LuaComponent>("Widget");
  auto first = comp->GetTable();
  comp->Bind("Base");
  EXPECT_EQ(f.Errors(settings::kLuaAlreadyBound), 1u);
  EXPECT_TRUE(comp->GetTable().SameAs(first));
  EXPECT_EQ(comp->LuaClassName, "Widget");
  EXPECT_EQ(f.Eval("created"), "1");
}

TEST(LuaComponent, ScriptsReceiveTheBoundObjectAsItsTable) {
  LuaHostFixture f(kWidget + std::string("function same(x) return x == lastInstance end\n"
                                         "function kind(x) return type(x) end"));
  auto go = GameObject::New("Panel");
  auto other = GameObject::New("Plain");
  go->AddComponent<LuaComponent>("Widget");
  auto same = f.host->CallGlobal("same", {go});
  ASSERT_TRUE(same && !same->empty());
  EXPECT_TRUE(same->front().ToBool());
  EXPECT_EQ(f.host->CallGlobal("kind", {other})->front().ToStringView(), "userdata");
  engine::Object::Destroy(go.get());
  f.player->Step();
  EXPECT_EQ(f.host->CallGlobal("kind", {go})->front().ToStringView(), "nil");
}

TEST(LuaComponent, LuaErrorInAwakeReachesTheEngineBoundary) {
  LuaHostFixture f(kWidget + std::string("function Classes.Widget:Awake() error('awake failed') end"));
  auto comp = GameObject::New("Panel")->AddComponent<LuaComponent>("Widget");
  EXPECT_EQ(f.Exceptions("awake failed"), 1u);
  EXPECT_TRUE(comp->GetTable().IsAlive());  // bound before the call failed
}

// --- LuaObjectBinder -------------------------------------------------------------------------

struct BinderScene {
  Ref<GameObject> holder, button, label;
  Ref<LuaComponent> component;
  Ref<LuaObjectBinder> binder;
  explicit BinderScene(LuaHostFixture& f) {
    holder = f.Inactive("Holder");
    button = GameObject::New("Button");
    label = GameObject::New("Label");
    binder = holder->AddComponent<LuaObjectBinder>();
    component = holder->AddComponent<LuaComponent>("Widget");
  }
};

TEST(LuaObjectBinder, ObjectEntriesAreBoundWhenTheComponentWakes) {
  LuaHostFixture f(kWidget);
  BinderScene s(f);
  s.binder->Objects = {
      {"", "", s.button},                    // key: the target's name
      {"caption", "", s.label},              // its own key
      {"labelTransform", "Transform", s.label},
      {"missing", "LuaComponent", s.label},  // the label has none: one error, nothing bound
      {"gone", "", nullptr},                 // no target: skipped
  };
  s.holder->SetActive(true);
  EXPECT_EQ(f.Eval("lastInstance.Button.name"), "Button");
  EXPECT_EQ(f.Eval("lastInstance.caption.name"), "Label");
  EXPECT_EQ(f.Eval("lastInstance.labelTransform == lastInstance.caption.transform"), "true");
  EXPECT_EQ(f.Eval("lastInstance.missing"), "nil");
  EXPECT_EQ(f.Eval("lastInstance.gone"), "nil");
  EXPECT_EQ(f.Errors(std::string("LuaComponent") + std::string(settings::kBinderComponentMissing)), 1u);
  // Without component entries the binder goes at once.
  f.player->Step();
  EXPECT_FALSE(s.binder);
}

TEST(LuaObjectBinder, ComponentEntriesAreBoundAtStartAsTheirObjects) {
  LuaHostFixture f(kWidget);
  BinderScene s(f);
  auto labelWidget = s.label->AddComponent<LuaComponent>("Base");  // pushed as its table
  s.binder->Components = {{"", s.button->transform()}, {"labelView", labelWidget}, {"none", nullptr}};
  s.holder->SetActive(true);
  auto widget = s.component->GetTable();
  EXPECT_TRUE(widget.Get("Button").IsNil());
  EXPECT_TRUE(s.binder);  // stays for its Start
  f.player->Step();
  EXPECT_FALSE(s.binder);
  auto button = widget.Get("Button");
  ASSERT_TRUE(button.IsObject());
  EXPECT_EQ(button.ToObject<GameObject>().get(), s.button.get());
  EXPECT_EQ(f.Eval("instances[2].labelView == instances[1]"), "true");
  EXPECT_TRUE(widget.Get("none").IsNil());
}

TEST(LuaObjectBinder, WithoutABoundTableNothingIsBound) {
  LuaHostFixture f(kWidget);
  BinderScene s(f);
  s.component->LuaClassName = "Unknown";
  s.binder->Objects = {{"", "", s.button}};
  s.binder->Components = {{"", s.button->transform()}};
  s.holder->SetActive(true);
  f.player->Step();
  EXPECT_FALSE(s.binder);
  EXPECT_EQ(f.Errors(settings::kLuaCreateFailed), 1u);
  EXPECT_TRUE(f.capture.log->Exceptions().empty());
}

}  // namespace
