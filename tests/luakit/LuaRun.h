#pragma once
// Running Lua chunks in a test: the first result of a chunk, the message of the error it raises, and
// a fixture with a fresh script state per test (or an engine player and then a state, for tests
// whose scripts reach engine objects). A test that builds its state with options of its own uses
// the free functions on it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/Player.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"

namespace luakittest {

// The chunk's first result; nil when it returns none.
inline luakit::ScriptValue RunFirst(luakit::ScriptState& state, std::string_view chunk) {
  auto r = state.RunChunk(chunk);
  return r.empty() ? luakit::ScriptValue() : r.front();
}

// The message of the script error the chunk raises, or "(no error)".
inline std::string ErrorOf(luakit::ScriptState& state, std::string_view chunk) {
  try {
    state.RunChunk(chunk);
  } catch (const luakit::ScriptError& e) {
    return e.message();
  }
  return "(no error)";
}

// A fresh script state per test.
class LuaRun : public ::testing::Test {
 protected:
  luakit::ScriptState state;
  luakit::ScriptValue Run(std::string_view chunk) { return RunFirst(state, chunk); }
  std::string ErrorOf(std::string_view chunk) { return luakittest::ErrorOf(state, chunk); }
  // The value of one Lua expression.
  luakit::ScriptValue Eval(std::string_view expression) {
    return state.RunChunk("return " + std::string(expression)).at(0);
  }
};

// Holds the player that EngineLuaRun makes before its state.
struct RunningPlayer {
  engine::Player player;
};

// An engine player, then a fresh script state; the state goes first at the end.
class EngineLuaRun : protected RunningPlayer, public LuaRun {};

}  // namespace luakittest
