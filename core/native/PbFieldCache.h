#pragma once
// The field of a message type named by a Lua string, found without a name lookup on the hot path:
// a direct-mapped cache keyed by the type and the Lua string's address (Lua keeps one copy of each
// string, so a field name written in a script is the same address on every access). Each hit is
// checked against the field's own name, and entries of a schema set forgotten by cleanProto are
// never used. Main thread only, like the "pb" module.
#include <google/protobuf/descriptor.h>

#include <cstddef>

namespace core {

// The field `name` (the bytes of a Lua string, `size` long) of `type`, or null.
const google::protobuf::FieldDescriptor* PbFindField(const google::protobuf::Descriptor* type, const char* name,
                                                     std::size_t size);

}  // namespace core
