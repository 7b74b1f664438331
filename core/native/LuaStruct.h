#pragma once
// The "struct" library for scripts: binary packing and unpacking with the format letters, endian
// marks, alignment and sizes of the Lua struct library (struct.pack, struct.unpack, struct.size).

struct lua_State;

// Opens the library: sets the global table "struct" and package.loaded.struct; returns it.
extern "C" int luaopen_struct(lua_State* L);
