// Engine objects in scripts: userdata over handles, the game-object push rule, and the engine
// classes under the engine's names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/Player.h"
#include "engine/TypeRegistry.h"
#include "luakit/Binder.h"
#include "luakit/ScriptLooper.h"
#include "luakit/ScriptState.h"
#include "tests/luakit/LuaRun.h"
#include "tests/luakit/Support.h"

using namespace luakit;
using ::testing::HasSubstr;

namespace {

// A component type that scripts reach only by the name it is registered under. No class is bound
// for it until the middle of the component test, so that test can push it both before and after
// binding.
struct Spinner : engine::Behaviour {
  static constexpr std::string_view kTypeName = "SpinnerForTest";
  std::string_view TypeName() const override { return kTypeName; }
  double speed = 1;
  int updates = 0;
  void Update() override { ++updates; }
};

class EngineObjectsTest : public luakittest::EngineLuaRun {
 protected:
  // Registration goes into the registry behind Instance(), not into the fixture's script state, so
  // once for the suite is enough. AddComponent('SpinnerForTest') needs it done first.
  static void SetUpTestSuite() { engine::TypeRegistry::Instance().Register<Spinner>("SpinnerForTest"); }
};

TEST_F(EngineObjectsTest, ADestroyedObjectReadsNilAndItsHeldUserdataErrors) {
  Run("go = GameObject.New('box'); t = go.transform");
  auto go = engine::GameObject::Find("box");
  // Asserted rather than expected, because go.get() is used below.
  ASSERT_TRUE(go);
  EXPECT_EQ(Run("return go.name .. ' ' .. luakit.typename(go) .. ' ' .. luakit.typename(t)").ToStringView(),
            "box GameObject Transform");
  // Takes effect at the call, unlike Object.Destroy. The Lua globals go and t keep their userdata,
  // and the lines below check what such leftovers do.
  engine::Object::DestroyImmediate(go.get());

  EXPECT_TRUE(Run("return luakit.isnull(go)").ToBool());
  EXPECT_TRUE(Run("return GameObject.Find('box') == nil").ToBool());
  EXPECT_THAT(ErrorOf("return go.name"), HasSubstr("has been destroyed"));
  EXPECT_THAT(ErrorOf("go:SetActive(false)"), HasSubstr("The object of type 'GameObject' has been destroyed"));
  // Only the game object was destroyed by name, but its transform goes with it, so the userdata
  // held for the transform raises too.
  EXPECT_THAT(ErrorOf("return t.childCount"), HasSubstr("destroyed"));
  EXPECT_EQ(Run("return tostring(go)").ToStringView(), "null");
  // Pushed again from C++ it is nil, and it comes back from Lua as nil too.
  auto identity = Run("return function(x) return x == nil, x end").ToFunction();
  // Lua compares values of different types as unequal without calling __eq, so x == nil is true
  // only when a real nil was pushed, not a userdata that claims to be null.
  auto r = identity.Call({go});
  EXPECT_TRUE(r.at(0).ToBool());
  // The global still holds the old userdata, as the tostring check shows; it becomes nil on the
  // way out to C++.
  EXPECT_TRUE(state.RunChunk("return go").at(0).IsNil());
  Run("Object.Destroy(go)");  // destroying a destroyed object is quietly nothing
}

// Destroyed while C++ still holds it (so the object itself is not freed): it reads as null.
TEST_F(EngineObjectsTest, ADestroyedObjectStillHeldInCppReadsAsNull) {
  Run("held = GameObject.New('held'); heldTransform = held.transform");
  auto go = engine::GameObject::Find("held");
  ASSERT_TRUE(go);
  // Both references must be taken before the destroy. They keep the C++ objects allocated, so a
  // null reading below has to come from the destroyed state and not from the memory being gone.
  const std::shared_ptr<engine::Object> keep = go->shared_from_this();
  const std::shared_ptr<engine::Object> keepTransform = go->transform()->shared_from_this();
  engine::Object::DestroyImmediate(go.get());
  EXPECT_EQ(Run("return tostring(held)").ToStringView(), "null");
  EXPECT_EQ(Run("return tostring(heldTransform)").ToStringView(), "null");
  EXPECT_TRUE(Run("return luakit.isnull(held) and luakit.isnull(heldTransform)").ToBool());
}

// A component's name is its game object's current name, renamed from either side.
TEST_F(EngineObjectsTest, AComponentsNameIsItsGameObjectsName) {
  Run("go = GameObject.New('Template(Clone)'); s = go:AddComponent('SpinnerForTest'); t = go.transform");
  Run("go.name = 'Cell5'");
  EXPECT_EQ(Run("return s.name .. '|' .. t.name .. '|' .. tostring(s)").ToStringView(), "Cell5|Cell5|Cell5 (Behaviour)");
  auto go = engine::GameObject::Find("Cell5");
  ASSERT_TRUE(go);
  go->SetName("Cell6");
  EXPECT_EQ(go->GetComponent("SpinnerForTest")->name(), "Cell6");
  EXPECT_EQ(Run("return tostring(t)").ToStringView(), "Cell6 (Transform)");
  Run("s.name = 'Renamed'");
  EXPECT_EQ(go->name(), "Renamed") << "naming a component names its object";
  EXPECT_EQ(Run("return go.name").ToStringView(), "Renamed");
}

TEST_F(EngineObjectsTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Run("go = GameObject.New('later'); Object.Destroy(go)");
  // Destroy only marks the object for now: within the same frame it can still be read, and the
  // Step below carries the removal out.
  EXPECT_EQ(Run("return go.name").ToStringView(), "later");
  player.Step();
  EXPECT_TRUE(Run("return luakit.isnull(go)").ToBool());
}

TEST_F(EngineObjectsTest, AnObjectIsOneLuaValueAndEqualityHoldsAcrossPushes) {
  auto go = engine::GameObject::New("same");
  // rawequal skips the __eq metamethod, so true means that both pushes gave the very same Lua
  // value, not merely two that compare equal.
  auto same = Run("return function(a, b) return rawequal(a, b), a == b end").ToFunction();
  auto r = same.Call({go, go});
  EXPECT_TRUE(r.at(0).ToBool());
  EXPECT_TRUE(r.at(1).ToBool());
  // Table keys are matched by raw equality. If each Find made a new userdata, the second lookup
  // would miss and give nil.
  EXPECT_TRUE(Run("local t = {}; t[GameObject.Find('same')] = 1; return t[GameObject.Find('same')] == 1").ToBool());
  EXPECT_TRUE(Run("return GameObject.Find('same').transform.gameObject == GameObject.Find('same')").ToBool());
}

TEST_F(EngineObjectsTest, ComponentsByTypeNamePushAsTheirMostDerivedBoundClass) {
  // s is pushed while Spinner has no bound class, so it gets the Behaviour one. The order against
  // the binding further down matters.
  Run("go = GameObject.New('spin'); s = go:AddComponent('SpinnerForTest')");
  EXPECT_EQ(Run("return luakit.typename(s)").ToStringView(), "Behaviour");  // not bound: the nearest base
  EXPECT_TRUE(Run("return s.enabled and s.gameObject == go and go:GetComponent('SpinnerForTest') == s").ToBool());
  EXPECT_TRUE(Run("return go:GetComponent('NoSuchType') == nil").ToBool());
  // From here on a Spinner has a class of its own. Base links it to Behaviour, and the component
  // added next is pushed as Spinner with speed within reach.
  Class<Spinner>(state, "Spinner").Base<engine::Behaviour>().Variable("speed", &Spinner::speed);
  EXPECT_EQ(Run("local s2 = GameObject.New('x'):AddComponent('SpinnerForTest'); s2.speed = 4; return luakit.typename(s2), s2.speed")
                .ToStringView(),
            "Spinner");
  auto spinner = engine::GameObject::Find("x")->GetComponent<Spinner>();
  ASSERT_TRUE(spinner);
  // Read from the C++ component, which proves the script wrote to the object itself and not to a
  // field kept on the Lua side.
  EXPECT_EQ(spinner->speed, 4);
  // s dates from before Spinner was bound, and its Behaviour members still reach the component.
  Run("s.enabled = false");
  EXPECT_FALSE(engine::GameObject::Find("spin")->GetComponent<Spinner>()->enabled());
}

TEST_F(EngineObjectsTest, TransformsFormAHierarchyWithVectorValues) {
  // The results are checked by place, in the order of the return list. localPosition hands out a
  // copy, so a script must assign a whole vector back to move the transform: after p.x = 100 the x
  // read again is still 1.
  auto r = state.RunChunk(R"(
    local root = GameObject.New('root')
    local child = GameObject.New('child')
    child.transform:SetParent(root.transform)
    child.transform.localPosition = Vector3.New(1, 2, 3)
    local p = child.transform.localPosition
    p.x = 100  -- a copy: the transform keeps its value
    return root.transform.childCount, root.transform:Find('child').gameObject.name,
           child.transform.localPosition.x, child.transform.parent == root.transform,
           tostring(child.transform.localPosition), child.transform.localPosition == Vector3.New(1, 2, 3)
  )");
  EXPECT_EQ(r.at(0).ToNumber(), 1);
  EXPECT_EQ(r.at(1).ToStringView(), "child");
  EXPECT_EQ(r.at(2).ToNumber(), 1);
  EXPECT_TRUE(r.at(3).ToBool());
  EXPECT_EQ(r.at(4).ToStringView(), "(1.00, 2.00, 3.00)");
  EXPECT_TRUE(r.at(5).ToBool());
}

TEST_F(EngineObjectsTest, TheHostsPushRuleSendsABoundObjectAsItsTable) {
  state.RunChunk("bound = { kind = 'table of the bound object' }");
  ScriptTableRef table = state.GetTable("bound");
  // An empty ScriptTableRef means the rule has no table for this object, which is then pushed as
  // its usual userdata. The lambda captures table by reference, so it sees the Dispose further
  // down.
  state.SetGameObjectTable([&](engine::GameObject& go) { return go.name() == "bound" ? table : ScriptTableRef(); });
  auto bound = engine::GameObject::New("bound");
  auto plain = engine::GameObject::New("plain");
  // Gives the kind field for a table and the type name for anything else, so one function tells
  // the three outcomes apart: the bound table, the userdata and nil.
  auto kind = Run("return function(x) return type(x) == 'table' and x.kind or luakit.typename(x) end").ToFunction();
  EXPECT_EQ(kind.Call({bound}).at(0).ToStringView(), "table of the bound object");
  EXPECT_EQ(kind.Call({plain}).at(0).ToStringView(), "GameObject");
  // The rule also covers objects returned by bound functions, not just arguments passed from C++.
  EXPECT_EQ(Run("return type(GameObject.Find('bound'))").ToStringView(), "table");
  // PushGameObject leaves its value on the Lua stack, where index -1 reads the top. Nothing pops
  // the two values pushed here, hence the SetTop(0) after them.
  state.PushGameObject(bound.get());
  EXPECT_TRUE(state.ValueAt(-1).IsTable());
  state.PushGameObject(nullptr);
  EXPECT_TRUE(state.ValueAt(-1).IsNil());
  state.SetTop(0);
  table.Dispose();  // a dead table: the object itself again
  EXPECT_EQ(kind.Call({bound}).at(0).ToStringView(), "GameObject");
  // A destroyed object arrives as nil while the rule is still installed, and typename names that
  // "nil".
  engine::Object::DestroyImmediate(bound.get());
  EXPECT_EQ(kind.Call({bound}).at(0).ToStringView(), "nil");

  // The raw form: the rule pushes by itself.
  state.SetGameObjectPusher([](lua_State* L, engine::GameObject& go) {
    // The result must agree with the stack: false with nothing pushed, true only after exactly one
    // value has been pushed.
    if (go.name() != "plain") return false;
    lua_pushstring(L, "pushed by the rule");
    return true;
  });
  EXPECT_EQ(Run("return GameObject.Find('plain')").ToStringView(), "pushed by the rule");
}

TEST_F(EngineObjectsTest, RuntimeClassesReadTheRunningPlayer) {
  // The capture has to exist before the chunk logs, since its lines are counted below.
  luakittest::LogCapture log;
  // Two steps before the chunk runs are what make Time.frameCount read 2.
  player.Step();
  player.Step();
  auto r = state.RunChunk(R"(
    PlayerPrefs.SetInt('coins', 7)
    PlayerPrefs.SetString('name', 'ann')
    Debug.Log({})
    Debug.LogWarning(12)
    Debug.LogError('bad', GameObject.New('ctx'))
    return Application.platform == RuntimePlatform.IPhonePlayer, Time.frameCount, PlayerPrefs.GetInt('coins'),
           PlayerPrefs.GetString('missing', 'fallback'), PlayerPrefs.HasKey('name'), Application.version,
           Time.deltaTime >= 0, KeyCode.Escape
  )");
  EXPECT_TRUE(r.at(0).ToBool());
  EXPECT_EQ(r.at(1).ToNumber(), 2);
  EXPECT_EQ(r.at(2).ToNumber(), 7);
  EXPECT_EQ(r.at(3).ToStringView(), "fallback");
  EXPECT_TRUE(r.at(4).ToBool());
  EXPECT_EQ(r.at(5).ToStringView(), engine::Application::version());
  EXPECT_TRUE(r.at(6).ToBool());
  EXPECT_EQ(r.at(7).ToNumber(), engine::KeyCode::Escape);
  // One line for each of the three log calls. Arguments that are not strings are turned into text:
  // the table starts with "table: " and the number 12 reads "12".
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_THAT(log.lines()[0].text, HasSubstr("table: "));
  EXPECT_EQ(log.lines()[1].type, engine::LogType::Warning);
  EXPECT_EQ(log.lines()[1].text, "12");
  EXPECT_EQ(log.lines()[2].type, engine::LogType::Error);

  // The press is made between frames, and the Step brings in the frame in which both GetKeyDown
  // and GetKey report it.
  Run("Input.Press(KeyCode.Space)");
  player.Step();
  EXPECT_TRUE(Run("return Input.GetKeyDown(KeyCode.Space) and Input.GetKey(KeyCode.Space)").ToBool());
  Run("Application.Quit()");
  // Quit is recorded as a request on the player; the test goes on running after it.
  EXPECT_TRUE(player.quitRequested());
}

TEST_F(EngineObjectsTest, SceneValuesCrossAsObjects) {
  // This one registration, with a loader that does nothing, is what the scene count of 1 at the
  // end comes from.
  player.scenes().Register("Boot", [] {});
  auto scene = Run("return function(s, mode) return s.name, s.buildIndex, mode == LoadSceneMode.Single end")
                   .ToFunction();
  engine::Scene s;
  s.name = "Boot";
  s.buildIndex = 0;
  s.handle = 1;
  // The script gets a shared copy of s, so the userdata does not depend on the local variable. The
  // mode is passed as a C++ enum and must equal the script's LoadSceneMode.Single.
  auto r = scene.Call({ScriptValue::FromObject(std::make_shared<engine::Scene>(s)), engine::LoadSceneMode::Single});
  EXPECT_EQ(r.at(0).ToStringView(), "Boot");
  EXPECT_EQ(r.at(1).ToNumber(), 0);
  EXPECT_TRUE(r.at(2).ToBool());
  EXPECT_EQ(Run("return SceneManager.sceneCountInBuildSettings").ToNumber(), 1);
}

// Uses its own player and state instead of the fixture's, because it disposes the state and then
// steps the player once more.
TEST(ScriptLooperEvents, RaisesUpdateLateAndFixedEventsAndSurvivesErrors) {
  luakittest::ErrorCapture errors;
  engine::Player player;
  ScriptState state;
  state.Start();
  state.RunChunk(R"(
    ticks, lates, fixeds = 0, 0, 0
    UpdateBeat:Add(function(dt) ticks = ticks + 1 end)
    LateUpdateBeat:Add(function() lates = lates + 1 end)
    FixedUpdateBeat:Add(function(dt) fixeds = fixeds + 1 end)
    UpdateBeat:Add(function() error('one bad listener') end)
  )");
  auto looper = engine::GameObject::New("looper")->AddComponent<ScriptLooper>();
  looper->SetState(state);
  for (int i = 0; i < 5; ++i) player.Step();
  auto r = state.RunChunk("return ticks, lates, fixeds");
  // The failing listener was added to UpdateBeat after the counting one, yet ticks and lates both
  // reach 5 in five frames, so its error stops neither event.
  EXPECT_EQ(r.at(0).ToNumber(), 5);
  EXPECT_EQ(r.at(1).ToNumber(), 5);
  // The number of fixed ticks in five frames is left open; it is enough that some ran.
  EXPECT_GT(r.at(2).ToNumber(), 0);
  EXPECT_EQ(errors.errors.size(), 5u);  // reported each frame; the others still ran

  // Replaces the function behind the update. SetState is called again after the change, before the
  // next frame is stepped.
  state.RunChunk("function luakit.Update() error('update broke') end");
  looper->SetState(state);
  player.Step();  // the error is reported, the frame goes on
  EXPECT_THAT(errors.errors.back().message(), HasSubstr("update broke"));
  // Five frames before and this one make 6: the late event still came after the update had failed.
  EXPECT_EQ(state.RunChunk("return lates").at(0).ToNumber(), 6);

  // The looper component outlives the state it was given, so a later frame must cope with a
  // disposed one.
  state.Dispose();
  player.Step();  // nothing to call any more
}

}  // namespace
