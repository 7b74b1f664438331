#pragma once
// Owns the run's one Lua state: made and prepared in Awake, started by Init; runs script files,
// calls global functions, creates the Lua instances behind bound components and forwards scene
// loads to the scripts.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/script/ScriptFileResolver.h"
#include "engine/Behaviour.h"
#include "engine/SceneManager.h"
#include "luakit/ScriptLooper.h"
#include "luakit/ScriptState.h"

namespace core {

class ScriptHost : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ScriptHost";
  std::string_view TypeName() const override { return kTypeName; }
  static ScriptHost* Instance() { return instance_.get(); }

  void Awake() override;
  void OnDestroy() override;

  void Init();
  luakit::ScriptValues RunFile(std::string_view name);
  luakit::ScriptValues RunChunk(std::string_view text);
  // None (and an error line) when the global function is missing.
  std::optional<luakit::ScriptValues> CallGlobal(std::string_view name, const luakit::ScriptValues& args = {});
  luakit::ScriptValues CreateInstance(std::string_view className, engine::GameObject* gameObject);
  void CollectGarbage();
  luakit::ScriptState* GetState() { return state_.get(); }
  void UnloadScriptBundles();
  void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);

  BundleScriptLoader* loader() { return loader_.get(); }
  luakit::ScriptLooper* looper() { return looper_.get(); }

  // The rule the kit uses for a game object: a bound, alive Lua table wins over the userdata.
  static luakit::ScriptTableRef TableOf(engine::GameObject& go);
  // Logs a script error with its stack and reports it once per run (not in the editor or in
  // resources mode, and only messages of at least 81 characters).
  static void OnScriptError(const luakit::ScriptError& error);
  // Counts the errors that reach the host uncaught: one handed on into Lua (a callback's error
  // passing back to the calling script) stops counting, as that script's pcall may catch it.
  static void OnScriptErrorPassage(const luakit::ScriptError& error, luakit::ScriptError::Passage passage);
  // The length of a text as the engine's strings count it: UTF-16 code units.
  static size_t Utf16Length(std::string_view utf8);
  // Long enough to report: at least kReportableErrorLength UTF-16 units.
  static bool IsReportable(std::string_view message);
  static bool errorReported() { return errorReported_; }
  // Script errors since start (or the last reset) that no script caught: the executable's exit
  // status counts them. Every error is logged, caught or not.
  static int ScriptErrorCount() { return errorCount_; }
  static void ResetScriptErrorCount() { errorCount_ = 0; }
  // A stop was asked while a frame runs (a limit, a signal): scripts are being ended on purpose.
  static bool RunIsStopping();
  static void ResetErrorReportedForTest() { errorReported_ = false; }

 private:
  static engine::Ref<ScriptHost> instance_;
  static bool errorReported_;
  static int errorCount_;
  std::unique_ptr<BundleScriptLoader> loader_;
  std::unique_ptr<luakit::ScriptState> state_;
  engine::Ref<luakit::ScriptLooper> looper_;
  luakit::ScriptFunctionRef createInstance_;
  luakit::ScriptFunctionRef sceneFunction_;
  int sceneToken_ = 0;
};

}  // namespace core
