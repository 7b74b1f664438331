#include "core/native/PbHandles.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/native/ProtoImporter.h"

namespace core {

namespace gp = google::protobuf;

static_assert(alignof(PbMessageHandle) <= 8 && alignof(PbRepeatedHandle) <= 8, "Lua userdata is only 8-byte aligned");
static_assert(sizeof(PbMessageHandle) % alignof(const gp::Message*) == 0, "a view's path follows its handle");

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

bool PbTree::IsValidPath(const gp::Message* message, std::span<const gp::Message* const> ancestors,
                         uint64_t madeAt) const {
  if (freedAt_.empty() && replacedAt_.empty()) return true;  // nothing was ever replaced or freed
  // A freed address can be reused, but only after a change that already made this handle stale.
  if (auto it = freedAt_.find(message); it != freedAt_.end() && it->second > madeAt) return false;
  if (replacedAt_.empty()) return true;
  for (const gp::Message* ancestor : ancestors) {
    if (auto it = replacedAt_.find(ancestor); it != replacedAt_.end() && it->second > madeAt) return false;
  }
  return true;
}

gp::Message* PbMessageHandle::Get() const {
  PbTree* tree = Tree();
  if (message == nullptr || tree == nullptr) return nullptr;
  // After cleanProto the descriptors of this message belong to a forgotten pool; the tree's
  // generation says so without asking the message for its type.
  if (tree->Generation() != ProtoImporter::Instance().Generation()) return nullptr;
  return tree->Untouched() || tree->IsValidPath(message, Ancestors(), madeAt) ? message : nullptr;
}

void PbMessageHandle::Release() {
  // A view of a root released by an explicit finaliser call reads as null too: its root's tree
  // is gone, while the root's memory stays as long as the view can reach it.
  message = nullptr;
  if (root != this) root = nullptr;
  keep.reset();
}

namespace {

// The module's functions carry the metatables as upvalues (kPbMessageMetaUpvalue,
// kPbRepeatedMetaUpvalue, kPbViewMetaUpvalue), which spares a registry lookup by name on every
// access; a function without them (a caller outside the module) goes through the registry.
void PushMeta(lua_State* L, int upvalue, const char* name) {
  lua_pushvalue(L, lua_upvalueindex(upvalue));
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    luaL_getmetatable(L, name);
  }
}

// The userdata at `index` when its metatable is one of the two (the second may be 0: none).
void* TestHandle(lua_State* L, int index, int upvalue, const char* name, int otherUpvalue, const char* otherName) {
  void* p = lua_touserdata(L, index);
  if (p == nullptr) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  bool same = lua_rawequal(L, -1, lua_upvalueindex(upvalue)) != 0;
  if (!same && otherUpvalue != 0) same = lua_rawequal(L, -1, lua_upvalueindex(otherUpvalue)) != 0;
  if (same || lua_istable(L, lua_upvalueindex(upvalue))) {
    lua_pop(L, 1);
    return same ? p : nullptr;
  }
  // Without the upvalues: the metatables by their registry names.
  luaL_getmetatable(L, name);
  same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 1);
  if (!same && otherName != nullptr) {
    luaL_getmetatable(L, otherName);
    same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return same ? p : nullptr;
}

}  // namespace

void PushOwnedMessage(lua_State* L, std::shared_ptr<gp::Message> message) {
  // Lua frees userdata without running destructors; __gc calls Release, which leaves nothing owned.
  auto* handle = new (lua_newuserdata(L, sizeof(PbMessageHandle))) PbMessageHandle();
  handle->message = message.get();
  handle->owned = 1;
  handle->type = message->GetDescriptor();
  handle->reflection = message->GetReflection();
  handle->keep = std::make_shared<PbTree>(std::move(message), ProtoImporter::Instance().Generation());
  handle->root = handle;
  PushMeta(L, kPbMessageMetaUpvalue, kPbMessageMeta);
  lua_setmetatable(L, -2);
  // The environment every view of this tree shares: it holds the root handle.
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, 1);
  lua_setfenv(L, -2);
}

void PushView(lua_State* L, int parentIndex, const PbMessageHandle& parent, gp::Message* sub) {
  parentIndex = parentIndex > 0 ? parentIndex : lua_gettop(L) + parentIndex + 1;
  const auto path = parent.Ancestors();
  const size_t depth = path.size() + 1;
  void* memory = lua_newuserdata(L, sizeof(PbMessageHandle) + depth * sizeof(const gp::Message*));
  auto* handle = new (memory) PbMessageHandle();
  handle->message = sub;
  handle->owned = 0;
  handle->depth = static_cast<uint32_t>(depth);
  handle->root = parent.root;
  handle->madeAt = parent.Tree()->Now();
  handle->type = sub->GetDescriptor();
  handle->reflection = sub->GetReflection();
  auto* ancestors = reinterpret_cast<const gp::Message**>(handle + 1);
  std::copy(path.begin(), path.end(), ancestors);
  ancestors[path.size()] = parent.message;
  PushMeta(L, kPbViewMetaUpvalue, kPbViewMeta);
  lua_setmetatable(L, -2);
  lua_getfenv(L, parentIndex);  // the root's environment: the view keeps the root alive
  lua_setfenv(L, -2);
}

void PushRepeated(lua_State* L, int ownerIndex, gp::Message* message, const gp::FieldDescriptor* field) {
  ownerIndex = ownerIndex > 0 ? ownerIndex : lua_gettop(L) + ownerIndex + 1;
  auto* handle = static_cast<PbRepeatedHandle*>(lua_newuserdata(L, sizeof(PbRepeatedHandle)));
  *handle = PbRepeatedHandle{message, field, message->GetReflection()};
  PushMeta(L, kPbRepeatedMetaUpvalue, kPbRepeatedMeta);
  lua_setmetatable(L, -2);
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, ownerIndex);
  lua_rawseti(L, -2, 1);
  lua_setfenv(L, -2);
}

PbMessageHandle* CheckMessageHandle(lua_State* L, int index) {
  // Views first: most accesses while a message is built or read are to its sub-messages.
  if (void* p = TestHandle(L, index, kPbViewMetaUpvalue, kPbViewMeta, kPbMessageMetaUpvalue, kPbMessageMeta))
    return static_cast<PbMessageHandle*>(p);
  return static_cast<PbMessageHandle*>(luaL_checkudata(L, index, kPbMessageMeta));  // the usual type error
}

PbRepeatedHandle* CheckRepeatedHandle(lua_State* L, int index) {
  if (void* p = TestHandle(L, index, kPbRepeatedMetaUpvalue, kPbRepeatedMeta, 0, nullptr))
    return static_cast<PbRepeatedHandle*>(p);
  return static_cast<PbRepeatedHandle*>(luaL_checkudata(L, index, kPbRepeatedMeta));
}

PbMessageHandle* TestMessageHandle(lua_State* L, int index) {
  return static_cast<PbMessageHandle*>(
      TestHandle(L, index, kPbMessageMetaUpvalue, kPbMessageMeta, kPbViewMetaUpvalue, kPbViewMeta));
}

PbMessageHandle* RepeatedOwner(lua_State* L, int index, const PbRepeatedHandle& handle, bool leaveOwner) {
  if (handle.message == nullptr) return nullptr;
  const int top = lua_gettop(L);
  lua_getfenv(L, index);
  PbMessageHandle* owner = nullptr;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 1);
    owner = TestMessageHandle(L, -1);
  }
  if (owner == nullptr || owner->Get() != handle.message) {
    lua_settop(L, top);
    return nullptr;
  }
  if (leaveOwner) {
    lua_remove(L, -2);  // the environment
  } else {
    lua_settop(L, top);
  }
  return owner;
}

}  // namespace core
