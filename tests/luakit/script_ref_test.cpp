/*
 * Puts references to Lua functions and tables through calls, field access, conversion to C++ maps
 * and release. A typical test evaluates a Lua expression, narrows the value to a function or table
 * reference, uses it, and checks that the Lua stack is back at its earlier height. Script failures
 * have to arrive as ScriptError, while calling a dead function reference gives an empty result.
 * The later tests close or destroy the state first and then keep using the references it handed
 * out.
 */
#include "luakit/ScriptRef.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "luakit/ScriptState.h"
#include "luakit/ScriptTableEntries.h"
#include "tests/luakit/LuaRun.h"
#include "tests/luakit/Support.h"

using namespace luakit;
using ::testing::HasSubstr;

namespace {

class ScriptRefTest : public luakittest::LuaRun {
 protected:
  double Global(const char* name) { return Eval(name).ToNumber(); }
};

TEST_F(ScriptRefTest, CallsPushSelfThenArgumentsAndReturnResultsInOrder) {
  // select('#', ...) counts nils too, so the first result tells how many arguments were really
  // pushed, and the rest show their order.
  auto echo = Eval("function(...) return select('#', ...), ... end").ToFunction();
  auto r = echo.Call();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ToNumber(), 0);

  // The nil sits in the middle on purpose: the results are 4, 1, 'two', nil, true, so a dropped or
  // cut-off nil would change both the count and the size.
  r = echo.Call({1, "two", nullptr, true});
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].ToNumber(), 4);
  EXPECT_EQ(r[1].ToNumber(), 1);
  EXPECT_EQ(r[2].ToStringView(), "two");
  EXPECT_TRUE(r[3].IsNil());  // none pushed as nil, read back as none
  EXPECT_TRUE(r[4].ToBool());

  auto self = Eval("{ name = 'me' }");
  auto method = Eval("function(self, a) return self.name .. a end").ToFunction();
  EXPECT_EQ(method.Call(self, {"!"}).at(0).ToStringView(), "me!");
  EXPECT_EQ(state.GetTop(), 0);
}

// The fixed-pack form: arguments from a span, the first results into the caller's pack, the rest
// of the pack nil, and the count of every result returned.
TEST_F(ScriptRefTest, CallIntoFillsAFixedPackOfResults) {
  auto echo = Eval("function(...) return select('#', ...), ... end").ToFunction();
  const ScriptValue args[] = {1, "two", true};
  ScriptValue two[2];
  // Three arguments make four results: 3, 1, 'two', true. The pack keeps the first two, and the
  // returned 4 tells the caller that others did not fit.
  EXPECT_EQ(echo.CallInto(args, two), 4);
  EXPECT_EQ(two[0].ToNumber(), 3);
  EXPECT_EQ(two[1].ToNumber(), 1);

  // Filled with 7s so that the nils checked below show the unused tail was overwritten. One
  // argument gives two results, the count 1 and the argument 1.
  ScriptValue five[5] = {7, 7, 7, 7, 7};
  EXPECT_EQ(echo.CallInto(std::span<const ScriptValue>(args, 1), five), 2);
  EXPECT_EQ(five[0].ToNumber(), 1);
  EXPECT_EQ(five[1].ToNumber(), 1);
  for (int i = 2; i < 5; ++i) EXPECT_TRUE(five[i].IsNil()) << i;

  auto self = Eval("{ name = 'me', t = {} }");
  auto method = Eval("function(self, a) return self.name .. a, self.t end").ToFunction();
  const ScriptValue bang[] = {"!"};
  EXPECT_EQ(method.CallInto(self, bang, two), 2);
  EXPECT_EQ(two[0].ToStringView(), "me!");
  EXPECT_TRUE(two[1].IsTable());
  EXPECT_EQ(method.CallInto(self, bang, {}), 2);  // results not wanted

  // Self by reference: the held table itself; a released one fails as a bad argument.
  ScriptTableRef table = self.ToTable();
  EXPECT_EQ(method.CallInto(table, bang, two), 2);
  EXPECT_EQ(two[0].ToStringView(), "me!");
  ScriptTableRef released = Eval("{ name = 'gone' }").ToTable();
  released.Dispose();
  try {
    method.CallInto(released, bang, two);
    ADD_FAILURE() << "called with a released self";
  } catch (const ScriptError& e) {
    EXPECT_THAT(e.what(), HasSubstr("bad argument"));
  }
  EXPECT_EQ(state.GetTop(), 0);

  auto failing = Eval("function() error('boom') end").ToFunction();
  EXPECT_THROW(failing.CallInto({}, two), ScriptError);
  EXPECT_EQ(state.GetTop(), 0);

  ScriptFunctionRef dead;
  // The 5 is planted so that the nil below proves a dead callee clears the pack too; otherwise a
  // caller could take an earlier call's result for this one's.
  two[0] = 5;
  EXPECT_EQ(dead.CallInto(args, two), 0);
  EXPECT_TRUE(two[0].IsNil());
}

TEST_F(ScriptRefTest, ResultsKeepTheirTypes) {
  auto f = Eval("function() return 3, {1}, print, 'x', false end").ToFunction();
  auto r = f.Call();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].type(), ScriptValue::Type::Number);
  EXPECT_EQ(r[1].type(), ScriptValue::Type::Table);
  EXPECT_EQ(r[2].type(), ScriptValue::Type::Function);
  EXPECT_EQ(r[3].type(), ScriptValue::Type::String);
  EXPECT_EQ(r[4].type(), ScriptValue::Type::Boolean);
  // A ScriptValue can also be read as a std::variant: numbers are held as double, even a whole 3,
  // and strings as std::string.
  EXPECT_TRUE(std::holds_alternative<double>(r[0]));
  EXPECT_EQ(std::get<std::string>(r[3]), "x");
}

TEST_F(ScriptRefTest, AFailingCallRaisesAfterRestoringTheStack) {
  luakittest::ErrorCapture capture;
  auto fail = Eval("function(x) error('bad ' .. tostring(x)) end").ToFunction();
  // This slot belongs to the caller. The failing call must cut the stack back to exactly this
  // height, not to zero.
  state.Push(ScriptValue("keep"));
  try {
    fail.Call({7});
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_THAT(e.message(), HasSubstr("bad 7"));
    EXPECT_THAT(e.stackText(), HasSubstr("stack traceback"));
  }
  EXPECT_EQ(state.GetTop(), 1);
  EXPECT_EQ(state.ValueAt(1).ToStringView(), "keep");
  EXPECT_EQ(capture.errors.size(), 1u);
  EXPECT_TRUE(fail.IsAlive());  // a failed call does not drop the reference
}

TEST_F(ScriptRefTest, TooManyArgumentsForTheStackIsAScriptErrorNotACrash) {
  auto count = Eval("function(...) return select('#', ...) end").ToFunction();
  // 200000 values are more than the Lua stack can grow to hold, so the push has to be refused. The
  // 5000 below still go through, so large calls as such are allowed.
  ScriptValues many(200000, ScriptValue(1));
  EXPECT_THROW(count.Call(many), ScriptError);
  EXPECT_EQ(state.GetTop(), 0);
  ScriptValues some(5000, ScriptValue(1));
  EXPECT_EQ(count.Call(some).at(0).ToNumber(), 5000);
}

TEST_F(ScriptRefTest, CopiesShareOneCountAndADisposedReferenceIsNeverCalled) {
  state.RunChunk("calls = 0; function bump() calls = calls + 1 end");
  ScriptFunctionRef a = state.GetFunction("bump");
  ScriptFunctionRef b = a;
  EXPECT_TRUE(a.SameAs(b));
  // Copying leaves the count alone; AddRef raises it. From here it runs 1, then 2 after AddRef, 1
  // after b.Dispose(), and 0 after a.Dispose(), when both copies die together.
  EXPECT_EQ(a.RefCount(), 1);
  a.AddRef();
  EXPECT_EQ(b.RefCount(), 2);
  b.Dispose();
  EXPECT_TRUE(a.IsAlive());
  a.Call();
  EXPECT_EQ(Global("calls"), 1);
  a.Dispose();
  EXPECT_FALSE(a.IsAlive());
  EXPECT_FALSE(b.IsAlive());
  EXPECT_TRUE(b.Call().empty());
  EXPECT_TRUE(a.Call({1, 2}).empty());
  // Still 1 from the single live call, so neither of the dead calls above reached Lua.
  EXPECT_EQ(Global("calls"), 1);
  a.Dispose();  // again: harmless
  a.AddRef();   // a disposed reference does not come back
  EXPECT_FALSE(a.IsAlive());
  EXPECT_FALSE(ScriptFunctionRef().IsAlive());
  EXPECT_TRUE(ScriptFunctionRef().Call().empty());
}

// A table reference whose count is disposed to 0 lets go of the Lua value even while a copy
// of the reference lives: a full collection then frees the table.
TEST_F(ScriptRefTest, ATableReferenceDisposedToZeroReleasesTheValue) {
  // The weak-valued seen table does not keep t alive, so seen[1] turns nil after a collection once
  // nothing else holds the table.
  state.RunChunk("seen = setmetatable({}, { __mode = 'v' }); function make() local t = {} seen[1] = t return t end");
  ScriptTableRef a = state.RunChunk("return make()").at(0).ToTable();
  ScriptTableRef copy = a;
  state.RunChunk("collectgarbage('collect') collectgarbage('collect')");
  ASSERT_TRUE(Eval("seen[1] ~= nil").ToBool());  // held by the reference
  a.Dispose();
  EXPECT_FALSE(copy.IsAlive());
  state.RunChunk("collectgarbage('collect') collectgarbage('collect')");
  EXPECT_TRUE(Eval("seen[1] == nil").ToBool());
}

TEST_F(ScriptRefTest, TableGetFindsClassMethodsThroughTheMetatable) {
  // Eval is given an expression, so the statements are wrapped in a function that is called on the
  // spot.
  auto obj = Eval(R"((function()
      local Class = {}
      Class.__index = Class
      function Class:Greet() return 'hi ' .. self.name end
      return setmetatable({ name = 'bob' }, Class)
    end)())")
                 .ToTable();
  auto greet = obj.Get("Greet");
  ASSERT_TRUE(greet.IsFunction());
  // Get returns the plain function, not one bound to obj, so the table has to be passed as self
  // for self.name to work.
  EXPECT_EQ(greet.ToFunction().Call(ScriptValue(obj), {}).at(0).ToStringView(), "hi bob");
  EXPECT_TRUE(obj.Get("missing").IsNil());
  EXPECT_EQ(obj.Get("name").ToStringView(), "bob");
}

TEST_F(ScriptRefTest, TableSetHonoursNewIndexAndKeysOfAnyType) {
  // __newindex fires just for keys the table lacks. As the handler writes to store and not to the
  // proxy, the second Set goes through it as well.
  auto proxy = Eval(R"((function()
      local store = {}
      _G.store = store
      return setmetatable({}, { __newindex = function(t, k, v) store[k] = v end })
    end)())")
                   .ToTable();
  proxy.Set("a", 1);
  proxy.Set(2, "two");
  EXPECT_EQ(Eval("store.a").ToNumber(), 1);
  EXPECT_EQ(Eval("store[2]").ToStringView(), "two");
  EXPECT_EQ(proxy.Length(), 0);  // raw: the proxy itself stays empty
}

TEST_F(ScriptRefTest, ErrorsInsideGetAndSetRaiseWithTheStackRestored) {
  auto strict = Eval(R"(setmetatable({}, {
      __index = function(t, k) error('no field ' .. k) end,
      __newindex = function(t, k) error('read-only ' .. k) end }))")
                    .ToTable();
  state.Push(ScriptValue(1));
  // Both metamethods raise, so Get and Set each have to catch a Lua error and leave the pushed 1
  // as the sole slot.
  try {
    strict.Get("x");
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_THAT(e.message(), HasSubstr("no field x"));
  }
  try {
    strict.Set("y", 2);
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_THAT(e.message(), HasSubstr("read-only y"));
  }
  EXPECT_EQ(state.GetTop(), 1);
}

TEST_F(ScriptRefTest, EntriesConvertToStringKeyedMaps) {
  auto t = Eval("{ a = 1, b = 'x', c = true, d = 0.5, [1] = 'one', [2] = 'two', e = {} }").ToTable();
  auto entries = t.ToEntries();
  EXPECT_EQ(entries.size(), 7u);
  auto objects = entries.ToObjectMap();
  // Seven entries, of which [1] and [2] have number keys and are left out of the string-keyed map.
  EXPECT_EQ(objects.size(), 5u);
  EXPECT_TRUE(objects.at("e").IsTable());
  EXPECT_EQ(objects.at("a").ToNumber(), 1);
  auto texts = entries.ToTextMap();
  // Booleans come out capitalised, and a table gives its type name instead of its contents.
  EXPECT_EQ(texts, (std::map<std::string, std::string>{
                       {"a", "1"}, {"b", "x"}, {"c", "True"}, {"d", "0.5"}, {"e", "table"}}));

  EXPECT_TRUE(Eval("{ 'x', 'y', [10] = 'z' }").ToTable().ToEntries().ToTextMap().empty());
  // A value with no C++ form (a coroutine) reads as nil, which has no text.
  auto withThread = Eval("{ co = coroutine.create(print) }").ToTable().ToEntries();
  EXPECT_TRUE(withThread.ToObjectMap().at("co").IsNil());
  EXPECT_THROW(withThread.ToTextMap(), NullReferenceError);
}

TEST_F(ScriptRefTest, NumbersHaveTheirShortestText) {
  // Each text is the shortest that reads back as the same double: 0.1 needs one digit, 1.0 / 3
  // needs sixteen, and whole numbers get no decimal point.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{7, "7"}, {-3, "-3"}, {0.1, "0.1"}, {1e20, "1e+20"}, {2.5e-7, "2.5e-07"}, {1.0 / 3, "0.3333333333333333"}};
  for (const auto& c : cases) EXPECT_EQ(ScriptValue(c.value).ToText(), c.text);
  EXPECT_THROW(ScriptValue().ToText(), NullReferenceError);
}

TEST_F(ScriptRefTest, AReferenceFromAnotherStateIsRefusedCleanly) {
  // A table lives in the heap of one Lua state and cannot be pushed onto another's stack, so the
  // call has to fail and leave nothing behind.
  ScriptState other;
  auto foreign = other.RunChunk("return {}").at(0).ToTable();
  auto f = Eval("function(x) return x end").ToFunction();
  EXPECT_THROW(f.Call({foreign}), ScriptError);
  EXPECT_EQ(state.GetTop(), 0);
}

TEST(ScriptRefLifetime, ReferencesOutliveTheirStateSafely) {
  // Held by pointer so the test can end the state in two steps: Dispose closes it while the object
  // remains, then reset destroys the object.
  auto state = std::make_unique<ScriptState>();
  state->RunChunk("calls = 0; t = { x = 1 }; function f() calls = calls + 1 return calls end");
  ScriptFunctionRef f = state->GetFunction("f");
  ScriptTableRef t = state->GetTable("t");
  ScriptValues held = state->RunChunk("return t, f");
  EXPECT_EQ(f.Call().at(0).ToNumber(), 1);

  state->Dispose();
  EXPECT_FALSE(f.IsAlive());
  EXPECT_FALSE(t.IsAlive());
  EXPECT_TRUE(f.Call().empty());
  EXPECT_TRUE(t.Get("x").IsNil());
  t.Set("x", 2);
  EXPECT_EQ(t.Length(), 0);
  EXPECT_TRUE(t.ToEntries().empty());
  // The count is let go after Lua has closed, so this release must not reach into the old
  // registry.
  f.Dispose();

  state.reset();  // the core is gone too
  EXPECT_FALSE(f.IsAlive());
  EXPECT_TRUE(held[1].ToFunction().Call().empty());
  EXPECT_TRUE(t.Get("x").IsNil());
  held.clear();  // releasing after the state is gone touches nothing
}

}  // namespace

TEST_F(ScriptRefTest, TwoReferencesToOneFunctionHoldTheSameValue) {
  state.RunChunk("function f() end; function g() end");
  ScriptFunctionRef a = Eval("f").ToFunction(), b = Eval("f").ToFunction(), c = Eval("g").ToFunction();
  // SameAs compares the references, which copies share; HoldsSameValue compares the Lua values
  // behind them.
  EXPECT_FALSE(a.SameAs(b));  // each push makes its own reference
  EXPECT_TRUE(a.HoldsSameValue(b));
  EXPECT_FALSE(a.HoldsSameValue(c));
  EXPECT_FALSE(a.HoldsSameValue(ScriptFunctionRef()));
  luakit::ScriptState other;
  other.RunChunk("function f() end");
  // The same name and source in another state still make a different function, and the answer is
  // false, not an error.
  EXPECT_FALSE(a.HoldsSameValue(luakittest::RunFirst(other, "return f").ToFunction()));
  EXPECT_EQ(state.GetTop(), 0);
}
