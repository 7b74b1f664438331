/*
 * Checks how script arguments become C++ parameters and how C++ results go back to Lua. The first
 * fixture binds small functions to a module A, and the tests call them from Lua expressions,
 * looking at the returned value or at the end of the error message. The last test goes one level
 * lower: raw functions that take the lua_State themselves and use the same conversions by hand.
 */
#include "luakit/ScriptArgs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "luakit/Binder.h"
#include "luakit/Lua.h"
#include "tests/luakit/LuaRun.h"

using namespace luakit;
using ::testing::HasSubstr;

namespace {

// Text, optional Text, Rest and Results on one module, with the hand-written check beside them.
class ScriptArgsTest : public luakittest::LuaRun {
 protected:
  void SetUp() override {
    Module(state, "A")
        .Function("text", [](const Text& t) { return t.value; })
        .Function("size", [](const Text& t) { return t.value.size(); })
        .Function("orEmpty", [](const std::optional<Text>& t) { return t ? t->value : std::string("<none>"); })
        .Function("second", [](const Text&, const Text& b) { return b.value; })
        .Function("loose", [](const Text& t, Rest) { return t.value; })
        .Function("count", [](Rest rest) { return rest.count(); })
        .Function("join", [](const Text& sep, Rest rest) {
          std::string out;
          // The separator goes in front of a value only once out holds text: 'a', 'b', 'c' with
          // ',' grows as a, then a,b, then a,b,c.
          for (const auto& v : rest.values()) out += (out.empty() ? "" : sep.value) + std::string(v.ToStringView());
          return out;
        })
        .Function("results", [](int n) {
          Results r;
          for (int i = 1; i <= n; ++i) r.values.emplace_back(i);
          return r;
        });
  }
};

TEST_F(ScriptArgsTest, TextTakesStringsAndNumbersWithEmbeddedZeros) {
  EXPECT_EQ(Eval("A.text('abc')").ToStringView(), "abc");
  EXPECT_EQ(Eval("A.text(12)").ToStringView(), "12");
  // The doubled backslash lets Lua see the escape \0, so the string is a, a zero byte and b. A
  // size of 3 shows that the text is not cut at the zero.
  EXPECT_EQ(Eval("A.size('a\\0b')").ToNumber(), 3);
  EXPECT_EQ(Eval("A.orEmpty(nil)").ToStringView(), "<none>");
  EXPECT_EQ(Eval("A.orEmpty()").ToStringView(), "<none>");
  EXPECT_EQ(Eval("A.orEmpty(7)").ToStringView(), "7");
  // A number passed as text is converted on a copy: the caller's value stays a number.
  EXPECT_EQ(Eval("(function() local n = 5; A.text(n); return type(n) end)()").ToStringView(), "number");
}

// The messages are those of the hand-written check: the argument by its place, no function name.
TEST_F(ScriptArgsTest, BadOrMissingTextReadsAsTheHandWrittenCheck) {
  struct Case {
    const char* chunk;
    const char* error;
  } cases[] = {
      {"A.text()", "bad argument #1 (string expected, got no value)"},
      {"A.text(nil)", "bad argument #1 (string expected, got nil)"},
      {"A.text({})", "bad argument #1 (string expected, got table)"},
      {"A.orEmpty(true)", "bad argument #1 (string expected, got boolean)"},
      {"A.second('a')", "bad argument #2 (string expected, got no value)"},
      {"A.loose()", "bad argument #1 (string expected, got no value)"},
  };
  for (const auto& c : cases) EXPECT_THAT(ErrorOf(c.chunk), ::testing::EndsWith(c.error)) << c.chunk;
  // Without a Rest parameter a surplus argument is an error, and this message does name the
  // function and the count it got.
  EXPECT_THAT(ErrorOf("A.text(1, 2)"), ::testing::AllOf(HasSubstr("'A.text' takes"), HasSubstr("got 2")));
  EXPECT_EQ(state.GetTop(), 0);
}

TEST_F(ScriptArgsTest, RestTakesAnyNumberOfFurtherArguments) {
  EXPECT_EQ(Eval("A.loose('x', 1, {}, nil, 'y')").ToStringView(), "x");
  EXPECT_EQ(Eval("A.count()").ToNumber(), 0);
  // Explicit nils count as arguments, even at the end of the list.
  EXPECT_EQ(Eval("A.count(nil, nil)").ToNumber(), 2);
  EXPECT_EQ(Eval("A.join(',', 'a', 'b', 'c')").ToStringView(), "a,b,c");
  EXPECT_EQ(Eval("A.join('-')").ToStringView(), "");
}

TEST_F(ScriptArgsTest, ResultsPushEveryValueAndNoneWhenEmpty) {
  EXPECT_EQ(Eval("select('#', A.results(0))").ToNumber(), 0);
  EXPECT_EQ(Eval("select('#', A.results(3))").ToNumber(), 3);
  // select(3, ...) starts at the third result, so this also checks the order.
  EXPECT_EQ(Eval("select(3, A.results(3))").ToNumber(), 3);
  // More results than the stack holds at a call are pushed after growing it.
  EXPECT_EQ(Eval("select('#', A.results(500))").ToNumber(), 500);
}

struct Point {
  double x = 0;
};

// A raw function reading and writing a bound value through the layer's own conversions.
int Shift(lua_State* L) {
  // Tests the type before converting, because ArgAs throws when the argument does not fit. For
  // another type the function returns 0, meaning no results, so Raw.Shift(5) gives an empty list.
  if (!IsArgOf<Point>(L, 1)) return 0;
  Point p = ArgAs<Point>(L, 1);
  // p is a local copy, so the caller's Point keeps its x and the raised value is only in the
  // pushed result.
  p.x += 1;
  return PushAs(L, p);
}

TEST_F(ScriptArgsTest, RawFunctionsConvertThroughTheLayer) {
  Class<Point>(state, "Point").Constructor<>().Variable("x", &Point::x);
  Module(state, "Raw").Raw("Shift", &Shift).Raw("Bad", [](lua_State* L) {
    try {
      // Called without a check to make it throw. The exception is caught inside the function and
      // its text is returned as an ordinary string.
      ArgAs<Point>(L, 1);
    } catch (const ArgumentError& e) {
      lua_pushstring(L, e.what());
      return 1;
    }
    return 0;
  });
  // A new Point has x = 0 and each of the two nested calls adds 1, which gives 2.
  EXPECT_EQ(Eval("Raw.Shift(Raw.Shift(Point.New())).x").ToNumber(), 2);
  EXPECT_EQ(Eval("select('#', Raw.Shift(5))").ToNumber(), 0);
  EXPECT_THAT(std::string(Eval("Raw.Bad({})").ToStringView()), HasSubstr("Point expected, got table"));
}

}  // namespace
