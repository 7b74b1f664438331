// IAPBridge for scripts: IAPBridge.Instance, and on it CanMakePayment(), SetCallback(fn) (fn gets
// each result document's JSON text), Buy(productId, orderId), Finish(productId, orderId) and
// CheckTransactions(); equality and text conversion are the engine object's.
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"
#include "platform/IAPBridge.h"
#include "platform/PlatformLuaClasses.h"

namespace platform {

void RegisterIAPBridge(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<IAPBridge>(state, "IAPBridge")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return IAPBridge::Instance(); })
      .Method("CanMakePayment", &IAPBridge::CanMakePayment)
      .Method("SetCallback", &IAPBridge::SetCallback)
      .Method("Buy", &IAPBridge::Buy)
      .Method("Finish", &IAPBridge::Finish)
      .Method("CheckTransactions", &IAPBridge::CheckTransactions);
}

}  // namespace platform
