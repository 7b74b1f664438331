// Feeds bytes to pb.parseFromString on messages with a field of every type (singular, repeated,
// map, oneof, group, recursion), then reads every field back through the module, serialises,
// re-parses and prints the result.
#include "core/native/PbModule.h"
#include "core/native/ProtoImporter.h"

#include <google/protobuf/stubs/logging.h>
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kSchema = R"(
syntax = "proto2";
package fuzz;
enum Color { RED = 0; GREEN = 1; BLUE = 2; }
message Inner { optional int32 x = 1; optional string s = 2; repeated Inner kids = 3; optional Inner next = 4; }
message All {
  optional double f1 = 1; optional float f2 = 2; optional int64 f3 = 3; optional uint64 f4 = 4;
  optional int32 f5 = 5; optional fixed64 f6 = 6; optional fixed32 f7 = 7; optional bool f8 = 8;
  optional string f9 = 9; optional group G = 10 { optional int32 a = 1; } optional Inner f11 = 11;
  optional bytes f12 = 12; optional uint32 f13 = 13; optional Color f14 = 14; optional sfixed32 f15 = 15;
  optional sfixed64 f16 = 16; optional sint32 f17 = 17; optional sint64 f18 = 18;
  repeated double r1 = 21; repeated float r2 = 22; repeated int64 r3 = 23; repeated uint64 r4 = 24;
  repeated int32 r5 = 25; repeated fixed64 r6 = 26; repeated fixed32 r7 = 27; repeated bool r8 = 28;
  repeated string r9 = 29; repeated group RG = 30 { optional int32 b = 1; } repeated Inner r11 = 31;
  repeated bytes r12 = 32; repeated uint32 r13 = 33; repeated Color r14 = 34; repeated sfixed32 r15 = 35;
  repeated sfixed64 r16 = 36; repeated sint32 r17 = 37; repeated sint64 r18 = 38;
  repeated int32 packed = 39 [packed = true];
  map<string, Inner> m1 = 40; map<int64, string> m2 = 41;
  oneof choice { Inner o1 = 42; int32 o2 = 43; string o3 = 44; }
  optional All self = 45;
}
)";

constexpr const char* kScript = R"(
local function walk(m, depth)
    local names = pb.getDescription(m)
    for _, name in ipairs(names) do
        local ok, value = pcall(function() return m[name] end)
        if ok and type(value) == "userdata" then
            if getmetatable(value) == getmetatable(m) then
                if depth > 0 then walk(value, depth - 1) end
            else
                for i = 1, math.min(value:len(), 8) do
                    local got, element = pcall(value.get, value, i)
                    if got and type(element) == "userdata" and depth > 0 then walk(element, depth - 1) end
                end
            end
        end
    end
end

function run(bytes, mode)
    local m = pb.new("fuzz.All")
    local target = m
    if mode % 3 == 1 then target = m.f11 elseif mode % 3 == 2 then target = m.r11:add() end
    local keep = mode % 2 == 0 and m.self or nil
    -- Bytes that do not parse are refused and leave the target empty.
    local parsed, why = pcall(pb.parseFromString, target, bytes)
    if not parsed then
        if not tostring(why):find("pb_parse_from_string, parse error", 1, true) then error(why, 0) end
        if #pb.serializeToString(target) ~= 0 then error("a refused parse left content behind", 0) end
    end
    walk(m, 2)
    local out = pb.serializeToString(m)
    local copy = pb.new("fuzz.All")
    pb.parseFromString(copy, out)
    pb.tostring(copy)
    if keep then pcall(function() return keep.f5 end) end
end
)";

lua_State* L = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Protobuf logs every invalid UTF-8 string it parses; that is expected here and only slows the run.
    google::protobuf::SetLogHandler(nullptr);
    core::ProtoImporter::Instance().ImportByData("fuzz.proto", kSchema,
                                                           static_cast<int32_t>(std::string(kSchema).size()));
    L = luaL_newstate();
    luaL_openlibs(L);
    luaopen_pb(L);
    lua_settop(L, 0);
    if (luaL_dostring(L, kScript) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_getglobal(L, "run");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    lua_pushinteger(L, size > 0 ? data[0] : 0);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        // Only the module's clean refusals may surface; anything else is a bug.
        std::fprintf(stderr, "unexpected Lua error: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_gc(L, LUA_GCSTEP, 64);
    return 0;
}
