#pragma once

#include "core/native/PbModule.h"
#include "core/native/ProtoImporter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace core::testing {

inline std::string FixtureDir() { return std::string(REELHOST_SOURCE_DIR) + "/tests/core/fixtures/pb"; }

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(FixtureDir() + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A plain Lua state with the standard libraries and the "pb" module, over the importer with the
// fixture schemas imported afresh.
class PbLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProtoImporter& importer = ProtoImporter::Instance();
        importer.Clean();
        importer.ClearMappings();
        importer.MapPath("", FixtureDir());
        ASSERT_TRUE(importer.Import("types.proto"));
        ASSERT_TRUE(importer.Import("game.proto"));
        L = luaL_newstate();
        luaL_openlibs(L);
        luaopen_pb(L);
        lua_settop(L, 0);
    }
    void TearDown() override { lua_close(L); }

    // Runs a chunk and leaves its results on the stack; the error text on failure, "" on success.
    std::string Run(const std::string& code) {
        lua_settop(L, 0);
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            const char* text = lua_tostring(L, -1);
            std::string error = text != nullptr ? text : "(error object is not a string)";
            lua_settop(L, 0);
            return error.empty() ? "(empty error)" : error;
        }
        return "";
    }

    // The first result of a chunk: strings with all their bytes, other values through tostring.
    std::string Eval(const std::string& code) {
        const std::string error = Run(code);
        if (!error.empty()) return "error: " + error;
        if (lua_gettop(L) == 0) return "(no value)";
        if (lua_type(L, 1) == LUA_TSTRING) {
            size_t size = 0;
            const char* data = lua_tolstring(L, 1, &size);
            return std::string(data, size);
        }
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return lua_tostring(L, -1);
    }

    lua_State* L = nullptr;
};

} // namespace core::testing
