// Engine classes for scripts, under the engine's names.
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "luakit/ScriptState.h"

namespace luakit {

using namespace engine;

namespace {
int Text(lua_State* L, const std::string& s) {
  PushText(L, s);
  return 1;
}
int Num(lua_State* L, double d) {
  lua_pushnumber(L, d);
  return 1;
}
// The text form of any value, through the script's tostring.
std::string AnyText(lua_State* L, int i) {
  lua_getglobal(L, "tostring");
  lua_pushvalue(L, i);
  lua_call(L, 1, 1);
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  std::string out = s ? std::string(s, n) : std::string();
  lua_pop(L, 1);
  return out;
}
int Bool(lua_State* L, bool b) {
  lua_pushboolean(L, b);
  return 1;
}

void BindObject(lua_State* L) {
  ClassBinder(L, "Object")
      .Static("Destroy", [](lua_State* L) { return Guard(L, [&] { Object::Destroy(ToObject(L, 1)); return 0; }); })
      .Static("DestroyImmediate",
              [](lua_State* L) { return Guard(L, [&] { Object::DestroyImmediate(ToObject(L, 1)); return 0; }); })
      .Static("DontDestroyOnLoad",
              [](lua_State* L) { return Guard(L, [&] { Object::DontDestroyOnLoad(ToObject(L, 1)); return 0; }); })
      .Var("name", [](lua_State* L) { return Text(L, CheckObject<Object>(L, 1).name()); },
           [](lua_State* L) { CheckObject<Object>(L, 1).SetName(CheckText(L, 2)); return 0; })
      .Method("GetInstanceID", [](lua_State* L) { return Num(L, CheckObject<Object>(L, 1).GetInstanceID()); });
}

void BindGameObject(lua_State* L) {
  ClassBinder(L, "GameObject", "Object")
      .Static("New", [](lua_State* L) {
        return Guard(L, [&] {
          PushObject(L, GameObject::New(lua_gettop(L) >= 1 ? CheckText(L, 1) : "New Game Object").get());
          return 1;
        });
      })
      .Static("Find", [](lua_State* L) { return Guard(L, [&] { PushObject(L, GameObject::Find(CheckText(L, 1)).get()); return 1; }); })
      .Var("activeSelf", [](lua_State* L) { return Bool(L, CheckObject<GameObject>(L, 1).activeSelf()); })
      .Var("activeInHierarchy", [](lua_State* L) { return Bool(L, CheckObject<GameObject>(L, 1).activeInHierarchy()); })
      .Var("transform", [](lua_State* L) { PushObject(L, CheckObject<GameObject>(L, 1).transform().get()); return 1; })
      .Method("SetActive", [](lua_State* L) {
        return Guard(L, [&] { CheckObject<GameObject>(L, 1).SetActive(lua_toboolean(L, 2)); return 0; });
      })
      .Method("AddComponent", [](lua_State* L) {
        return Guard(L, [&] { PushObject(L, CheckObject<GameObject>(L, 1).AddComponent(CheckText(L, 2)).get()); return 1; });
      })
      .Method("GetComponent", [](lua_State* L) {
        return Guard(L, [&] { PushObject(L, CheckObject<GameObject>(L, 1).GetComponent(CheckText(L, 2)).get()); return 1; });
      })
      .Method("SendMessage", [](lua_State* L) {
        return Guard(L, [&] {
          auto& go = CheckObject<GameObject>(L, 1);
          MessageArg arg;
          if (lua_type(L, 3) == LUA_TSTRING) arg = CheckText(L, 3);
          else if (lua_type(L, 3) == LUA_TNUMBER) arg = lua_tonumber(L, 3);
          else if (lua_type(L, 3) == LUA_TBOOLEAN) arg = static_cast<bool>(lua_toboolean(L, 3));
          return Bool(L, go.SendMessage(CheckText(L, 2), arg, SendMessageOptions::DontRequireReceiver));
        });
      });
}

void BindComponent(lua_State* L) {
  ClassBinder(L, "Component", "Object")
      .Var("gameObject", [](lua_State* L) { PushObject(L, CheckObject<Component>(L, 1).gameObject().get()); return 1; })
      .Var("transform", [](lua_State* L) { PushObject(L, CheckObject<Component>(L, 1).transform().get()); return 1; })
      .Method("GetComponent", [](lua_State* L) {
        return Guard(L, [&] {
          auto go = CheckObject<Component>(L, 1).gameObject();
          PushObject(L, go ? go->GetComponent(CheckText(L, 2)).get() : nullptr);
          return 1;
        });
      });
  ClassBinder(L, "Behaviour", "Component")
      .Var("enabled", [](lua_State* L) { return Bool(L, CheckObject<Behaviour>(L, 1).enabled()); },
           [](lua_State* L) { CheckObject<Behaviour>(L, 1).SetEnabled(lua_toboolean(L, 2)); return 0; });
  RegisterTypeName(L, "MonoBehaviour", "Behaviour");
  ClassBinder(L, "Transform", "Component")
      .Var("parent", [](lua_State* L) { PushObject(L, CheckObject<Transform>(L, 1).parent().get()); return 1; })
      .Var("childCount", [](lua_State* L) { return Num(L, CheckObject<Transform>(L, 1).childCount()); })
      .Method("SetParent", [](lua_State* L) {
        return Guard(L, [&] {
          auto* parent = dynamic_cast<Transform*>(ToObject(L, 2));
          CheckObject<Transform>(L, 1).SetParent(Ref<Transform>::FromRaw(parent));
          return 0;
        });
      })
      .Method("GetChild", [](lua_State* L) {
        return Guard(L, [&] {
          PushObject(L, CheckObject<Transform>(L, 1).GetChild(static_cast<int>(luaL_checkinteger(L, 2))).get());
          return 1;
        });
      })
      .Method("Find", [](lua_State* L) {
        return Guard(L, [&] { PushObject(L, CheckObject<Transform>(L, 1).Find(CheckText(L, 2)).get()); return 1; });
      });
}

void BindRuntime(lua_State* L) {
  ClassBinder(L, "Application")
      .StaticVar("platform", [](lua_State* L) { return Num(L, static_cast<int>(Application::platform())); })
      .StaticVar("isEditor", [](lua_State* L) { return Bool(L, Application::isEditor()); })
      .StaticVar("dataPath", [](lua_State* L) { return Text(L, Application::dataPath()); })
      .StaticVar("streamingAssetsPath", [](lua_State* L) { return Text(L, Application::streamingAssetsPath()); })
      .StaticVar("temporaryCachePath", [](lua_State* L) { return Text(L, Application::temporaryCachePath()); })
      .StaticVar("persistentDataPath", [](lua_State* L) { return Text(L, Application::persistentDataPath()); })
      .StaticVar("version", [](lua_State* L) { return Text(L, Application::version()); })
      .StaticVar("internetReachability",
                 [](lua_State* L) { return Num(L, static_cast<int>(Application::internetReachability())); })
      .StaticVar("targetFrameRate", [](lua_State* L) { return Num(L, Application::targetFrameRate()); },
                 [](lua_State* L) { Application::SetTargetFrameRate(static_cast<int>(luaL_checkinteger(L, 1))); return 0; })
      .Static("Quit", [](lua_State* L) { return Guard(L, [&] { Application::Quit(); return 0; }); });
  ClassBinder(L, "Time")
      .StaticVar("time", [](lua_State* L) { return Num(L, Time::time()); })
      .StaticVar("deltaTime", [](lua_State* L) { return Num(L, Time::deltaTime()); })
      .StaticVar("unscaledDeltaTime", [](lua_State* L) { return Num(L, Time::unscaledDeltaTime()); })
      .StaticVar("fixedDeltaTime", [](lua_State* L) { return Num(L, Time::fixedDeltaTime()); })
      .StaticVar("realtimeSinceStartup", [](lua_State* L) { return Num(L, Time::realtimeSinceStartup()); })
      .StaticVar("frameCount", [](lua_State* L) { return Num(L, static_cast<double>(Time::frameCount())); })
      .StaticVar("timeScale", [](lua_State* L) { return Num(L, Time::timeScale()); },
                 [](lua_State* L) { Time::SetTimeScale(luaL_checknumber(L, 1)); return 0; });
  ClassBinder(L, "PlayerPrefs")
      .Static("GetString", [](lua_State* L) { return Guard(L, [&] { return Text(L, PlayerPrefs::GetString(CheckText(L, 1), lua_gettop(L) >= 2 ? CheckText(L, 2) : "")); }); })
      .Static("SetString", [](lua_State* L) { return Guard(L, [&] { PlayerPrefs::SetString(CheckText(L, 1), CheckText(L, 2)); return 0; }); })
      .Static("GetInt", [](lua_State* L) { return Guard(L, [&] { return Num(L, PlayerPrefs::GetInt(CheckText(L, 1), static_cast<int>(luaL_optinteger(L, 2, 0)))); }); })
      .Static("SetInt", [](lua_State* L) { return Guard(L, [&] { PlayerPrefs::SetInt(CheckText(L, 1), static_cast<int>(luaL_checkinteger(L, 2))); return 0; }); })
      .Static("GetFloat", [](lua_State* L) { return Guard(L, [&] { return Num(L, PlayerPrefs::GetFloat(CheckText(L, 1), static_cast<float>(luaL_optnumber(L, 2, 0)))); }); })
      .Static("SetFloat", [](lua_State* L) { return Guard(L, [&] { PlayerPrefs::SetFloat(CheckText(L, 1), static_cast<float>(luaL_checknumber(L, 2))); return 0; }); })
      .Static("HasKey", [](lua_State* L) { return Guard(L, [&] { return Bool(L, PlayerPrefs::HasKey(CheckText(L, 1))); }); })
      .Static("DeleteKey", [](lua_State* L) { return Guard(L, [&] { PlayerPrefs::DeleteKey(CheckText(L, 1)); return 0; }); })
      .Static("DeleteAll", [](lua_State* L) { return Guard(L, [&] { PlayerPrefs::DeleteAll(); return 0; }); })
      .Static("Save", [](lua_State* L) { return Guard(L, [&] { PlayerPrefs::Save(); return 0; }); });
  ClassBinder(L, "Debug")
      .Static("Log", [](lua_State* L) { Debug::Log(AnyText(L, 1)); return 0; })
      .Static("LogWarning", [](lua_State* L) { Debug::LogWarning(AnyText(L, 1)); return 0; })
      .Static("LogError", [](lua_State* L) { Debug::LogError(AnyText(L, 1)); return 0; });
  ClassBinder(L, "Input")
      .Static("GetKey", [](lua_State* L) { return Guard(L, [&] { return Bool(L, Input::GetKey(static_cast<int>(luaL_checkinteger(L, 1)))); }); })
      .Static("GetKeyDown", [](lua_State* L) { return Guard(L, [&] { return Bool(L, Input::GetKeyDown(static_cast<int>(luaL_checkinteger(L, 1)))); }); })
      .Static("GetKeyUp", [](lua_State* L) { return Guard(L, [&] { return Bool(L, Input::GetKeyUp(static_cast<int>(luaL_checkinteger(L, 1)))); }); })
      .Static("GetMouseButton", [](lua_State* L) { return Guard(L, [&] { return Bool(L, Input::GetMouseButton(static_cast<int>(luaL_checkinteger(L, 1)))); }); })
      .Static("GetAxis", [](lua_State* L) { return Guard(L, [&] { return Num(L, Input::GetAxis(CheckText(L, 1))); }); })
      .Enum("Escape", KeyCode::Escape)
      .Enum("Menu", KeyCode::Menu);
}
}  // namespace

void RegisterEngineClasses(lua_State* L) {
  BindObject(L);
  BindGameObject(L);
  BindComponent(L);
  BindRuntime(L);
}

}  // namespace luakit
