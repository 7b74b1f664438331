#include "core/script/ScriptHost.h"

#include <lua.hpp>

#include <filesystem>

extern "C" {
#include <lua-cjson.h>
int luaopen_cjson_safe(lua_State* L);
}

#include "core/log/ErrorReporter.h"
#include "core/log/GameLog.h"
#include "core/native/LuaStruct.h"
#include "core/script/NativeScriptBridge.h"
#include "core/script/ProtoLoaderBinding.h"
#include "core/script/ScriptLuaClasses.h"
#include "core/script/ScriptTableOwner.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/CoreSettings.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace core {

namespace fs = std::filesystem;
using namespace settings;

engine::Ref<ScriptHost> ScriptHost::instance_;
bool ScriptHost::errorReported_ = false;
int ScriptHost::errorCount_ = 0;

bool ScriptHost::RunIsStopping() {
  const engine::Player* player = engine::Player::TryInstance();
  return player && player->StopRequested();
}

namespace {
// The kit reads scripts through the current resolver.
class ResolverReader : public luakit::IScriptReader {
 public:
  std::optional<std::string> Read(std::string_view name) override {
    return ScriptFileResolver::Instance().LoadScriptBytes(name);
  }
  void AddSearchPath(const std::string& pattern) override { ScriptFileResolver::Instance().AddSearchRoot(pattern, false); }
  bool RemoveSearchPath(std::string_view pattern) override { return ScriptFileResolver::Instance().RemoveSearchPath(pattern); }
  std::string NotFoundMessage(std::string_view name) override {
    return ScriptFileResolver::Instance().NotFoundMessage(name);
  }
};

void OpenNativeModules(lua_State* L) {
  ProtoLoaderBinding::Register(L);
  NativeScriptBridge::OpenPb(L);
}

// The binary packing library, then both JSON libraries under the names scripts require.
void OpenExtraLibraries(lua_State* L) {
  lua_pushcfunction(L, luaopen_struct);
  lua_call(L, 0, 0);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushcfunction(L, luaopen_cjson);
  lua_call(L, 0, 1);
  lua_setfield(L, -2, std::string(kJsonModule).c_str());
  lua_pushcfunction(L, luaopen_cjson_safe);
  lua_call(L, 0, 1);
  lua_setfield(L, -2, std::string(kJsonSafeModule).c_str());
  lua_pop(L, 1);
}
}  // namespace

void ScriptHost::Awake() {
  if (instance_) engine::Debug::LogError("ScriptHost: another instance exists; the new one takes over");
  instance_ = engine::Ref<ScriptHost>::FromRaw(this);
  sceneToken_ = engine::SceneManager::SubscribeSceneLoaded(
      [self = engine::Ref<ScriptHost>::FromRaw(this)](engine::Scene s, engine::LoadSceneMode m) {
        if (auto host = self.lock()) host->OnSceneLoaded(s, m);
      });
  loader_ = std::make_unique<BundleScriptLoader>();
  luakit::SetScriptErrorHook(&ScriptHost::OnScriptError);
  luakit::ScriptError::SetPassageHook(&ScriptHost::OnScriptErrorPassage);
  luakit::ScriptStateOptions options;
  options.reader = std::make_shared<ResolverReader>();
  options.openNativeModules = OpenNativeModules;
  options.registerClasses = RegisterCoreClasses;
  state_ = std::make_unique<luakit::ScriptState>(options);
  OpenExtraLibraries(state_->L());
  state_->SetGameObjectTable(&ScriptHost::TableOf);
  state_->SetTop(0);
}

void ScriptHost::Init() {
  // Started once: a second start (a script may call Init) would add a second looper.
  if (looper_) return;
  if (BuildFlags::IsEditor()) {
    const std::string data = engine::Application::dataPath();
    state_->AddSearchPath(data + std::string(kEditorSearchSuffix));
    state_->AddSearchPath(BuildFlags::DataFolderPath() + std::string(kEditorSearchSuffix));
    fs::path games = data + std::string(kEditorGamesFolder);
    std::error_code ec;
    if (fs::is_directory(games, ec)) {
      std::vector<fs::path> entries;
      for (const auto& e : fs::directory_iterator(games, ec)) entries.push_back(e.path());
      std::sort(entries.begin(), entries.end());
      for (const auto& e : entries)
        if (fs::is_directory(e, ec))
          state_->AddSearchPath((e / "Lua").string() + "/?.lua");
    }
  }
  state_->Start();
  looper_ = gameObject()->AddComponent<luakit::ScriptLooper>();
  looper_->SetState(*state_);
  createInstance_ = state_->GetFunction(kCreateInstanceFunction, false);
}

luakit::ScriptValues ScriptHost::RunFile(std::string_view name) { return state_->RunFile(name); }
luakit::ScriptValues ScriptHost::RunChunk(std::string_view text) { return state_->RunChunk(text); }

std::optional<luakit::ScriptValues> ScriptHost::CallGlobal(std::string_view name, const luakit::ScriptValues& args) {
  auto f = state_->GetFunction(name);
  if (!f.IsAlive()) {
    engine::Debug::LogError("ScriptHost.CallGlobal: no Lua function " + std::string(name));
    return std::nullopt;
  }
  auto results = f.Call(args);
  f.Dispose();
  return results;
}

luakit::ScriptValues ScriptHost::CreateInstance(std::string_view className, engine::GameObject* gameObject) {
  // The main script usually defines the function after Init has looked for it.
  if (!createInstance_.IsAlive() && state_ && !state_->disposed())
    createInstance_ = state_->GetFunction(kCreateInstanceFunction, false);
  if (!createInstance_.IsAlive()) return {};
  luakit::ScriptValue go = engine::Ref<engine::Object>::FromRaw(gameObject);
  return createInstance_.Call({std::string(className), go});
}

void ScriptHost::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode) {
  if (!state_ || state_->disposed()) return;
  if (!sceneFunction_.IsAlive()) sceneFunction_ = state_->GetFunction(kSceneLoadedFunction, false);
  if (!sceneFunction_.IsAlive()) return;  // fetched again on the next load
  auto sceneTable = state_->NewTable();
  sceneTable.Set("name", scene.name);
  sceneTable.Set("buildIndex", static_cast<double>(scene.buildIndex));
  sceneTable.Set("handle", static_cast<double>(scene.handle));
  sceneFunction_.Call({sceneTable, static_cast<double>(static_cast<int>(mode))});
  sceneTable.Dispose();
}

void ScriptHost::CollectGarbage() { state_->CollectGarbage(); }

void ScriptHost::UnloadScriptBundles() {
  engine::Debug::Log("ScriptHost: unloading script bundles");
  if (loader_) loader_->ReleaseBundles();
}

void ScriptHost::OnDestroy() {
  if (looper_) engine::Object::Destroy(looper_.get());
  if (state_) {
    createInstance_.Dispose();
    sceneFunction_.Dispose();
    state_->Dispose();
    state_.reset();
  }
  loader_.reset();
  engine::SceneManager::UnsubscribeSceneLoaded(sceneToken_);
  if (instance_.get() == this) instance_ = nullptr;
}

luakit::ScriptTableRef ScriptHost::TableOf(engine::GameObject& go) {
  for (const auto& c : go.components()) {
    auto* owner = dynamic_cast<const ScriptTableOwner*>(c.get());
    if (!owner || c->IsDestroyed()) continue;
    if (auto table = owner->GetTable(); table.IsAlive()) return table;
  }
  return {};
}

void ScriptHost::OnScriptErrorPassage(const luakit::ScriptError&, luakit::ScriptError::Passage passage) {
  // The error that ends a script when the run stops is no fault of the script's.
  if (RunIsStopping()) return;
  // Handed back into Lua, an error is the calling script's to catch; it counts again if it comes
  // back out uncaught.
  if (passage == luakit::ScriptError::Passage::IntoHost)
    ++errorCount_;
  else if (errorCount_ > 0)
    --errorCount_;
}

void ScriptHost::OnScriptError(const luakit::ScriptError& error) {
  std::string message = error.what();
  GameLog::Instance()->Error(message + std::string(kScriptErrorStackSeparator) + error.stack());
  if (errorReported_ || BuildFlags::IsEditor() || BuildFlags::ResourcesMode) return;
  if (!IsReportable(message)) return;
  errorReported_ = true;
  ErrorReporter::Report(message);
}

}  // namespace core

namespace core {

size_t ScriptHost::Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (unsigned char b : utf8) {
    if ((b & 0xC0) != 0x80) ++units;  // each character's first byte
    if (b >= 0xF0) ++units;           // beyond the first plane: a surrogate pair
  }
  return units;
}

bool ScriptHost::IsReportable(std::string_view message) { return Utf16Length(message) >= kReportableErrorLength; }

}  // namespace core
