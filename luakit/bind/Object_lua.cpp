// Object: the base of every engine object. Object.Destroy(obj) takes effect at the end of the
// frame; a destroyed or missing object is ignored, as the engine does.
#include "engine/Object.h"
#include "engine/assets/Prefab.h"

#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterObject(ScriptState& state) {
  using engine::Object;
  using engine::Ref;
  Class<Object>(state, "Object")
      .Static("Destroy", [](Ref<Object> obj) { Object::Destroy(obj.get()); })
      .Static("DestroyImmediate", [](Ref<Object> obj) { Object::DestroyImmediate(obj.get()); })
      .Static("DontDestroyOnLoad", [](Ref<Object> obj) { Object::DontDestroyOnLoad(obj.get()); })
      // A copy of a prefab or of a live game object (its children and registered components).
      .Static("Instantiate", [](Ref<Object> obj) -> Ref<engine::GameObject> {
        if (auto prefab = std::dynamic_pointer_cast<engine::Prefab>(obj.lock())) return engine::Instantiate(prefab);
        return engine::Instantiate(engine::RefCast<engine::GameObject>(obj));
      })
      .Property("name", &Object::name, [](Object& o, std::string name) { o.SetName(std::move(name)); })
      .Method("GetInstanceID", &Object::GetInstanceID);
}

}  // namespace luakit::bind
