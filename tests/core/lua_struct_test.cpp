#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "core/native/LuaStruct.h"
#include "tests/core/HexBytes.h"

namespace core {
namespace {

using ::testing::HasSubstr;

std::string HexOf(const std::string& bytes) { return reelhost::test::ToHex({bytes.begin(), bytes.end()}); }

std::string BytesOf(std::string_view hex) {
  const auto bytes = reelhost::test::FromHex(hex);
  return {bytes.begin(), bytes.end()};
}

class LuaStruct : public ::testing::Test {
 protected:
  void SetUp() override {
    L_ = luaL_newstate();
    ASSERT_NE(L_, nullptr);
    luaL_openlibs(L_);
    lua_pushcfunction(L_, luaopen_struct);
    lua_call(L_, 0, 0);
  }
  void TearDown() override { lua_close(L_); }

  // Runs code with the arguments as `...`; its one result as text, or "error: " and the message.
  std::string Eval(const std::string& code, const std::vector<std::string>& args = {}) {
    if (luaL_loadbuffer(L_, code.data(), code.size(), "=test") != 0) return Pop("error: ");
    for (const std::string& arg : args) lua_pushlstring(L_, arg.data(), arg.size());
    if (lua_pcall(L_, static_cast<int>(args.size()), 1, 0) != 0) return Pop("error: ");
    return Pop("");
  }

  // Each code's result must equal its text, or contain it after an "error: " start.
  void ExpectAll(std::initializer_list<struct ScriptCase> cases);

  std::string Pop(const std::string& prefix) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L_, -1, &length);
    std::string out =
        prefix + (text ? std::string(text, length) : std::string(luaL_typename(L_, -1)));
    lua_pop(L_, 1);
    return out;
  }

  lua_State* L_ = nullptr;
};

struct PythonCase {
  const char* format;
  const char* values;
  const char* hex;
  const char* unpacked;
};

// Expected bytes from Python's struct module (gen_lua_struct_cases.py).
const PythonCase kPythonCases[] = {
#include "tests/core/lua_struct_cases.inc"
};

TEST_F(LuaStruct, PacksUnpacksAndSizesAsPythonStruct) {
  for (const PythonCase& c : kPythonCases) {
    SCOPED_TRACE(std::string(c.format) + " with " + c.values);
    const std::string values = *c.values ? std::string(", ") + c.values : "";
    EXPECT_EQ(HexOf(Eval("local f = ... return struct.pack(f" + values + ")", {c.format})), c.hex);
    EXPECT_EQ(Eval("return tostring(struct.size(...))", {c.format}),
              std::to_string(std::string_view(c.hex).size() / 2));
    const std::string bytes = BytesOf(c.hex);
    const std::string check = std::string("local f, s = ... local e = {") + c.unpacked + "}\n" + R"(
      local r = {struct.unpack(f, s)}
      if #r ~= #e + 1 then return "got " .. #r .. " results" end
      for i = 1, #e do
        if r[i] ~= e[i] then return "value " .. i .. " is " .. tostring(r[i]) end
      end
      if r[#r] ~= #s + 1 then return "next position " .. tostring(r[#r]) end
      return "ok")";
    EXPECT_EQ(Eval(check, {c.format, bytes}), "ok");
  }
}

struct ScriptCase {
  const char* code;
  const char* expected;  // the one result of the code, as text
};

void LuaStruct::ExpectAll(std::initializer_list<ScriptCase> cases) {
  for (const ScriptCase& c : cases) {
    const std::string expected = c.expected;
    if (expected.starts_with("error: ")) {
      EXPECT_THAT(Eval(c.code),
                  ::testing::AllOf(::testing::StartsWith("error: "), HasSubstr(expected.substr(7))))
          << c.code;
    } else {
      EXPECT_EQ(Eval(c.code), expected) << c.code;
    }
  }
}

TEST_F(LuaStruct, ZeroTerminatedAndCountedStrings) {
  ExpectAll({
      ScriptCase{"return struct.pack('s', 'hi') == 'hi\\0' and 'ok'", "ok"},
      ScriptCase{"return table.concat({struct.unpack('s s', 'ab\\0cd\\0')}, ',')", "ab,cd,7"},
      ScriptCase{"return struct.pack('<!4 b s i', 1, 'xy', 2) == '\\1xy\\0\\2\\0\\0\\0' and 'ok'",
                 "ok"},
      ScriptCase{"return struct.pack('Bc0', 5, 'hello') == '\\5hello' and 'ok'", "ok"},
      ScriptCase{"return struct.pack('c0', 'abc')", "abc"},
      ScriptCase{"return table.concat({struct.unpack('Bc0', '\\5hello')}, ',')", "hello,7"},
      ScriptCase{"return table.concat({struct.unpack('<I2 c0 B', '\\3\\0abcZ')}, ',')", "abc,90,7"},
      ScriptCase{"return table.concat({struct.unpack('c0', '')}, ',')",
                 "error: format 'c0' needs a previous size"},
      ScriptCase{"return table.concat({struct.unpack('B c0', '\\0')}, ',')", ",2"},
  });
}

TEST_F(LuaStruct, UnpackStartsAtTheOffsetAndReturnsTheNextOne) {
  ExpectAll({
      ScriptCase{"return table.concat({struct.unpack('<h', '\\0\\1\\2\\3', 3)}, ',')", "770,5"},
      ScriptCase{"return table.concat({struct.unpack('b', 'abc', 3)}, ',')", "99,4"},
      ScriptCase{"return table.concat({struct.unpack('', 'abc')}, ',')", "1"},
      ScriptCase{"return table.concat({struct.unpack('', 'abc', 4)}, ',')", "4"},
      // Alignment counts from the start of the string, not from the offset.
      ScriptCase{"return table.concat({struct.unpack('<!4 i', 'xxxx\\1\\0\\0\\0', 2)}, ',')",
                 "1,9"},
      // Reading on from the returned position.
      ScriptCase{"local s = struct.pack('>hs', 7, 'x') .. struct.pack('>i', 9)"
                 " local a, b, n = struct.unpack('>hs', s) local c = struct.unpack('>i', s, n)"
                 " return table.concat({a, b, c}, ',')",
                 "7,x,9"},
  });
}

TEST_F(LuaStruct, IntegersWrapAndTruncateLikeACast) {
  ExpectAll({
      ScriptCase{"return struct.pack('B', 256) == '\\0' and 'ok'", "ok"},
      ScriptCase{"return string.byte(struct.pack('b', 200))", "200"},
      ScriptCase{"return string.byte(struct.pack('b', -56))", "200"},
      ScriptCase{"return struct.pack('<H', -1) == '\\255\\255' and 'ok'", "ok"},
      ScriptCase{"return struct.pack('<I4', 2^32 + 5) == '\\5\\0\\0\\0' and 'ok'", "ok"},
      ScriptCase{"return struct.pack('<i', 3.99) == '\\3\\0\\0\\0' and 'ok'", "ok"},
      ScriptCase{"return struct.pack('<i', -3.99) == '\\253\\255\\255\\255' and 'ok'", "ok"},
      ScriptCase{"return struct.pack('<i', -0.5) == '\\0\\0\\0\\0' and 'ok'", "ok"},
      ScriptCase{"return struct.pack('<I16', -1) == string.rep('\\255', 16) and 'ok'", "ok"},
      ScriptCase{"return struct.pack('<i', 1e300) == '\\0\\0\\0\\0' and 'ok'", "ok"},
      ScriptCase{"return struct.pack('<i', '42') == '*\\0\\0\\0' and 'ok'", "ok"},
  });
}

TEST_F(LuaStruct, FloatsOverflowToInfinityAndKeepNaN) {
  EXPECT_EQ(HexOf(Eval("return struct.pack('<f', 1e39)")), "0000807f");
  EXPECT_EQ(HexOf(Eval("return struct.pack('<f', -1e39)")), "000080ff");
  // Just above the largest float it still rounds down to it, as IEEE rounding does.
  EXPECT_EQ(HexOf(Eval("return struct.pack('<f', 3.4028235e38)")), "ffff7f7f");
  EXPECT_EQ(Eval("local x = struct.unpack('<d', struct.pack('<d', 0/0)) return tostring(x ~= x)"),
            "true");
  EXPECT_EQ(Eval("local x = struct.unpack('>f', struct.pack('>f', 0/0)) return tostring(x ~= x)"),
            "true");
}

TEST_F(LuaStruct, SizeCountsPaddingButNotTrailingAlignment) {
  ExpectAll({
      ScriptCase{"return tostring(struct.size(''))", "0"},
      ScriptCase{"return tostring(struct.size('!bhid'))", "16"},
      ScriptCase{"return tostring(struct.size('<!4 b d'))", "12"},
      ScriptCase{"return tostring(struct.size('!8 d b'))", "9"},
      ScriptCase{"return tostring(struct.size('c10 x'))", "11"},
      ScriptCase{"return tostring(struct.size('! b i16'))", "24"},
      ScriptCase{"return tostring(struct.size('!16 b i16'))", "32"},
  });
}

TEST_F(LuaStruct, OpensAsGlobalAndLoadedModule) {
  EXPECT_EQ(
      Eval("return tostring(struct == package.loaded.struct and struct == require('struct'))"),
      "true");
  EXPECT_EQ(Eval("return type(struct.pack) .. type(struct.unpack) .. type(struct.size)"),
            "functionfunctionfunction");
}

TEST_F(LuaStruct, ManyResults) {
  EXPECT_EQ(Eval("return tostring(select('#', struct.unpack(string.rep('b', 5000), "
                 "string.rep('\\1', 5000))))"),
            "5001");
  EXPECT_THAT(Eval("return struct.unpack(string.rep('b', 10000), string.rep('\\1', 10000))"),
              HasSubstr("too many results"));
}

TEST_F(LuaStruct, BadFormatsAndDataAreErrors) {
  struct ErrorCase {
    const char* code;
    const char* message;
  };
  const ErrorCase cases[] = {
      {"struct.pack('y', 1)", "invalid format option 'y'"},
      {"struct.pack('4h', 1)", "invalid format option '4'"},
      {"struct.pack('\\0')", "invalid format option (byte 0)"},
      {"struct.size('!3 i')", "alignment 3 is not a power of 2"},
      {"struct.size('!0 i')", "alignment 0 is not a power of 2"},
      {"struct.size('!4 i3')", "alignment 3 of format option 'i' is not a power of 2"},
      {"struct.pack('! I6', 1)", "alignment 6 of format option 'I' is not a power of 2"},
      {"struct.size('i0')", "integral size 0 is out of limits [1, 32]"},
      {"struct.size('I33')", "integral size 33 is out of limits [1, 32]"},
      {"struct.size('c99999999999')", "size in format is too large"},
      {"struct.size('!99999999999')", "size in format is too large"},
      {"struct.size('s')", "bad argument #1 to 'size' (options 's' and 'c0' have no fixed size)"},
      {"struct.size('Bc0')", "options 's' and 'c0' have no fixed size"},
      {"struct.pack(nil)", "bad argument #1 to 'pack' (string expected, got nil)"},
      {"struct.pack('c5', 'abc')", "bad argument #2 to 'pack' (string too short)"},
      {"struct.pack('s', 'a\\0b')", "bad argument #2 to 'pack' (string contains zeros)"},
      {"struct.pack('i')", "bad argument #2 to 'pack' (number expected, got no value)"},
      {"struct.pack('b b', 1, {})", "bad argument #3 to 'pack' (number expected, got table)"},
      {"struct.pack('i', 0/0)", "bad argument #2 to 'pack' (number has no integer representation)"},
      {"struct.pack('i', math.huge)", "number has no integer representation"},
      {"struct.pack('c', nil)", "bad argument #2 to 'pack' (string expected, got nil)"},
      {"struct.unpack('i', 'abc')", "bad argument #2 to 'unpack' (data string too short)"},
      {"struct.unpack('c5', 'abc')", "data string too short"},
      {"struct.unpack('<!4 b i', '\\1\\0\\0\\0\\0\\0\\0')", "data string too short"},
      {"struct.unpack('x', '')", "data string too short"},
      {"struct.unpack('d', string.rep('\\0', 7))", "data string too short"},
      {"struct.unpack('s', 'abc')", "unfinished string in data"},
      {"struct.unpack('c0', 'abc')", "format 'c0' needs a previous size"},
      {"struct.unpack('c3 c0', 'abcdef')", "format 'c0' needs a previous size"},
      {"struct.unpack('Bc0', '\\5abc')", "data string too short"},
      {"struct.unpack('<I8 c0', string.rep('\\255', 8))", "data string too short"},
      {"struct.unpack('b c0', '\\255abc')", "invalid size -1 for format 'c0'"},
      {"struct.unpack('b', 'a', 0)", "bad argument #3 to 'unpack' (offset must be 1 or greater)"},
      {"struct.unpack('b', 'a', 3)", "data string too short"},
      {"struct.unpack('b', 'a', 2^53)", "data string too short"},
      {"struct.unpack('b')", "bad argument #2 to 'unpack' (string expected, got no value)"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_THAT(
        Eval(std::string("local r = ") + c.code + " return r"),  // not a tail call: keeps the name
        ::testing::AllOf(::testing::StartsWith("error: "), HasSubstr(c.message)))
        << c.code;
  }
}

}  // namespace
}  // namespace core
