#include <gtest/gtest.h>

#include "core/script/BackKeyHandler.h"
#include "core/script/LuaComponent.h"
#include "core/script/LuaEventForwarder.h"
#include "core/settings/CoreSettings.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "tests/support/LuaHostFixture.h"

using core::LuaComponent;
using engine::EventSystem;
using engine::GameObject;
using engine::PointerEventData;
using engine::PointerEventType;
using engine::Ref;
using reelhost::test::LuaHostFixture;
namespace settings = core::settings;

namespace {

// Records every event function it defines as "Name(self ok, data)"; the data part is the
// click count and whether pointerPress reached Lua as this very table.
constexpr const char* kHandlers = R"lua(
local function recorder(name)
  return function(self, data)
    local selfOk = self == lastInstance or self.isBound == true
    local detail = ""
    if type(data) == "userdata" then
      detail = ":" .. tostring(data.clickCount) .. ":" .. tostring(data.pointerPress == self)
      data:Use()
    elseif data ~= nil then
      detail = ":" .. tostring(data)
    end
    note(name .. (selfOk and "" or "(bad self)") .. detail)
  end
end
local All = class("All")
All.isBound = true
for _, n in ipairs({ "OnPointerEnter", "OnPointerExit", "OnPointerDown", "OnPointerUp", "OnPointerClick",
                     "OnInitializePotentialDrag", "OnBeginDrag", "OnDrag", "OnEndDrag", "OnDrop",
                     "OnApplicationPause", "OnApplicationFocus", "OnApplicationQuit",
                     "Update", "LateUpdate", "OnBackKey", "OnMenuKey" }) do
  All[n] = recorder(n)
end
local DropOnly = class("DropOnly")
DropOnly.isBound = true
DropOnly.OnDrop = recorder("OnDrop")
class("Empty")
local Failing = class("Failing")
function Failing:OnPointerClick() error("click failed") end
)lua";

template <class Forwarder>
Ref<Forwarder> Bound(const std::string& name, const std::string& luaClass) {
  auto go = GameObject::New(name);
  go->AddComponent<LuaComponent>(luaClass);
  return go->template AddComponent<Forwarder>();
}

TEST(LuaPointerHandler, ClickReachesOnPointerClickWithSelfAndTheEventData) {
  LuaHostFixture f(kHandlers);
  auto handler = Bound<core::LuaPointerHandler>("Button", "All");
  f.player->Step();
  auto data = std::make_shared<PointerEventData>();
  EventSystem::Click(handler->gameObject().get(), data);
  // The press is taken once pointer-down has found its handler, as an input module does.
  EXPECT_EQ(f.Calls(), "OnPointerDown:0:false,OnPointerUp:1:true,OnPointerClick:1:true");
  EXPECT_TRUE(data->used());  // the script's data:Use() changed this very object
  f.ClearCalls();
  auto go = handler->gameObject().get();
  EXPECT_TRUE(EventSystem::Execute(go, PointerEventType::PointerEnter, data));
  EXPECT_TRUE(EventSystem::Execute(go, PointerEventType::PointerExit, data));
  EXPECT_FALSE(EventSystem::Execute(go, PointerEventType::Drop, data));  // not a drop handler
  EXPECT_EQ(f.Calls(), "OnPointerEnter:1:false,OnPointerExit:1:false");
  // Data the caller owns alone reaches the script as a copy.
  f.ClearCalls();
  PointerEventData own;
  own.clickCount = 3;
  handler->OnPointerClick(own);
  EXPECT_EQ(f.Calls(), "OnPointerClick:3:false");
  EXPECT_FALSE(own.used());
  EXPECT_TRUE(f.capture.log->Exceptions().empty());
}

TEST(LuaDropHandler, ATableWithOnlyOnDropGetsDropsAndIgnoresTheRest) {
  LuaHostFixture f(kHandlers);
  auto target = Bound<core::LuaDropHandler>("Slot", "DropOnly");
  auto data = std::make_shared<PointerEventData>();
  auto go = target->gameObject().get();
  for (auto type : {PointerEventType::PointerEnter, PointerEventType::Drop, PointerEventType::PointerExit})
    EXPECT_TRUE(EventSystem::Execute(go, type, data));
  EXPECT_EQ(f.Calls(), "OnDrop:0:false");
  EXPECT_TRUE(f.capture.log->Exceptions().empty());
  EXPECT_EQ(f.Errors(""), 0u);
}

TEST(LuaDragHandler, ADragCallsTheDragFunctionsAroundTheDrop) {
  LuaHostFixture f(kHandlers);
  auto source = Bound<core::LuaDragHandler>("Card", "All");
  auto target = Bound<core::LuaDropHandler>("Slot", "DropOnly");
  auto data = std::make_shared<PointerEventData>();
  EventSystem::Drag(source->gameObject().get(), target->gameObject().get(), {30, 40}, data);
  EXPECT_EQ(f.Calls(), "OnInitializePotentialDrag:0:false,OnBeginDrag:0:false,OnDrag:0:false,OnDrop:0:false,"
                       "OnEndDrag:0:false");
  EXPECT_EQ(data->position, (engine::Vector2{30, 40}));
  EXPECT_EQ(data->delta, (engine::Vector2{30, 40}));
}

TEST(LuaEventForwarder, WithoutALuaComponentEachEventRaisesAMissingComponentError) {
  LuaHostFixture f(kHandlers);
  auto pointer = GameObject::New("Bare")->AddComponent<core::LuaPointerHandler>();
  auto app = pointer->gameObject()->AddComponent<core::LuaApplicationHandler>();
  pointer->gameObject()->AddComponent<core::LuaUpdateHandler>();
  f.player->Step();  // the update handler's Start fails once; its frames do nothing
  f.player->Step();
  EXPECT_EQ(f.Exceptions(settings::kLuaComponentMissing), 1u);
  EventSystem::Click(pointer->gameObject().get(), std::make_shared<PointerEventData>());
  EXPECT_EQ(f.Exceptions(settings::kLuaComponentMissing), 4u);  // down, up, click
  f.player->SendApplicationPause(true);
  EXPECT_EQ(f.Exceptions(settings::kLuaComponentMissing), 5u);
  // Direct calls see the typed error.
  auto data = std::make_shared<PointerEventData>();
  EXPECT_THROW(pointer->OnPointerClick(*data), core::MissingLuaComponentError);
  EXPECT_THROW(app->OnApplicationQuit(), luakit::NullReferenceError);
}

TEST(LuaEventForwarder, ALuaErrorInOneHandlerIsLoggedAndTheOthersStillRun) {
  LuaHostFixture f(kHandlers);
  auto go = GameObject::New("Both");
  go->AddComponent<LuaComponent>("Failing");
  go->AddComponent<core::LuaPointerHandler>();
  auto second = GameObject::New("Other");
  second->AddComponent<LuaComponent>("All");
  second->AddComponent<core::LuaPointerHandler>();
  EventSystem::Execute(go.get(), PointerEventType::PointerClick, std::make_shared<PointerEventData>());
  EventSystem::Execute(second.get(), PointerEventType::PointerClick, std::make_shared<PointerEventData>());
  EXPECT_EQ(f.Exceptions("click failed"), 1u);
  EXPECT_EQ(f.Calls(), "OnPointerClick:0:false");
}

TEST(LuaApplicationHandler, PauseFocusAndQuitCallTheirFunctions) {
  LuaHostFixture f(kHandlers);
  f.host->RunChunk("function Classes.All:OnApplicationQuit() Debug.Log('quit: ' .. table.concat(calls, ',')) end");
  Bound<core::LuaApplicationHandler>("App", "All");
  f.player->Step();
  f.player->SendApplicationPause(true);
  f.player->SendApplicationFocus(false);
  f.player->Shutdown();  // the host goes too: the quit function reports through the log
  EXPECT_EQ(f.capture.log->CountContaining("quit: OnApplicationPause:true,OnApplicationFocus:false"), 1u);
}

TEST(LuaUpdateHandler, CallsUpdateThenLateUpdateEachFrameFromFunctionsFoundAtStart) {
  LuaHostFixture f(kHandlers);
  auto handler = Bound<core::LuaUpdateHandler>("Ticker", "All");
  f.player->Step();
  f.player->Step();
  EXPECT_EQ(f.Calls(), "Update,LateUpdate,Update,LateUpdate");
  // Functions are looked up once.
  f.ClearCalls();
  f.host->RunChunk("Classes.All.LateUpdate = nil");
  f.player->Step();
  EXPECT_EQ(f.Calls(), "Update,LateUpdate");
  // Once its LuaComponent is gone (and its table with it) nothing is called.
  f.ClearCalls();
  engine::Object::DestroyImmediate(handler->gameObject()->GetComponent<LuaComponent>().get());
  f.player->Step();
  EXPECT_EQ(f.Calls(), "");
  EXPECT_TRUE(f.capture.log->Exceptions().empty());
  engine::Object::Destroy(handler.get());
  f.player->Step();
  EXPECT_FALSE(handler);
}

TEST(LuaUpdateHandler, ATableWithNeitherFunctionCallsNothing) {
  LuaHostFixture f(kHandlers);
  auto handler = Bound<core::LuaUpdateHandler>("Quiet", "Empty");
  for (int i = 0; i < 3; ++i) f.player->Step();
  EXPECT_FALSE(handler->FrameFunction.IsAlive());
  EXPECT_FALSE(handler->SecondFunction.IsAlive());
  EXPECT_EQ(f.Calls(), "");
  EXPECT_TRUE(f.capture.log->Exceptions().empty());
}

TEST(LuaUpdateHandler, AHandlerWithoutOneFunctionLeavesTheOtherHandlersCallsAlone) {
  LuaHostFixture f(kHandlers);
  f.host->RunChunk(R"lua(
    local LateOnly = class("LateOnly")
    function LateOnly:LateUpdate() note("late only") end
  )lua");
  Bound<core::LuaUpdateHandler>("Late", "LateOnly");
  Bound<core::LuaUpdateHandler>("Quiet", "Empty");
  Bound<core::LuaUpdateHandler>("Ticker", "All");
  f.player->Step();
  f.player->Step();
  EXPECT_EQ(f.Calls(), "Update,late only,LateUpdate,Update,late only,LateUpdate");
  EXPECT_TRUE(f.capture.log->Exceptions().empty());
}

TEST(BackKeyHandler, EscapeAndMenuReleasedInOneFrameCallBothBackFirst) {
  LuaHostFixture f(kHandlers);
  Bound<core::BackKeyHandler>("Screen", "All");
  auto& input = f.player->input();
  input.Press(engine::KeyCode::Escape);
  input.Press(engine::KeyCode::Menu);
  f.player->Step();
  EXPECT_EQ(f.Calls(), "");  // pressing is not releasing
  input.Release(engine::KeyCode::Menu);
  input.Release(engine::KeyCode::Escape);
  f.player->Step();
  EXPECT_EQ(f.Calls(), "OnBackKey,OnMenuKey");
  f.ClearCalls();
  f.player->Step();
  EXPECT_EQ(f.Calls(), "");  // a release holds for one frame
  input.Press(engine::KeyCode::Escape);
  input.Release(engine::KeyCode::Escape);
  f.player->Step();
  EXPECT_EQ(f.Calls(), "OnBackKey");
}

TEST(BackKeyHandler, AReleaseWithoutALuaComponentRaisesAndALaterComponentIsFound) {
  LuaHostFixture f(kHandlers);
  auto go = GameObject::New("Screen");
  go->AddComponent<core::BackKeyHandler>();
  auto& input = f.player->input();
  f.player->Step();
  EXPECT_TRUE(f.capture.log->Exceptions().empty());  // no release, no error
  input.Press(engine::KeyCode::Escape);
  input.Release(engine::KeyCode::Escape);
  f.player->Step();
  EXPECT_EQ(f.Exceptions(settings::kLuaComponentMissing), 1u);
  go->AddComponent<LuaComponent>("All");
  input.Press(engine::KeyCode::Menu);
  input.Release(engine::KeyCode::Menu);
  f.player->Step();
  EXPECT_EQ(f.Calls(), "OnMenuKey");
}

}  // namespace
