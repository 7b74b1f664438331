#pragma once
// The field of a message type named by a Lua string, found without a name lookup on the hot path:
// a direct-mapped cache keyed by the type and the Lua string's address (Lua keeps one copy of each
// string, so a field name written in a script is the same address on every access). Each hit is
// checked against the field's own name, and entries of a schema set forgotten by cleanProto are
// never used. Main thread only, like the "pb" module.
#include <google/protobuf/descriptor.h>

#include <cstddef>
#include <cstdint>

namespace core {

// The field `name` (the bytes of a Lua string, `size` long) of `type`, or null.
const google::protobuf::FieldDescriptor* PbFindField(const google::protobuf::Descriptor* type, const char* name,
                                                     std::size_t size);
// The same, for a caller that knows the importer's current generation (a usable handle's tree).
const google::protobuf::FieldDescriptor* PbFindField(const google::protobuf::Descriptor* type, const char* name,
                                                     std::size_t size, uint64_t generation);
// The field named by a Lua string key `length` bytes long, whose name is its text up to the first
// zero byte: a cache hit needs no scan for that zero.
const google::protobuf::FieldDescriptor* PbFindFieldOfKey(const google::protobuf::Descriptor* type, const char* key,
                                                          std::size_t length, uint64_t generation);

}  // namespace core
