#pragma once
// The error a script raises into C++: a Lua error (or a failed load, or too little stack) with
// the Lua stack text at the point of failure. The host installs a hook to log and report each
// error when the kit raises it; the kit itself only calls the hook and throws.
#include <functional>
#include <stdexcept>
#include <string>

namespace luakit {

class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::string message, std::string stackText);

  const std::string& message() const { return message_; }
  const std::string& stackText() const { return stackText_; }
  const std::string& stack() const { return stackText_; }

  using Hook = std::function<void(const ScriptError&)>;
  // Called for every error the kit raises or reports; an empty hook removes it.
  static void SetHook(Hook hook);
  static bool HasHook();
  // Runs the hook (an exception from the hook is swallowed: reporting never masks the error).
  static void Notify(const ScriptError& error);
  // Notify, then throw.
  [[noreturn]] static void Raise(std::string message, std::string stackText);

  // An error crosses between Lua and C++: it reaches C++ code (raised there, or come back out of
  // Lua unchanged) or it is handed on into Lua, where the script's own pcall may catch it. Whoever
  // counts the errors no script caught follows these passages.
  enum class Passage { IntoHost, IntoLua };
  using PassageHook = std::function<void(const ScriptError&, Passage)>;
  static void SetPassageHook(PassageHook hook);
  static void NotePassage(const ScriptError& error, Passage passage);

 private:
  std::string message_;
  std::string stackText_;
};

}  // namespace luakit
