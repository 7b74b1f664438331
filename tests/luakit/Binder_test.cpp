#include "luakit/Binder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"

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

class BinderTest : public ::testing::Test {
 protected:
  ScriptState state;
  // Runs a chunk and returns its first result.
  ScriptValue Run(std::string_view text) {
    auto r = state.RunChunk(text);
    return r.empty() ? ScriptValue() : r.front();
  }
  // The error a chunk raises.
  std::string ErrorOf(std::string_view text) {
    try {
      state.RunChunk(text);
    } catch (const ScriptError& e) {
      return e.message();
    }
    return "(no error)";
  }
};

TEST_F(BinderTest, ClassWithConstructorsMethodsAndVariables) {
  Class<Counter>(state, "Counter")
      .Constructor<>()
      .Constructor<int>()
      .Method("Add", &Counter::Add)
      .Method("Get", &Counter::Get)
      .Static("Twice", &Counter::Twice)
      .Variable("step", &Counter::step)
      .ReadOnly("value", &Counter::value);
  EXPECT_EQ(Run("local c = Counter.New(5); c.step = 3; c:Add(2); return c:Get()").ToNumber(), 11);
  EXPECT_EQ(Run("return Counter.New().value").ToNumber(), 0);
  EXPECT_EQ(Run("return Counter.Twice(21)").ToNumber(), 42);
}

}  // namespace
