#include "luakit/ScriptError.h"

#include <mutex>

namespace luakit {

namespace {
// The hook is set once by the host at start; the mutex only keeps a late change well-defined.
std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}
ScriptError::Hook& HookSlot() {
  static ScriptError::Hook hook;
  return hook;
}
ScriptError::PassageHook& PassageSlot() {
  static ScriptError::PassageHook hook;
  return hook;
}
}  // namespace

ScriptError::ScriptError(std::string message, std::string stackText)
    : std::runtime_error(message), message_(std::move(message)), stackText_(std::move(stackText)) {}

void ScriptError::SetHook(Hook hook) {
  std::lock_guard lock(HookMutex());
  HookSlot() = std::move(hook);
}

bool ScriptError::HasHook() {
  std::lock_guard lock(HookMutex());
  return static_cast<bool>(HookSlot());
}

void ScriptError::Notify(const ScriptError& error) {
  Hook hook;
  {
    std::lock_guard lock(HookMutex());
    hook = HookSlot();
  }
  if (!hook) return;
  try {
    hook(error);
  } catch (...) {
  }
}

void ScriptError::Raise(std::string message, std::string stackText) {
  ScriptError error(std::move(message), std::move(stackText));
  Notify(error);
  NotePassage(error, Passage::IntoHost);
  throw error;
}

void ScriptError::SetPassageHook(PassageHook hook) {
  std::lock_guard lock(HookMutex());
  PassageSlot() = std::move(hook);
}

void ScriptError::NotePassage(const ScriptError& error, Passage passage) {
  PassageHook hook;
  {
    std::lock_guard lock(HookMutex());
    hook = PassageSlot();
  }
  if (!hook) return;
  try {
    hook(error, passage);
  } catch (...) {
  }
}

}  // namespace luakit
