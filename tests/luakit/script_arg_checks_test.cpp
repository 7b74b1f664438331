// The parameter and result types whose checks name the argument by its place: each on one module
// function, called with good and bad arguments; every message is checked as scripts see it.
#include "luakit/ScriptArgChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "luakit/Binder.h"
#include "tests/luakit/LuaRun.h"

using namespace luakit;
using engine::GameObject;
using engine::Transform;

namespace {

// Bound as a class but no engine object. It stands for userdata that the checks for engine objects
// must tell apart from a GameObject or a Transform.
struct Point {
  double x = 0;
};

// One call and its outcome. The chunk must be a Lua expression, since the test wraps it either in
// tostring(...) or in an assignment.
struct Case {
  const char* chunk;
  const char* result;  // tostring of the expression, or the end of the error message
  bool error = false;
};

// GoogleTest finds this overload through the namespace of Case and shows the script text for a
// parameter instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.chunk; }

class ScriptArgChecksTest : public luakittest::EngineLuaRun, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    Class<Point>(state, "Point").Constructor<>().Variable("x", &Point::x);
    // Opens GameObject again under its existing name, which adds Named and keeps members such as
    // transform. The object itself is argument #1, so a missing suffix in go:Named() is reported
    // as #2.
    Class<GameObject>(state, "GameObject").Method("Named", [](Self<GameObject> go, const Text& suffix, Rest) {
      return go->name() + suffix.value;
    });
    // Each function returns something that shows how its argument was read: the name of the object
    // found, "null" or "none" for an absent one, or the converted number.
    Module(state, "C")
        .Function("live", [](Live<GameObject> go, Rest) { return go->name(); })
        .Function("liveOrNull", [](LiveOrNull<Transform> t) { return t.object ? t.object->gameObject()->name() : "null"; })
        .Function("objectOrNull", [](ObjectOrNull<GameObject> go, Rest) { return go.object ? go.object->name() : "null"; })
        .Function("transformOf", [](TransformOf t) { return t.transform->gameObject()->name(); })
        .Function("luaObject", [](std::optional<LuaObject<Transform>> t) { return t ? t->object->gameObject()->name() : "none"; })
        .Function("strictSum", [](StrictNumber a, StrictNumber b) { return a.value + b.value; })
        .Function("strictInt", [](StrictInt32 n) { return n.value; })
        .Function("luaNumber", [](LuaNumber n) { return n.value; })
        .Function("luaInteger", [](LuaInteger n) { return static_cast<double>(n.value); })
        .Function("luaInt32", [](LuaInt32 n) { return n.value; })
        .Function("luaFunction", [](LuaFunction f) { return f.function.IsAlive() ? "function" : "none"; })
        .Function("plain",
                  [](PlainValue v) { return v.IsOther() ? "other " + v.otherType : std::string(v.value.TypeName()); })
        .Function("asIs", [](AsIs<Point> p, Rest) { return p.value.x; })
        .Function("doubled",
                  [](TableArray<double> t) {
                    // An element that is not a number reads as 0 and is skipped, so it stays in
                    // the Lua table as it was. For {1, 'x', 3} only indexes 0 and 2 are set, which
                    // gives 2, 'x', 6.
                    for (size_t i = 0; i < t.values().size(); ++i)
                      if (t.values()[i] != 0) t.Set(i, t.values()[i] * 2);
                    // Returns the caller's own table and not a new one; a case below compares the
                    // two with ==.
                    return t;
                  })
        .Function("maybe", [](bool some) { return MaybeResult<std::string>{some ? std::optional<std::string>("x") : std::nullopt}; })
        .Function("thread", [this](bool some) { return MainThreadOf{some ? &state : nullptr}; });
    // These globals are what the cases mean by go and child. The names 'g' and 'c' are the results
    // they expect.
    Run("go = GameObject.New('g'); child = GameObject.New('c'); child.transform:SetParent(go.transform)");
  }
};

TEST_P(ScriptArgChecksTest, ReadsOrRefusesAsScriptsExpect) {
  const Case& c = GetParam();
  if (c.error) {
    // Assigning to a local turns the expression into a statement. Only the end of the message is
    // compared, because it begins with the chunk's name, which differs from case to case.
    EXPECT_THAT(ErrorOf(std::string("local _ = ") + c.chunk), ::testing::EndsWith(c.result));
  } else {
    EXPECT_EQ(Eval(std::string("tostring(") + c.chunk + ")").ToStringView(), c.result);
  }
  // Holds for both branches: neither a converted result nor a refused argument may leave a value
  // on the stack.
  EXPECT_EQ(state.GetTop(), 0);
}

#define AT "\"]:1: "
// LiveOrNull and ObjectOrNull differ in how they treat wrong values. LiveOrNull reads nil and a
// Point as null but refuses a live GameObject or a number, while ObjectOrNull gives null for a
// table or a Transform too. Of these types only LuaObject has the function's name in its message.
INSTANTIATE_TEST_SUITE_P(
    Objects, ScriptArgChecksTest,
    ::testing::Values(Case{"C.live(go, 1, {})", "g"},
                      Case{"C.live()", AT "bad argument #1 (GameObject expected (a live object))", true},
                      Case{"C.live(go.transform)", AT "bad argument #1 (GameObject expected (a live object))", true},
                      Case{"go:Named('!', 2)", "g!"},
                      Case{"go.Named({}, '!')", AT "bad argument #1 (GameObject expected (a live object))", true},
                      Case{"go:Named()", AT "bad argument #2 (string expected, got no value)", true},
                      Case{"C.liveOrNull(nil)", "null"},
                      Case{"C.liveOrNull(child.transform)", "c"},
                      Case{"C.liveOrNull(Point.New())", "null"},
                      Case{"C.liveOrNull(go)", AT "bad argument #1 (Transform expected (a live object))", true},
                      Case{"C.liveOrNull(5)", AT "bad argument #1 (Transform expected (a live object))", true},
                      Case{"C.objectOrNull(go, 2)", "g"},
                      Case{"C.objectOrNull({})", "null"},
                      Case{"C.objectOrNull(go.transform)", "null"},
                      Case{"C.transformOf(go)", "g"},
                      Case{"C.transformOf(child.transform)", "c"},
                      Case{"C.transformOf('go')", AT "bad argument #1 (Transform or GameObject expected)", true},
                      Case{"C.luaObject(nil)", "none"},
                      Case{"C.luaObject(child.transform)", "c"},
                      Case{"C.luaObject(go)", AT "bad argument #1 to 'luaObject' (Transform expected)", true}));

// The Strict types refuse numeric strings, the Lua types convert them. Fractions are refused by
// StrictInt32 but cut toward zero by the others, so 7.9 gives 7 and '-3.5' gives -3. The 32-bit
// limits are tested at their edges: -2^31 is the lowest value that fits, 2^31 is one more than the
// highest, and 0/0 is NaN, which has no integer value.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ScriptArgChecksTest,
    ::testing::Values(Case{"C.strictSum(1, 2.5)", "3.5"},
                      Case{"C.strictSum('1', 2)", AT "bad argument #1 (number expected)", true},
                      Case{"C.strictSum(1)", AT "bad argument #2 (number expected)", true},
                      Case{"C.strictInt(-2^31)", "-2147483648"},
                      Case{"C.strictInt(1.5)", AT "bad argument #1 (32-bit integer expected)", true},
                      Case{"C.strictInt(2^31)", AT "bad argument #1 (32-bit integer expected)", true},
                      Case{"C.strictInt(0/0)", AT "bad argument #1 (32-bit integer expected)", true},
                      Case{"C.strictInt({})", AT "bad argument #1 (number expected)", true},
                      Case{"C.luaNumber('2.5')", "2.5"},
                      Case{"C.luaNumber({})", AT "bad argument #1 to 'luaNumber' (number expected, got table)", true},
                      Case{"C.luaNumber()", AT "bad argument #1 to 'luaNumber' (number expected, got no value)", true},
                      Case{"C.luaInteger(7.9)", "7"},
                      Case{"C.luaInteger('x')", AT "bad argument #1 to 'luaInteger' (number expected, got string)", true},
                      Case{"C.luaInt32('-3.5')", "-3"},
                      Case{"C.luaInt32(2^31)", AT "bad argument #1 to 'luaInt32' (32-bit integer expected)", true},
                      Case{"C.luaInt32(0/0)", AT "bad argument #1 to 'luaInt32' (32-bit integer expected)", true}));

// LuaFunction treats nil and a missing argument alike. PlainValue carries nil, numbers, strings
// and booleans, and for the rest only a type name: a live engine object gives its class, a Point
// just "userdata". AsIs words its error without an argument place.
INSTANTIATE_TEST_SUITE_P(
    Values, ScriptArgChecksTest,
    ::testing::Values(Case{"C.luaFunction(print)", "function"},
                      Case{"C.luaFunction(nil)", "none"},
                      Case{"C.luaFunction()", "none"},
                      Case{"C.luaFunction(1)", AT "bad argument #1 to 'luaFunction' (function expected, got number)", true},
                      Case{"C.plain()", "nil"},
                      Case{"C.plain(12)", "number"},
                      Case{"C.plain('x')", "string"},
                      Case{"C.plain(false)", "boolean"},
                      Case{"C.plain({})", "other table"},
                      Case{"C.plain(go.transform)", "other Transform"},
                      Case{"C.plain(Point.New())", "other userdata"},
                      Case{"C.plain(coroutine.create(print))", "other thread"},
                      Case{"C.asIs(Point.New(), 1)", "0"},
                      Case{"C.asIs({})", AT "Point expected, got table", true},
                      Case{"C.asIs()", AT "Point expected, got no value", true},
                      Case{"(function() local t = {1, 'x', 3} return C.doubled(t) == t and t[1] .. t[2] .. t[3] end)()", "2x6"},
                      Case{"#C.doubled({})", "0"},
                      Case{"C.doubled(5)", AT "bad argument #1 (table of number expected)", true},
                      Case{"C.doubled()", AT "bad argument #1 (table of number expected)", true}));

// select('#', ...) counts results, which tells a call that returned nothing from one that returned
// nil. Both false cases must give 0.
INSTANTIATE_TEST_SUITE_P(
    Results, ScriptArgChecksTest,
    ::testing::Values(Case{"select('#', C.maybe(true))", "1"},
                      Case{"C.maybe(true)", "x"},
                      Case{"select('#', C.maybe(false))", "0"},
                      Case{"type(C.thread(true))", "thread"},
                      Case{"select('#', C.thread(false))", "0"}));
#undef AT

// A destroyed object reads as no live object, and null where nil is allowed.
TEST_F(ScriptArgChecksTest, ADestroyedObjectIsNoLiveObject) {
  // The global must be stored while the child is alive, because the checks need a userdata that
  // outlasts its transform.
  Run("t = child.transform");
  // Destroying the game object takes its transform along, so t is now stale.
  engine::Object::DestroyImmediate(engine::GameObject::Find("c").get());
  EXPECT_THAT(ErrorOf("local _ = C.luaObject(t)"), ::testing::EndsWith("bad argument #1 to 'luaObject' (Transform expected)"));
  // A live object of the wrong type is refused here, but a destroyed one passes as null.
  EXPECT_EQ(Eval("C.liveOrNull(t)").ToStringView(), "null");
  EXPECT_EQ(Eval("C.objectOrNull(t)").ToStringView(), "null");
  // While alive the same value reads "other Transform"; once destroyed, its class name is no
  // longer given.
  EXPECT_EQ(Eval("C.plain(t)").ToStringView(), "other userdata");
  EXPECT_THAT(ErrorOf("local _ = C.transformOf(t)"), ::testing::EndsWith("bad argument #1 (Transform or GameObject expected)"));
}

// Overloads are chosen by what each type takes, before any of them converts.
TEST_F(ScriptArgChecksTest, OverloadsAreChosenByWhatEachTypeTakes) {
  // Several of these types accept the same value, so the cases show which overload wins. 3 fits
  // both StrictInt32 and StrictNumber and goes to the int one, while 2.5 is refused by StrictInt32
  // and goes to the number one. nil and a Point go to LiveOrNull, which takes them as null.
  Module(state, "O")
      .Function("pick", [](LiveOrNull<Transform>) { return "transform"; })
      .Function("pick", [](StrictInt32) { return "int"; })
      .Function("pick", [](StrictNumber) { return "number"; })
      .Function("pick", [](const std::string&) { return "text"; })
      .Function("pick", [](Live<GameObject>) { return "object"; })
      .Function("pick", [](TableArray<double>) { return "array"; });
  const std::pair<const char*, const char*> cases[] = {
      {"O.pick(child.transform)", "transform"}, {"O.pick(nil)", "transform"}, {"O.pick(Point.New())", "transform"},
      {"O.pick(3)", "int"},                     {"O.pick(2.5)", "number"},   {"O.pick('x')", "text"},
      {"O.pick(go)", "object"},                 {"O.pick({})", "array"},
  };
  for (const auto& [chunk, result] : cases) EXPECT_EQ(Eval(chunk).ToStringView(), result) << chunk;
  // None of the six parameter types takes a boolean, so the error lists the argument types instead
  // of blaming one argument.
  EXPECT_THAT(ErrorOf("local _ = O.pick(true)"), ::testing::HasSubstr("no overload of 'O.pick' takes (boolean)"));
}

}  // namespace
