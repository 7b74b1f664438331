// ManagerAccess for scripts, with HostType (FindType's answer: Name, BaseName, IsAbstract) and
// the ScriptFileResolver view that GetScriptFileResolver hands out (it always reads the current
// resolver, so a script never holds one that is gone).
#include "core/script/ScriptFileResolver.h"
#include "core/script/ScriptHost.h"
#include "core/utility/ManagerAccess.h"
#include "core/utility/UtilityLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"

namespace core {

namespace {
struct ResolverView {
  static ScriptFileResolver& Resolver() { return ScriptFileResolver::Instance(); }
};

void CallWithObject(const luakit::ScriptFunctionRef& f, const std::shared_ptr<engine::Object>& object) {
  if (f.IsAlive()) f.Call({luakit::ScriptValue(engine::Ref<engine::Object>(object))});
}
}  // namespace

void RegisterManagerAccess(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<HostType>(state, "HostType")
      .ReadOnly("Name", &HostType::Name)
      .ReadOnly("BaseName", &HostType::BaseName)
      .ReadOnly("IsAbstract", &HostType::IsAbstract)
      .Equality()
      .ToString([](const HostType& t) { return t.Name; });
  luakit::Class<ResolverView>(state, "ScriptFileResolver")
      .ReadOnly("BundleMode", [](const ResolverView&) { return ResolverView::Resolver().BundleMode(); })
      .Method("SearchPaths", [](const ResolverView&) { return ResolverView::Resolver().SearchPaths(); })
      .Method("LocateScript",
              [](const ResolverView&, std::string_view name) { return ResolverView::Resolver().LocateScript(name); })
      .ToString([](const ResolverView&) { return std::string("ScriptFileResolver"); });

  luakit::Module(state, "ManagerAccess")
      .Function("FindType", &ManagerAccess::FindType)
      .Function("GetHttpMessageClient", &ManagerAccess::GetHttpMessageClient)
      .Function("GetConnectionHub", &ManagerAccess::GetConnectionHub)
      .Function("GetGameAudio", &ManagerAccess::GetGameAudio)
      .Function("GetScriptFileResolver", [] { return ResolverView{}; })
      .Function("GetScriptHost", &ManagerAccess::GetScriptHost)
      .Function("EchoBytes",
                [](std::span<const uint8_t> bytes, luakit::ScriptFunctionRef f) {
                  ManagerAccess::EchoBytes(bytes, [&](std::span<const uint8_t> b) {
                    if (f.IsAlive()) f.Call({luakit::ScriptValue(b)});
                  });
                })
      .Function("EchoText",
                [](std::string_view text, luakit::ScriptFunctionRef f) {
                  ManagerAccess::EchoText(text, [&](std::string_view t) {
                    if (f.IsAlive()) f.Call({luakit::ScriptValue(t)});
                  });
                })
      .Function("LoadAsset", &ManagerAccess::LoadAsset)
      .Function("LoadAssetAsync",
                [](std::string_view path, luakit::ScriptFunctionRef f) {
                  ManagerAccess::LoadAssetAsync(path, [f = std::move(f)](std::shared_ptr<engine::Object> o) {
                    CallWithObject(f, std::move(o));
                  });
                })
      .Function("Vibrate", &ManagerAccess::Vibrate);
}

}  // namespace core
