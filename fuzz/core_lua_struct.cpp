// libFuzzer target for the struct library: the first byte splits the input into a format and
// data; size, unpack and a pack of the unpacked values must only ever succeed or raise Lua errors.
#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "core/native/LuaStruct.h"

namespace {

constexpr char kDriver[] = R"(
  local fmt, data = ...
  pcall(struct.size, fmt)
  local r = {pcall(struct.unpack, fmt, data)}
  if r[1] and #r < 4000 then
    table.remove(r, 1)
    r[#r] = nil
    pcall(struct.pack, fmt, unpack(r))
  end
)";

lua_State* MakeState() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_pushcfunction(L, luaopen_struct);
  lua_call(L, 0, 0);
  if (luaL_loadbuffer(L, kDriver, sizeof kDriver - 1, "=driver") != 0) __builtin_trap();
  lua_setfield(L, LUA_REGISTRYINDEX, "driver");
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lua_State* const L = MakeState();
  if (size == 0) return 0;
  const std::size_t formatLength = data[0] < size ? data[0] : size - 1;
  const char* text = reinterpret_cast<const char*>(data + 1);
  lua_getfield(L, LUA_REGISTRYINDEX, "driver");
  lua_pushlstring(L, text, formatLength);
  lua_pushlstring(L, text + formatLength, size - 1 - formatLength);
  // Only the driver's own limits (such as too many values to pass on) may fail here.
  if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
  lua_settop(L, 0);
  return 0;
}
