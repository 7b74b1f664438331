#include "core/native/PbHandles.h"

#include <new>
#include <utility>

#include "core/native/ProtoImporter.h"

namespace core {

namespace gp = google::protobuf;

static_assert(alignof(PbMessageHandle) <= 8 && alignof(PbRepeatedHandle) <= 8, "Lua userdata is only 8-byte aligned");

void PbTree::ContentsReplaced(const gp::Message* message) {
  ++tick_;
  if (message == root_.get()) {
    // Every view has the root among its ancestors, so this one record now refuses all views
    // made so far: the older records can go, which keeps a message re-parsed per packet small.
    replacedAt_.clear();
    freedAt_.clear();
  }
  replacedAt_[message] = tick_;
}

void PbTree::Freed(const gp::Message* message) {
  ++tick_;
  replacedAt_[message] = tick_;
  freedAt_[message] = tick_;
}

bool PbTree::IsValid(const gp::Message* message, const std::vector<const gp::Message*>& ancestors,
                     uint64_t madeAt) const {
  // A freed address can be reused, but only after a change that already made this handle stale.
  if (auto it = freedAt_.find(message); it != freedAt_.end() && it->second > madeAt) return false;
  if (replacedAt_.empty()) return true;
  for (const gp::Message* ancestor : ancestors) {
    if (auto it = replacedAt_.find(ancestor); it != replacedAt_.end() && it->second > madeAt) return false;
  }
  return true;
}

gp::Message* PbMessageHandle::Get() const {
  if (message == nullptr || tree == nullptr) return nullptr;
  // After cleanProto the descriptors of this message belong to a forgotten pool.
  if (!ProtoImporter::Instance().IsCurrent(*tree->Root())) return nullptr;
  return tree->IsValid(message, ancestors, madeAt) ? message : nullptr;
}

void PbMessageHandle::Release() {
  message = nullptr;
  tree.reset();
  std::vector<const gp::Message*>().swap(ancestors);
}

namespace {

// The module's functions carry both metatables as upvalues (kPbMessageMetaUpvalue,
// kPbRepeatedMetaUpvalue), which spares a registry lookup by name on every access; a function
// without them (a caller outside the module) goes through the registry.
void PushMeta(lua_State* L, int upvalue, const char* name) {
  lua_pushvalue(L, lua_upvalueindex(upvalue));
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    luaL_getmetatable(L, name);
  }
}

void* TestHandle(lua_State* L, int index, int upvalue, const char* name) {
  void* p = lua_touserdata(L, index);
  if (p == nullptr) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  lua_pushvalue(L, lua_upvalueindex(upvalue));
  const bool known = lua_istable(L, -1);
  const bool same = known && lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  if (known) return same ? p : nullptr;
  return luaL_testudata(L, index, name);
}

// Lua frees userdata without running destructors; __gc calls Release, which leaves nothing owned.
void PushMessageHandle(lua_State* L, PbMessageHandle&& handle) {
  void* memory = lua_newuserdata(L, sizeof(PbMessageHandle));
  new (memory) PbMessageHandle(std::move(handle));
  PushMeta(L, kPbMessageMetaUpvalue, kPbMessageMeta);
  lua_setmetatable(L, -2);
}

}  // namespace

void PushOwnedMessage(lua_State* L, std::shared_ptr<gp::Message> message) {
  PbMessageHandle handle;
  handle.message = message.get();
  handle.owned = 1;
  handle.tree = std::make_shared<PbTree>(std::move(message));
  PushMessageHandle(L, std::move(handle));
}

void PushView(lua_State* L, const PbMessageHandle& parent, gp::Message* sub) {
  PbMessageHandle handle;
  handle.message = sub;
  handle.owned = 0;
  handle.tree = parent.tree;
  handle.ancestors = parent.ancestors;
  handle.ancestors.push_back(parent.message);
  handle.madeAt = parent.tree->Now();
  PushMessageHandle(L, std::move(handle));
}

void PushRepeated(lua_State* L, int ownerIndex, gp::Message* message, const gp::FieldDescriptor* field) {
  ownerIndex = ownerIndex > 0 ? ownerIndex : lua_gettop(L) + ownerIndex + 1;
  auto* handle = static_cast<PbRepeatedHandle*>(lua_newuserdata(L, sizeof(PbRepeatedHandle)));
  *handle = PbRepeatedHandle{message, field};
  PushMeta(L, kPbRepeatedMetaUpvalue, kPbRepeatedMeta);
  lua_setmetatable(L, -2);
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, ownerIndex);
  lua_rawseti(L, -2, 1);
  lua_setfenv(L, -2);
}

PbMessageHandle* CheckMessageHandle(lua_State* L, int index) {
  if (void* p = TestHandle(L, index, kPbMessageMetaUpvalue, kPbMessageMeta)) return static_cast<PbMessageHandle*>(p);
  return static_cast<PbMessageHandle*>(luaL_checkudata(L, index, kPbMessageMeta));  // the usual type error
}

PbRepeatedHandle* CheckRepeatedHandle(lua_State* L, int index) {
  if (void* p = TestHandle(L, index, kPbRepeatedMetaUpvalue, kPbRepeatedMeta)) return static_cast<PbRepeatedHandle*>(p);
  return static_cast<PbRepeatedHandle*>(luaL_checkudata(L, index, kPbRepeatedMeta));
}

PbMessageHandle* TestMessageHandle(lua_State* L, int index) {
  return static_cast<PbMessageHandle*>(TestHandle(L, index, kPbMessageMetaUpvalue, kPbMessageMeta));
}

PbMessageHandle* RepeatedOwner(lua_State* L, int index, const PbRepeatedHandle& handle) {
  if (handle.message == nullptr) return nullptr;
  lua_getfenv(L, index);
  PbMessageHandle* owner = nullptr;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 1);
    owner = TestMessageHandle(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  if (owner == nullptr || owner->Get() != handle.message) return nullptr;
  return owner;
}

}  // namespace core
