#include "core/native/PbHandles.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/native/ProtoImporter.h"

namespace core {

namespace gp = google::protobuf;

static_assert(alignof(PbMessageHandle) <= 8 && alignof(PbRepeatedHandle) <= 8, "Lua userdata is only 8-byte aligned");
static_assert(sizeof(PbMessageHandle) % alignof(const gp::Message*) == 0 &&
                  sizeof(PbRepeatedHandle) % alignof(const gp::Message*) == 0,
              "a path follows its handle");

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

void PbMessageHandle::Release() {
  // A view of a root released by an explicit finaliser call reads as null too: its root's tree
  // is gone, while the root's memory stays as long as the view can reach it.
  message = nullptr;
  if (root != this) root = nullptr;
  keep.reset();
}

namespace {

// Every function of the module carries the three metatables as upvalues (kPbMessageMetaUpvalue,
// kPbRepeatedMetaUpvalue, kPbViewMetaUpvalue), which spares a registry lookup on every access.
void PushMeta(lua_State* L, int upvalue) { lua_pushvalue(L, lua_upvalueindex(upvalue)); }

// The userdata at `index` when its metatable is one of the two (`otherUpvalue` may be 0: none).
// The metatable read is left on the stack, which saves a call on every access: the module's
// functions check their arguments before they push anything and address them by absolute index.
void* TestHandle(lua_State* L, int index, int upvalue, int otherUpvalue) {
  void* p = lua_touserdata(L, index);
  if (p == nullptr || !lua_getmetatable(L, index)) return nullptr;
  if (lua_rawequal(L, -1, lua_upvalueindex(upvalue))) return p;
  return otherUpvalue != 0 && lua_rawequal(L, -1, lua_upvalueindex(otherUpvalue)) ? p : nullptr;
}

// A view of `sub` below `parent` (whose own path from the root is `parentPath`); the handle at
// `envIndex` has the root's environment, which the view shares.
void PushViewBelow(lua_State* L, int envIndex, const PbMessageHandle* root,
                   std::span<const gp::Message* const> parentPath, const gp::Message* parent, gp::Message* sub) {
  envIndex = envIndex > 0 ? envIndex : lua_gettop(L) + envIndex + 1;
  const size_t depth = parentPath.size() + 1;
  void* memory = lua_newuserdata(L, sizeof(PbMessageHandle) + depth * sizeof(const gp::Message*));
  auto* handle = new (memory) PbMessageHandle();
  handle->message = sub;
  handle->owned = 0;
  handle->depth = static_cast<uint32_t>(depth);
  handle->root = root;
  handle->madeAt = root->keep->Now();
  handle->type = sub->GetDescriptor();
  handle->reflection = sub->GetReflection();
  auto* ancestors = reinterpret_cast<const gp::Message**>(handle + 1);
  std::copy(parentPath.begin(), parentPath.end(), ancestors);
  ancestors[parentPath.size()] = parent;
  PushMeta(L, kPbViewMetaUpvalue);
  lua_setmetatable(L, -2);
  lua_getfenv(L, envIndex);  // the root's environment: the view keeps the root alive
  lua_setfenv(L, -2);
}

}  // namespace

void PushOwnedMessage(lua_State* L, std::shared_ptr<gp::Message> message) {
  // Lua frees userdata without running destructors; __gc calls Release, which leaves nothing owned.
  auto* handle = new (lua_newuserdata(L, sizeof(PbMessageHandle))) PbMessageHandle();
  handle->message = message.get();
  handle->owned = 1;
  handle->type = message->GetDescriptor();
  handle->reflection = message->GetReflection();
  handle->keep = std::make_shared<PbTree>(std::move(message), ProtoImporter::Instance().GenerationCounter());
  handle->root = handle;
  PushMeta(L, kPbMessageMetaUpvalue);
  lua_setmetatable(L, -2);
  // The environment every view of this tree shares: it holds the root handle.
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, 1);
  lua_setfenv(L, -2);
}

void PushView(lua_State* L, int parentIndex, const PbMessageHandle& parent, gp::Message* sub) {
  PushViewBelow(L, parentIndex, parent.root, parent.Ancestors(), parent.message, sub);
}

void PushView(lua_State* L, int fieldIndex, const PbRepeatedHandle& field, gp::Message* sub) {
  PushViewBelow(L, fieldIndex, field.root, field.Ancestors(), field.message, sub);
}

void PushRepeated(lua_State* L, int ownerIndex, const PbMessageHandle& owner, const gp::FieldDescriptor* field) {
  ownerIndex = ownerIndex > 0 ? ownerIndex : lua_gettop(L) + ownerIndex + 1;
  const auto path = owner.Ancestors();
  void* memory = lua_newuserdata(L, sizeof(PbRepeatedHandle) + path.size() * sizeof(const gp::Message*));
  auto* handle = new (memory) PbRepeatedHandle();
  handle->message = owner.message;
  handle->field = field;
  handle->reflection = owner.reflection;
  handle->root = owner.root;
  handle->madeAt = owner.root->keep->Now();
  handle->depth = static_cast<uint32_t>(path.size());
  std::copy(path.begin(), path.end(), reinterpret_cast<const gp::Message**>(handle + 1));
  PushMeta(L, kPbRepeatedMetaUpvalue);
  lua_setmetatable(L, -2);
  lua_getfenv(L, ownerIndex);  // the root's environment, as a view's
  lua_setfenv(L, -2);
}

PbMessageHandle* CheckMessageHandle(lua_State* L, int index) {
  // Views first: most accesses while a message is built or read are to its sub-messages.
  if (void* p = TestHandle(L, index, kPbViewMetaUpvalue, kPbMessageMetaUpvalue))
    return static_cast<PbMessageHandle*>(p);
  return static_cast<PbMessageHandle*>(luaL_checkudata(L, index, kPbMessageMeta));  // the usual type error
}

PbRepeatedHandle* CheckRepeatedHandle(lua_State* L, int index) {
  if (void* p = TestHandle(L, index, kPbRepeatedMetaUpvalue, 0))
    return static_cast<PbRepeatedHandle*>(p);
  return static_cast<PbRepeatedHandle*>(luaL_checkudata(L, index, kPbRepeatedMeta));
}

PbMessageHandle* TestMessageHandle(lua_State* L, int index) {
  return static_cast<PbMessageHandle*>(
      TestHandle(L, index, kPbMessageMetaUpvalue, kPbViewMetaUpvalue));
}

}  // namespace core
