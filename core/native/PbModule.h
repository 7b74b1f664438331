#pragma once
// The native "pb" Lua module: protocol-buffer messages for scripts, over the schemas that
// ProtoImporter (core/native/ProtoImporter.h) imports. These are the entry points the script host
// calls; all of them run on the thread that owns the Lua state.
#include <cstdint>

struct lua_State;

namespace core {
// The function scripts call as pb.load(name): the host's schema loading (the game's folder, the
// schema resource or the installed package). Handed to a Lua state before luaopen_pb opens the
// module there, which sets it as the table's loader field; a module opened without one answers
// pb.load with an error saying so.
void SetPbSchemaLoader(lua_State* L, int (*loader)(lua_State*));
}  // namespace core

extern "C" {

// Builds the metatables "pb_repeated_meta" and "pb_meta" and the library table `pb` (also set as
// the global `pb`) with its schema loader, leaves the table on the stack and returns 1. Usable as
// a `require` opener.
int luaopen_pb(lua_State* L);

// Imports the `.proto` file of that virtual name (and what it imports) through the source tree.
// A failure is written to the standard error stream; nothing is reported to the caller.
void pb_import_file(const char* fileName);

// Imports `length` bytes of `.proto` source under `name`; its imports are found by name.
// A name that is already imported keeps its first schema. Failures go to the standard error stream.
void pb_import_data(const char* name, const void* data, int32_t length);
}
