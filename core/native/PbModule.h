#pragma once
// The native "pb" Lua module: protocol-buffer messages for scripts, over the schemas that
// ProtoImporter (core/native/ProtoImporter.h) imports. These are the entry points the script host
// calls; all of them run on the thread that owns the Lua state.
#include <cstdint>

struct lua_State;

extern "C" {

// Builds the metatables "pb_repeated_meta" and "pb_meta" and the library table `pb` (also set as
// the global `pb`), leaves the table on the stack and returns 1. Usable as a `require` opener.
int luaopen_pb(lua_State* L);

// Imports the `.proto` file of that virtual name (and what it imports) through the source tree.
// A failure is written to the standard error stream; nothing is reported to the caller.
void pb_import_file(const char* fileName);

// Imports `length` bytes of `.proto` source under `name`; its imports are found by name.
// A name that is already imported keeps its first schema. Failures go to the standard error stream.
void pb_import_data(const char* name, const void* data, int32_t length);
}
