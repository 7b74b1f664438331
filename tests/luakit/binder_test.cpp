#include "luakit/Binder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>

#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"
#include "tests/luakit/LuaRun.h"

using namespace luakit;
using ::testing::HasSubstr;

namespace {

struct Counter {
  Counter() = default;
  explicit Counter(int start) : value(start) {}
  Counter(const std::string& label, int start) : value(start), label(label) {}
  int value = 0;
  int step = 1;
  std::string label;
  int Add(int n) { return value += n * step; }
  int Get() const { return value; }
  static int Twice(int n) { return 2 * n; }
  bool operator==(const Counter& o) const { return value == o.value; }
};

struct Shape {
  virtual ~Shape() = default;
  virtual std::string Kind() const { return "shape"; }
  std::string name = "s";
};
struct Circle : Shape {
  std::string Kind() const override { return "circle"; }
  double radius = 2;
};

enum class Color { Red = 1, Green = 2 };

class BinderTest : public luakittest::LuaRun {
 protected:
  void RegisterCounter() {
    Class<Counter>(state, "Counter")
        .Constructor<>()
        .Constructor<int>()
        .Constructor<std::string, int>()
        .Method("Add", &Counter::Add)
        .Method("Get", &Counter::Get)
        .Static("Twice", &Counter::Twice)
        .Variable("step", &Counter::step)
        .ReadOnly("value", &Counter::value)
        .ReadOnly("label", [](const Counter& c) { return c.label; })
        .Equality()
        .ToString([](const Counter& c) { return "Counter(" + std::to_string(c.value) + ")"; });
  }
};

TEST_F(BinderTest, ClassesHaveConstructorsMethodsStaticsAndVariables) {
  RegisterCounter();
  EXPECT_EQ(Run("local c = Counter.New(5); c.step = 3; c:Add(2); return c:Get()").ToNumber(), 11);
  EXPECT_EQ(Run("return Counter.New().value").ToNumber(), 0);
  EXPECT_EQ(Run("return Counter.New('x', 4).label").ToStringView(), "x");
  EXPECT_EQ(Run("return Counter.Twice(21)").ToNumber(), 42);
  EXPECT_EQ(Run("return Counter.New(1).Add == Counter.Add").ToBool(), true);  // methods live on the class
  EXPECT_EQ(Run("return tostring(Counter.New(9))").ToStringView(), "Counter(9)");
  EXPECT_TRUE(Run("return Counter.New(3) == Counter.New(3)").ToBool());
  EXPECT_FALSE(Run("return Counter.New(3) == Counter.New(4)").ToBool());
  EXPECT_TRUE(Run("return Counter.New().missing == nil").ToBool());
}

TEST_F(BinderTest, ObjectsCrossBackToCpp) {
  RegisterCounter();
  auto v = Run("local c = Counter.New(4); c:Add(1); return c");
  auto counter = v.ToUserdata<Counter>();
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->value, 5);
  auto shared = std::make_shared<Counter>(10);
  auto add = Run("return function(c, n) c:Add(n); return c end").ToFunction();
  auto back = add.Call({ScriptValue::FromObject(shared), 5});
  EXPECT_EQ(shared->value, 15);  // shared, not copied
  EXPECT_EQ(back.at(0).ToUserdata<Counter>(), shared);
}

TEST_F(BinderTest, WritingAReadOnlyOrUnknownPropertyIsAnError) {
  RegisterCounter();
  EXPECT_THAT(ErrorOf("Counter.New().value = 3"), HasSubstr("property 'value' of Counter is read-only"));
  EXPECT_THAT(ErrorOf("Counter.New().nothing = 3"), HasSubstr("Counter has no property 'nothing'"));
  EXPECT_THAT(ErrorOf("Counter.New().step = 'x'"), HasSubstr("bad value for 'Counter.step' (number expected, got string)"));
}

TEST_F(BinderTest, OverloadsAreChosenByCountThenTypesInDeclaredOrder) {
  Module(state, "Pick")
      .Function("f", [] { return std::string("none"); })
      .Function("f", [](int) { return std::string("int"); })
      .Function("f", [](double) { return std::string("double"); })  // shadowed by int: declared later
      .Function("f", [](const std::string&) { return std::string("string"); })
      .Function("f", [](bool) { return std::string("bool"); })
      .Function("f", [](int, const std::string&) { return std::string("int,string"); })
      .Function("f", [](const std::string&, int) { return std::string("string,int"); })
      .Function("f", [](ScriptTableRef) { return std::string("table"); });
  struct Case {
    const char* call;
    const char* chosen;
  } cases[] = {
      {"Pick.f()", "none"},           {"Pick.f(1)", "int"},         {"Pick.f(1.5)", "int"},
      {"Pick.f('a')", "string"},      {"Pick.f(true)", "bool"},     {"Pick.f(1, 'a')", "int,string"},
      {"Pick.f('a', 1)", "string,int"}, {"Pick.f({})", "table"},   {"Pick.f(nil)", "table"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(std::string("return ") + c.call).ToStringView(), c.chosen) << c.call;
  std::string err = ErrorOf("Pick.f(1, 2)");
  EXPECT_THAT(err, HasSubstr("no overload of 'Pick.f' takes (number, number)"));
  EXPECT_THAT(err, HasSubstr("Pick.f(number, string)"));
  EXPECT_THAT(ErrorOf("Pick.f(1, 2, 3)"), HasSubstr("no overload"));
}

TEST_F(BinderTest, WrongArgumentCountsAndTypesAreCleanErrors) {
  RegisterCounter();
  Module(state, "M")
      .Function("two", [](int a, int b) { return a + b; })
      .Function("opt", [](int a, std::optional<int> b) { return a + b.value_or(100); })
      .Function("text", [](const std::string& s) { return s; })
      .Function("int32", [](int32_t a) { return a; });
  struct Case {
    const char* chunk;
    const char* error;
  } cases[] = {
      {"M.two(1, 2, 3)", "'M.two' takes 2 arguments, got 3"},
      {"M.two(1)", "'M.two' takes 2 arguments, got 1"},
      {"M.two(1, 'x')", "bad argument #2 to 'M.two' (number expected, got string)"},
      {"M.opt()", "'M.opt' takes 1 to 2 arguments, got 0"},
      {"M.text(5)", "bad argument #1 to 'M.text' (string expected, got number)"},
      {"M.two(1e300, 1)", "number out of range"},
      // Just past the 32-bit range on either side: refused, never wrapped to INT_MIN.
      {"M.int32(2^31)", "number out of range"},
      {"M.int32(-2^31 - 1)", "number out of range"},
      {"M.int32(0/0)", "number out of range"},
      {"Counter.New(1):Add(1, 2)", "'Counter:Add' takes 1 argument, got 2"},
      {"Counter.New(1):Add()", "'Counter:Add' takes 1 argument, got 0"},
      {"Counter.New(1).Add(1)", "'Counter:Add' needs an object: call it with ':'"},
      {"Counter.Add({}, 1)", "bad self for 'Counter:Add' (Counter expected, got table; call it with ':'"},
      {"Counter.New(1, 2, 3, 4)", "no overload of 'Counter.New'"},
  };
  for (const auto& c : cases) EXPECT_THAT(ErrorOf(c.chunk), HasSubstr(c.error)) << c.chunk;
  EXPECT_EQ(Run("return M.int32(2^31 - 1)").ToNumber(), 2147483647.0);
  EXPECT_EQ(Run("return M.int32(-2^31)").ToNumber(), -2147483648.0);
  EXPECT_EQ(Run("return M.opt(1)").ToNumber(), 101);
  EXPECT_EQ(Run("return M.opt(1, 2)").ToNumber(), 3);
  EXPECT_EQ(Run("return M.opt(1, nil)").ToNumber(), 101);
  // A script can catch them like any Lua error, with the calling line in the message.
  auto r = state.RunChunk("local ok, e = pcall(M.two, 1)\nreturn ok, e");
  EXPECT_FALSE(r.at(0).ToBool());
  EXPECT_THAT(std::string(r.at(1).ToStringView()), HasSubstr("takes 2 arguments"));
  EXPECT_THAT(ErrorOf("\n\nM.two(1)"), HasSubstr(":3:"));
  EXPECT_EQ(state.GetTop(), 0);
}

TEST_F(BinderTest, SelfOfAnotherClassIsRefused) {
  RegisterCounter();
  Class<Shape>(state, "Shape").Constructor<>().Method("Kind", &Shape::Kind);
  EXPECT_THAT(ErrorOf("local s = Shape.New(); Counter.Get(s)"),
              HasSubstr("bad self for 'Counter:Get' (Counter expected, got Shape"));
}

TEST_F(BinderTest, ExceptionsInBoundFunctionsBecomeLuaErrors) {
  Module(state, "Fail")
      .Function("runtime", [] { throw std::runtime_error("disk on fire"); })
      .Function("logic", [](int n) -> int { throw std::out_of_range("index " + std::to_string(n)); })
      .Function("nested", [this] { state.RunChunk("error('inner failure', 0)"); })
      .Function("odd", [] { throw 42; });
  EXPECT_THAT(ErrorOf("Fail.runtime()"), HasSubstr("disk on fire"));
  auto r = state.RunChunk("local ok, e = pcall(Fail.logic, 4); return ok, e");
  EXPECT_FALSE(r.at(0).ToBool());
  EXPECT_THAT(std::string(r.at(1).ToStringView()), HasSubstr("index 4"));
  // A script error from C++ inside a bound function passes through as the same message.
  EXPECT_EQ(ErrorOf("Fail.nested()"), "inner failure");
  // Even an exception that is not a std::exception is a Lua error, not a crash.
  EXPECT_THAT(ErrorOf("Fail.odd()"), HasSubstr("exception"));
  EXPECT_EQ(Run("return 'alive'").ToStringView(), "alive");
}

TEST_F(BinderTest, ByteStringsKeepEmbeddedZeros) {
  Module(state, "Bytes")
      .Function("Reverse",
                [](std::vector<uint8_t> b) {
                  std::reverse(b.begin(), b.end());
                  return b;
                })
      .Function("Size", [](std::span<const uint8_t> b) { return b.size(); })
      .Function("Echo", [](const std::string& s) { return s; });
  auto r = state.RunChunk("local s = 'a\\0b\\0\\255'; return Bytes.Reverse(s), Bytes.Size(s), Bytes.Echo(s)");
  EXPECT_EQ(r.at(0).ToStringView(), std::string_view("\xff\0b\0a", 5));
  EXPECT_EQ(r.at(1).ToNumber(), 5);
  EXPECT_EQ(r.at(2).ToStringView(), std::string_view("a\0b\0\xff", 5));
  std::vector<uint8_t> blob = {0, 1, 0, 2};
  auto len = Run("return function(s) return #s, s end").ToFunction().Call({ScriptValue(blob)});
  EXPECT_EQ(len.at(0).ToNumber(), 4);
  EXPECT_EQ(len.at(1).ToBytes(), blob);
}

TEST_F(BinderTest, LuaFunctionsBecomeDelegates) {
  std::function<int(int, const std::string&)> stored;
  std::function<void()> onDone;
  std::function<bool()> check;
  Module(state, "Events")
      .Function("Store", [&](std::function<int(int, const std::string&)> f) { stored = std::move(f); })
      .Function("OnDone", [&](std::function<void()> f) { onDone = std::move(f); })
      .Function("Check", [&](std::function<bool()> f) { check = std::move(f); })
      .Function("Adder", [](int base) { return std::function<int(int)>([base](int x) { return base + x; }); });
  state.RunChunk(R"(
    done = 0
    Events.Store(function(n, s) return n * 2 + #s end)
    Events.OnDone(function() done = done + 1 end)
    Events.Check(function() return nil end)
  )");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored(20, "ab"), 42);
  onDone();
  onDone();
  EXPECT_EQ(Run("return done").ToNumber(), 2);
  EXPECT_FALSE(check());  // nil is false
  EXPECT_EQ(Run("local add = Events.Adder(10); return add(5)").ToNumber(), 15);
  EXPECT_THAT(ErrorOf("Events.Adder(1)('x')"), HasSubstr("number expected, got string"));

  state.RunChunk("Events.Store(function() error('callback broke') end)");
  try {
    stored(1, "");
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_THAT(e.message(), HasSubstr("callback broke"));
  }
  state.RunChunk("Events.Store(function() return 'not a number' end)");
  EXPECT_THROW(stored(1, ""), ScriptError);
  EXPECT_EQ(state.GetTop(), 0);

  state.Dispose();
  EXPECT_EQ(stored(1, "x"), 0);  // the state is gone: not called, default result
  onDone();
}

TEST_F(BinderTest, DelegatesOutliveTheirStateSafely) {
  std::function<int()> keep;
  {
    ScriptState local;
    Module(local, "K").Function("Keep", [&](std::function<int()> f) { keep = std::move(f); });
    local.RunChunk("K.Keep(function() return 1 end)");
    EXPECT_EQ(keep(), 1);
  }
  EXPECT_EQ(keep(), 0);
  keep = nullptr;
}

TEST_F(BinderTest, BaseClassesShareMembersAndObjectsPushAsTheirDynamicClass) {
  Class<Shape>(state, "Shape").Constructor<>().Method("Kind", &Shape::Kind).Variable("name", &Shape::name);
  Class<Circle>(state, "Circle").Base<Shape>().Constructor<>().Variable("radius", &Circle::radius);
  Module(state, "Shapes")
      .Function("Make", []() -> std::shared_ptr<Shape> { return std::make_shared<Circle>(); })
      .Function("KindOf", [](const Shape& s) { return s.Kind(); })
      .Function("Radius", [](std::shared_ptr<Circle> c) { return c ? c->radius : -1.0; });
  EXPECT_EQ(Run("local c = Circle.New(); c.name = 'round'; return c:Kind() .. ' ' .. c.name").ToStringView(),
            "circle round");
  EXPECT_EQ(Run("return Shapes.KindOf(Circle.New())").ToStringView(), "circle");
  EXPECT_EQ(Run("local s = Shapes.Make(); return luakit.typename(s), s.radius").ToStringView(), "Circle");
  EXPECT_EQ(Run("return Shapes.Radius(Shapes.Make())").ToNumber(), 2);
  EXPECT_EQ(Run("return Shapes.Radius(nil)").ToNumber(), -1);
  EXPECT_THAT(ErrorOf("Shapes.Radius(Shape.New())"), HasSubstr("Circle expected, got Shape"));
  EXPECT_EQ(Run("return Circle.Kind == Shape.Kind").ToBool(), true);
  auto v = Run("return Circle.New()");
  EXPECT_TRUE(v.ToUserdata<Shape>());
  EXPECT_TRUE(v.ToUserdata<Circle>());
}

TEST_F(BinderTest, TheSameSharedObjectIsTheSameLuaValue) {
  RegisterCounter();
  auto shared = std::make_shared<Counter>(1);
  Module(state, "Hold").Function("Get", [shared] { return shared; });
  EXPECT_TRUE(Run("return rawequal(Hold.Get(), Hold.Get())").ToBool());
  EXPECT_EQ(Run("local t = {}; t[Hold.Get()] = 'v'; return t[Hold.Get()]").ToStringView(), "v");
  EXPECT_FALSE(Run("return rawequal(Counter.New(1), Counter.New(1))").ToBool());
}

TEST_F(BinderTest, StaticPropertiesConstantsAndEnums) {
  int volume = 3;
  Module(state, "Audio")
      .Property("volume", [&] { return volume; }, [&](int v) { volume = v; })
      .ReadOnly("max", [] { return 10; })
      .Constant("name", "mixer");
  Enum<Color>(state, "Hue").Value("Red", Color::Red).Value("Green", Color::Green);
  Module(state, "Paint").Function("Is", [](Color c) { return c == Color::Green; });
  EXPECT_EQ(Run("Audio.volume = Audio.volume + Audio.max; return Audio.volume").ToNumber(), 13);
  EXPECT_EQ(volume, 13);
  EXPECT_EQ(Run("return Audio.name").ToStringView(), "mixer");
  EXPECT_THAT(ErrorOf("Audio.max = 1"), HasSubstr("Audio.max is read-only"));
  EXPECT_EQ(Run("return Hue.Green").ToNumber(), 2);
  EXPECT_TRUE(Run("return Paint.Is(Hue.Green)").ToBool());
  EXPECT_EQ(Run("Audio.extra = 5; return Audio.extra").ToNumber(), 5);  // scripts may extend tables
}

TEST_F(BinderTest, ContainersTravelAsTables) {
  Module(state, "C")
      .Function("Sum", [](const std::vector<int>& v) {
        int s = 0;
        for (int x : v) s += x;
        return s;
      })
      .Function("Keys", [](const std::map<std::string, int>& m) {
        std::vector<std::string> k;
        for (auto& [key, _] : m) k.push_back(key);
        return k;
      })
      .Function("Pair", [] { return std::tuple<int, std::string>(1, "one"); });
  EXPECT_EQ(Run("return C.Sum({1, 2, 3})").ToNumber(), 6);
  EXPECT_EQ(Run("return table.concat(C.Keys({ b = 1, a = 2 }), ',')").ToStringView(), "a,b");
  EXPECT_THAT(ErrorOf("C.Sum({1, 'x'})"), HasSubstr("bad element #2 (number expected, got string)"));
  EXPECT_THAT(ErrorOf("C.Keys({ 1 })"), HasSubstr("bad key"));
  auto r = state.RunChunk("return C.Pair()");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].ToStringView(), "one");
}

TEST_F(BinderTest, RegistrationMistakesAreReported) {
  RegisterCounter();
  EXPECT_THROW(Class<Counter>(state, "Other"), BindError);
  EXPECT_THROW(Class<Circle>(state, "Circle").Base<Shape>(), BindError);  // base not registered
  EXPECT_THROW(Module(state, "Counter"), BindError);
  EXPECT_THROW(Class<Counter>(state, "Counter").Static("Add", [] {}), BindError);  // Add is a method
  // Reopening a class adds members.
  Class<Counter>(state, "Counter").Method("Reset", [](Counter& c) { c.value = 0; });
  EXPECT_EQ(Run("local c = Counter.New(5); c:Reset(); return c.value").ToNumber(), 0);
}

}  // namespace

namespace {

TEST_F(BinderTest, AnErrorPassingBackThroughCppIsReportedOnce) {
  luakit::ScriptError::SetHook(nullptr);
  std::vector<std::string> seen;
  luakit::ScriptError::SetHook([&](const ScriptError& e) { seen.push_back(e.message()); });
  Module(state, "Host").Function("RunInner", [this] { state.RunChunk("error('inner', 0)"); });
  EXPECT_THROW(state.RunChunk("Host.RunInner()"), ScriptError);
  EXPECT_EQ(seen, (std::vector<std::string>{"inner"}));
  // Caught by the script in between, a later failure of its own is reported.
  EXPECT_THROW(state.RunChunk("pcall(Host.RunInner); error('outer', 0)"), ScriptError);
  EXPECT_EQ(seen, (std::vector<std::string>{"inner", "inner", "outer"}));
  luakit::ScriptError::SetHook(nullptr);
}

TEST_F(BinderTest, BoundFunctionsWorkInsideCoroutines) {
  RegisterCounter();
  std::function<int(int)> keep;
  Module(state, "Co").Function("Keep", [&](std::function<int(int)> f) { keep = std::move(f); });
  auto r = state.RunChunk(R"(
    local co = coroutine.create(function(start)
      local c = Counter.New(start)
      Co.Keep(function(x) return x + c.value end)
      local step = coroutine.yield(c:Add(1))
      return c:Add(step), luakit.typename(c)
    end)
    local _, first = coroutine.resume(co, 10)
    local _, second, name = coroutine.resume(co, 5)
    return first, second, name
  )");
  EXPECT_EQ(r.at(0).ToNumber(), 11);
  EXPECT_EQ(r.at(1).ToNumber(), 16);
  EXPECT_EQ(r.at(2).ToStringView(), "Counter");
  EXPECT_EQ(keep(1), 17);
}

TEST_F(BinderTest, AnUnregisteredObjectCannotCrossAndSaysSo) {
  struct Unbound {};
  auto f = Run("return function(x) return x end").ToFunction();
  try {
    f.Call({ScriptValue::FromObject(std::make_shared<Unbound>())});
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_THAT(e.message(), HasSubstr("not registered"));
  }
  EXPECT_EQ(state.GetTop(), 0);
}

}  // namespace
