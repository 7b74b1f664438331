#pragma once
// The "pb" module's userdata on messages: the tree a message made by `pb.new` lives in, the
// message and repeated-field handles scripts hold into it, and the pushes and checks on them.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <lua.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace core {

inline constexpr const char* kPbMessageMeta = "pb_meta";
inline constexpr const char* kPbRepeatedMeta = "pb_repeated_meta";
inline constexpr const char* kPbViewMeta = "pb_view_meta";
// Upvalues of the module's functions: the three metatables.
inline constexpr int kPbMessageMetaUpvalue = 1;
inline constexpr int kPbRepeatedMetaUpvalue = 2;
inline constexpr int kPbViewMetaUpvalue = 3;

// One message made by `pb.new` and the sub-messages that views point into. The root handle owns
// it, and every view keeps the root handle alive, so the tree lives while any handle does
// (unless a script calls the root's finaliser itself: then its views read as null). It records when a message's contents
// were replaced (its sub-messages may have been freed) and when a message was freed itself, so
// that a handle made before such a change is refused instead of touching freed memory.
class PbTree {
 public:
  // `currentGeneration`: the importer's count of schema sets, which this tree reads on every
  // access to know whether its schemas are still the current ones (the importer is never freed).
  PbTree(std::shared_ptr<google::protobuf::Message> root, const uint64_t& currentGeneration)
      : root_(std::move(root)), generation_(currentGeneration), current_(&currentGeneration) {}
  // A tree whose schemas stay current.
  explicit PbTree(std::shared_ptr<google::protobuf::Message> root) : root_(std::move(root)), current_(&generation_) {}

  google::protobuf::Message* Root() const { return root_.get(); }
  uint64_t Generation() const { return generation_; }
  // The schemas the root was made from were not forgotten since.
  bool IsCurrent() const { return generation_ == *current_; }
  uint64_t Now() const { return tick_; }

  // The message is cleared or re-parsed: handles into its sub-messages made so far are stale.
  void ContentsReplaced(const google::protobuf::Message* message);
  // The message object is freed (a oneof switched away from it): handles to it are stale too.
  void Freed(const google::protobuf::Message* message);

  bool IsValid(const google::protobuf::Message* message, const std::vector<const google::protobuf::Message*>& ancestors,
               uint64_t madeAt) const {
    return IsValidPath(message, ancestors, madeAt);
  }
  bool IsValidPath(const google::protobuf::Message* message,
                   std::span<const google::protobuf::Message* const> ancestors, uint64_t madeAt) const;
  size_t RecordCount() const { return replacedAt_.size() + freedAt_.size(); }
  // Nothing in the tree was ever replaced or freed: every handle into it is valid.
  bool Untouched() const { return replacedAt_.empty() && freedAt_.empty(); }

 private:
  std::shared_ptr<google::protobuf::Message> root_;
  uint64_t generation_ = 0;
  const uint64_t* current_;
  uint64_t tick_ = 0;
  std::unordered_map<const google::protobuf::Message*, uint64_t> replacedAt_;
  std::unordered_map<const google::protobuf::Message*, uint64_t> freedAt_;
};

struct PbMessageHandle;

// The message a handle points into when it may be used: its root not released, made from the
// importer's current schemas, and not made stale by a change above it since `madeAt`.
inline google::protobuf::Message* UsableMessage(google::protobuf::Message* message, const PbMessageHandle* root,
                                                std::span<const google::protobuf::Message* const> ancestors,
                                                uint64_t madeAt);

// Userdata of "pb_meta": an owned message (from `new`) or a view into a sub-message of one.
// Only an owned handle holds C++ resources (the tree), released by its __gc. A view holds none:
// its environment is the root handle's, which keeps the root (and so the tree) alive while the
// view is reachable, and its path from the root is stored in the userdata right after the
// handle. So views need no finalizer, and their metatable ("pb_view_meta") has none;
// it has the same __index and __newindex and shows itself to scripts as "pb_meta".
struct PbMessageHandle {
  google::protobuf::Message* message = nullptr;  // null once released
  int32_t owned = 0;
  uint32_t depth = 0;           // how many ancestors follow the handle (0 for a root)
  // The owned handle of the tree: this one, or the root that a view's environment keeps alive
  // (so its memory outlives the view).
  const PbMessageHandle* root = nullptr;
  std::shared_ptr<PbTree> keep;  // owned handles only: the tree itself, null once released
  uint64_t madeAt = 0;
  // The message's type and reflection, taken once (each is a virtual call on the message).
  const google::protobuf::Descriptor* type = nullptr;
  const google::protobuf::Reflection* reflection = nullptr;

  // The path from the root, for staleness.
  std::span<const google::protobuf::Message* const> Ancestors() const {
    return {reinterpret_cast<const google::protobuf::Message* const*>(this + 1), depth};
  }
  // The tree the message lives in; null once its root was released.
  PbTree* Tree() const { return root != nullptr ? root->keep.get() : nullptr; }
  // The message when it may be used: not released, not stale, and of the current schemas.
  google::protobuf::Message* Get() const { return UsableMessage(message, root, Ancestors(), madeAt); }
  // Drops an owned handle's share of the tree; the handle then reads as a null message.
  void Release();
};

// Userdata of "pb_repeated_meta": a repeated field of a message. It locates its message as a view
// does (the root's environment keeps the tree alive; the message's path from the root follows the
// handle), so it is usable exactly while the message it was read from is, without a look at that
// message's handle on every access.
struct PbRepeatedHandle {
  google::protobuf::Message* message = nullptr;
  const google::protobuf::FieldDescriptor* field = nullptr;
  const google::protobuf::Reflection* reflection = nullptr;  // the message's, taken once
  const PbMessageHandle* root = nullptr;
  uint64_t madeAt = 0;
  uint32_t depth = 0;  // how many ancestors of the message follow the handle

  std::span<const google::protobuf::Message* const> Ancestors() const {
    return {reinterpret_cast<const google::protobuf::Message* const*>(this + 1), depth};
  }
  // The message when the field may be used, else null.
  google::protobuf::Message* Get() const { return UsableMessage(message, root, Ancestors(), madeAt); }
};

inline google::protobuf::Message* UsableMessage(google::protobuf::Message* message, const PbMessageHandle* root,
                                                std::span<const google::protobuf::Message* const> ancestors,
                                                uint64_t madeAt) {
  const PbTree* tree = root != nullptr ? root->keep.get() : nullptr;
  // After cleanProto the descriptors of the message belong to a forgotten pool: the tree says so
  // without asking the message for its type.
  if (message == nullptr || tree == nullptr || !tree->IsCurrent()) return nullptr;
  return tree->Untouched() || tree->IsValidPath(message, ancestors, madeAt) ? message : nullptr;
}

void PushOwnedMessage(lua_State* L, std::shared_ptr<google::protobuf::Message> message);
// A view of `sub`, a sub-message of the message of `parent`, the handle at `parentIndex`.
void PushView(lua_State* L, int parentIndex, const PbMessageHandle& parent, google::protobuf::Message* sub);
// A view of `sub`, an element of the repeated field of the handle at `fieldIndex`.
void PushView(lua_State* L, int fieldIndex, const PbRepeatedHandle& field, google::protobuf::Message* sub);
// A handle for a repeated field of the message of `owner`, the handle at `ownerIndex`.
void PushRepeated(lua_State* L, int ownerIndex, const PbMessageHandle& owner,
                  const google::protobuf::FieldDescriptor* field);

// The Lua API's type error unless the value at `index` is a handle of that kind. A check leaves a
// value on the stack: call it before pushing anything and address arguments by absolute index.
PbMessageHandle* CheckMessageHandle(lua_State* L, int index);
PbRepeatedHandle* CheckRepeatedHandle(lua_State* L, int index);
// The message handle at `index`, or null for any other value (leaves a value likewise).
PbMessageHandle* TestMessageHandle(lua_State* L, int index);

}  // namespace core
