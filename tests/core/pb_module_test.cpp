#include "tests/core/PbLuaFixture.h"

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/dynamic_message.h>

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace core::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// ---- module shape --------------------------------------------------------------------------

TEST(PbModuleOpen, LeavesTheLibraryOnTheStackAndAsGlobal) {
    lua_State* L = luaL_newstate();
    EXPECT_EQ(luaopen_pb(L), 1);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(lua_istable(L, 1));
    lua_getglobal(L, "pb");
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    lua_close(L);
}

// The module sets pb.load itself, to the loader the host handed the state first; a state
// opened without one is told so when a script calls it.
TEST(PbModuleOpen, PbLoadIsTheLoaderHandedToTheStateBeforeOpening) {
    lua_State* L = luaL_newstate();
    luaopen_pb(L);
    ASSERT_NE(luaL_dostring(L, "pb.load('x.proto')"), 0);
    EXPECT_THAT(lua_tostring(L, -1), HasSubstr("pb.load: the host has set no schema loader"));
    lua_close(L);

    static std::string loaded;
    L = luaL_newstate();
    SetPbSchemaLoader(L, [](lua_State* S) {
        loaded = luaL_checkstring(S, 1);
        return 0;
    });
    luaopen_pb(L);
    ASSERT_EQ(luaL_dostring(L, "pb.load('spin.proto')"), 0) << lua_tostring(L, -1);
    EXPECT_EQ(loaded, "spin.proto");
    lua_close(L);
}

TEST_F(PbLuaTest, OpenBuildsTheMetatablesAndFunctions) {
    EXPECT_EQ(Eval(R"(
        for _, name in ipairs{"new", "mapPath", "tostring", "parseFromString", "serializeToString",
                              "cleanProto", "getDescription"} do
            assert(type(pb[name]) == "function", name)
        end
        local reg = debug.getregistry()
        local rm, mm = reg.pb_repeated_meta, reg.pb_meta
        for _, name in ipairs{"add", "len", "get", "set"} do assert(type(rm[name]) == "function", name) end
        assert(rm.__index == rm and rm.__newindex == rm.set)
        for _, name in ipairs{"__index", "__newindex", "__gc"} do assert(type(mm[name]) == "function", name) end
        local m = pb.new("test.AllTypes")
        assert(getmetatable(m) == mm and getmetatable(m.r_int32) == rm)
        return "ok")"),
              "ok");
}

// ---- conversions ---------------------------------------------------------------------------

struct ConversionCase {
    const char* code; // runs with a fresh `m` of test.AllTypes
    std::string expected;
};

class PbConversionTest : public PbLuaTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(PbConversionTest, ReadsBackWhatWasAssigned) {
    EXPECT_EQ(Eval(std::string("local m = pb.new('test.AllTypes') ") + GetParam().code), GetParam().expected)
        << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Singular, PbConversionTest,
    ::testing::Values(
        ConversionCase{"return m.f_int32, m.f_string, m.f_bool", "0"},
        ConversionCase{"m.f_double = 2.5 return m.f_double", "2.5"},
        ConversionCase{"m.f_double = '1e3' return m.f_double", "1000"},
        ConversionCase{"m.f_float = 1.5 return m.f_float", "1.5"},
        ConversionCase{"m.f_float = 0.1 return string.format('%.9g', m.f_float)", "0.100000001"},
        ConversionCase{"m.f_int64 = -2^53 return string.format('%.0f', m.f_int64)", "-9007199254740992"},
        ConversionCase{"m.f_int64 = 7.9 return m.f_int64", "7"},
        ConversionCase{"m.f_int64 = -7.9 return m.f_int64", "-7"},
        ConversionCase{"m.f_uint64 = 2^63 return string.format('%.0f', m.f_uint64)", "9223372036854775808"},
        ConversionCase{"m.f_uint64 = -1 return m.f_uint64 == 2^64", "true"},
        ConversionCase{"m.f_int32 = 3.9 return m.f_int32", "3"},
        ConversionCase{"m.f_int32 = -3.9 return m.f_int32", "-3"},
        ConversionCase{"m.f_int32 = '12' return m.f_int32", "12"},
        ConversionCase{"m.f_int32 = 2^31 return m.f_int32", "-2147483648"},
        ConversionCase{"m.f_uint32 = 4294967295 return m.f_uint32", "4294967295"},
        ConversionCase{"m.f_uint32 = -1 return m.f_uint32", "4294967295"},
        ConversionCase{"m.f_bool = true return m.f_bool", "true"},
        ConversionCase{"m.f_bool = 0 return m.f_bool", "true"},
        ConversionCase{"m.f_bool = 'no' return m.f_bool", "true"},
        ConversionCase{"m.f_bool = true m.f_bool = false return m.f_bool", "false"},
        ConversionCase{"m.f_bool = true m.f_bool = nil return m.f_bool", "false"},
        ConversionCase{"m.f_string = 'hello' return m.f_string", "hello"},
        ConversionCase{"m.f_string = 12 return m.f_string", "12"},
        ConversionCase{"m.f_string = 'a\\0b' return m.f_string", "a"},
        ConversionCase{"m.f_bytes = 'a\\0b' return m.f_bytes", std::string("a\0b", 3)},
        ConversionCase{"m.f_bytes = 'a\\0b' return #m.f_bytes", "3"},
        ConversionCase{"m.f_enum = 2 return m.f_enum", "2"},
        // A field name is the key's text up to a zero byte, also once the plain name is cached.
        ConversionCase{"m.f_int32 = 1 m['f_int32\\0x'] = 5 return m['f_int32\\0y'] + m.f_int32", "10"},
        ConversionCase{"m.f_enum = 1.7 return m.f_enum", "1"},
        ConversionCase{"m.f_message.x = 4 return m.f_message.x", "4"},
        ConversionCase{"return m.f_fixed32", "f_fixed32"},
        ConversionCase{"return m.f_fixed64", "f_fixed64"},
        ConversionCase{"return m.f_sfixed32", "f_sfixed32"},
        ConversionCase{"return m.f_sfixed64", "f_sfixed64"},
        ConversionCase{"return m.f_sint32", "f_sint32"},
        ConversionCase{"return m.f_sint64", "f_sint64"},
        ConversionCase{"return m.fgroup", "fgroup"}));

INSTANTIATE_TEST_SUITE_P(
    Repeated, PbConversionTest,
    ::testing::Values(
        ConversionCase{"local r = m.r_double r:add(2.5) r:add('4') r:set(1, 1.25) return r:get(1) + r:get(2)", "5.25"},
        ConversionCase{"local r = m.r_float r:add(0.1) r[1] = 0.5 return r:get(1)", "0.5"},
        ConversionCase{"local r = m.r_int64 r:add(-2^53 - 0.5) return string.format('%.0f', r:get(1))",
                       "-9007199254740992"},
        ConversionCase{"local r = m.r_uint64 r:add(-1) return r:len()", "1"},
        ConversionCase{"local r = m.r_int32 r:add(3.9) r:add(-3.9) return r:get(1) .. ',' .. r:get(2)", "3,-3"},
        ConversionCase{"local r = m.r_uint32 r:add(-1) r:add(1) r:set(2, 2^32 + 5) return r:get(1) .. ',' .. r:get(2)",
                       "4294967295,5"},
        ConversionCase{"local r = m.r_bool r:add(1) r:add(0) return tostring(r:get(1)) .. ',' .. tostring(r:get(2))",
                       "true,false"},
        ConversionCase{"local r = m.r_bool r:add(0) r:set(1, 'x') return r:get(1)", "true"},
        ConversionCase{"local r = m.r_int32 r:add(1) r:add(2) r:add(3) r[2] = 5 "
                       "return r:get(1) .. r:get(2) .. r:get(3) .. tostring(r[2])",
                       "153nil"},
        ConversionCase{"local r = m.r_string r:add('a\\0b') r:add('x') r:set(2, 'c\\0d') return r:get(1) .. r:get(2)",
                       "ac"},
        ConversionCase{"local r = m.r_bytes r:add('a\\0b') return #r:get(1) .. ',' .. #pb.serializeToString(m)",
                       "1,6"},
        ConversionCase{"local r = m.r_message local e = r:add(99) e.x = 8 return r:len() .. r:get(1).x", "18"},
        ConversionCase{"local r = m.r_int32 r:add(1) return r[1] == nil and r.len == getmetatable(r).len", "true"}));

// ---- behaviour of messages ------------------------------------------------------------------

TEST_F(PbLuaTest, ReadingAMessageFieldMakesItPresent) {
    EXPECT_EQ(Eval("local m = pb.new('test.Inner') return pb.serializeToString(m)"), "");
    EXPECT_EQ(Eval("local m = pb.new('test.Inner') local c = m.child return pb.serializeToString(m)"),
              std::string("\x22\x00", 2));
    EXPECT_EQ(Eval("local m = pb.new('test.Inner') m.child.x = 5 return pb.serializeToString(m)"),
              std::string("\x22\x02\x08\x05", 4));
}

TEST_F(PbLuaTest, NewOfAnUnknownTypeWritesTheNotFoundLineAndReturnsNothing) {
    ::testing::internal::CaptureStderr();
    const std::string count = Eval("return select('#', pb.new('test.Nope'))");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "pb_new error, result is typename(test.Nope) not found!\n");
    EXPECT_EQ(count, "0");
    EXPECT_EQ(Eval("return pb.new('Inner') == nil"), "true") << "names are package-qualified";
}

TEST_F(PbLuaTest, GetDescriptionListsFieldNamesInDeclarationOrder) {
    EXPECT_EQ(Eval("return #pb.getDescription(pb.new('test.Empty'))"), "0");
    EXPECT_EQ(Eval("local d = pb.getDescription(pb.new('test.Inner')) return #d .. table.concat(d, ',')"),
              "4x,label,values,child");
    EXPECT_EQ(Eval("local d = pb.getDescription(pb.new('test.AllTypes')) return d[10] .. d[11]"), "fgroupf_message");
}

TEST_F(PbLuaTest, ParseFromStringReplacesTheContent) {
    EXPECT_EQ(Eval("local m = pb.new('test.Inner') m.x = 3 pb.parseFromString(m, '') return pb.serializeToString(m)"),
              "");
    EXPECT_EQ(Eval("local m = pb.new('test.Inner') m.label = 'z' pb.parseFromString(m, '\\8\\7') "
                   "return m.x .. m.label"),
              "7");
}

// Bytes that do not parse are an argument error, and the message is left empty, never half
// filled so that it looks parsed.
TEST_F(PbLuaTest, BytesThatDoNotParseAreAnErrorAndLeaveTheMessageEmpty) {
    for (const char* bytes : {"\\255\\255\\255", "\\8\\7\\18\\99", "\\8"}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(Eval(std::string("local m = pb.new('test.Inner') m.x = 5 "
                                   "local ok, e = pcall(pb.parseFromString, m, '") + bytes + "') "
                                   "return tostring(ok) .. ':' .. e .. ':' .. #pb.serializeToString(m)"),
                  "false:bad argument #2 to '?' (pb_parse_from_string, parse error):0");
    }
}

TEST_F(PbLuaTest, MissingRequiredFieldsAreLoggedButTheMessageIsKept) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Eval("local m = pb.new('test.Required') pb.parseFromString(m, '') "
                   "return #pb.serializeToString(m)"),
              "0");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("missing required fields: id"));
}

TEST_F(PbLuaTest, MapFieldsAreRepeatedEntries) {
    ASSERT_EQ(Run(R"(
        local m = pb.new("test.AllTypes")
        local e = m.m_counts:add() e.key = "a" e.value = 1
        e = m.m_counts:add() e.key = "b" e.value = 2
        copy = pb.new("test.AllTypes")
        pb.parseFromString(copy, pb.serializeToString(m))
        entry = copy.m_counts:get(2)
        text = pb.tostring(copy)
        copy.m_counts:add().key = "c"
        entry.value = 20)"),
              "");
    EXPECT_EQ(Eval("return entry.key .. entry.value .. copy.m_counts:len()"), "b203");
    EXPECT_THAT(Eval("return text"), HasSubstr("m_counts {\n  key: \"a\"\n  value: 1\n}\n"));
    EXPECT_THAT(Eval("return pb.tostring(copy)"), HasSubstr("key: \"b\"\n  value: 20\n"));
}

// ---- against protoc and protobuf's own text --------------------------------------------------

constexpr const char* kBuildSpinResult = R"(
    local m = pb.new("game.SpinResult")
    m.spin_id = 4000000000 m.bet = -250 m.win = 1234567890123 m.multiplier = 2.5 m.speed = 0.75
    m.free_spin = true m.session = "abc-123" m.state = "\1\0\255" m.mode = 2
    local reels = m.reels reels:add(3) reels:add(-1) reels:add(70000)
    local w = m.wins:add() w.line = 7 w.amount = 500
    local s = w.symbols:add() s.id = 1 s.reel = 0 s.row = 2
    s = w.symbols:add() s.id = 9 s.reel = 4 s.row = 0
    w = m.wins:add() w.line = 12 w.amount = 2^53
    local c = m.counters:add() c.key = "spins" c.value = 12
    c = m.counters:add() c.key = "bonus" c.value = -3
    m.balance = 2^54
    m.tags:add("hot") m.tags:add("")
)";

TEST_F(PbLuaTest, SerializeMatchesProtocEncode) {
    const std::string expected = ReadFixture("spin_result.bin");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Eval(std::string(kBuildSpinResult) + "return pb.serializeToString(m)"), expected);
}

TEST_F(PbLuaTest, ParsesProtocOutputBackIntoTheSameFields) {
    lua_pushlstring(L, ReadFixture("spin_result.bin").data(), ReadFixture("spin_result.bin").size());
    lua_setglobal(L, "bytes");
    ASSERT_EQ(Run("m = pb.new('game.SpinResult') pb.parseFromString(m, bytes)"), "");
    EXPECT_EQ(Eval("return m.spin_id .. ',' .. m.bet .. ',' .. m.multiplier .. ',' .. m.speed .. ',' .. m.mode"),
              "4000000000,-250,2.5,0.75,2");
    EXPECT_EQ(Eval("return string.format('%.0f,%.0f', m.win, m.balance)"), "1234567890123,18014398509481984");
    EXPECT_EQ(Eval("return m.state"), std::string("\x01\x00\xff", 3));
    EXPECT_EQ(Eval("return m.reels:get(3) .. m.wins:get(1).symbols:get(2).id .. m.counters:get(2).key"), "700009bonus");
    EXPECT_EQ(Eval("return pb.serializeToString(m) == bytes"), "true");
}

TEST_F(PbLuaTest, ToStringIsProtobufsDebugString) {
    // The reference comes from protobuf's own importer and dynamic messages, apart from ours.
    google::protobuf::compiler::DiskSourceTree tree;
    tree.MapPath("", FixtureDir());
    struct Quiet : google::protobuf::compiler::MultiFileErrorCollector {
        void AddError(const std::string&, int, int, const std::string&) override {}
    } quiet;
    google::protobuf::compiler::Importer importer(&tree, &quiet);
    ASSERT_NE(importer.Import("game.proto"), nullptr);
    google::protobuf::DynamicMessageFactory factory;
    std::unique_ptr<google::protobuf::Message> reference(
        factory.GetPrototype(importer.pool()->FindMessageTypeByName("game.SpinResult"))->New());
    ASSERT_TRUE(reference->ParseFromString(ReadFixture("spin_result.bin")));
    const std::string expected = reference->DebugString();
    ASSERT_THAT(expected, HasSubstr("wins {\n  line: 7\n  amount: 500\n  symbols {\n    id: 1\n"));

    EXPECT_EQ(Eval(std::string(kBuildSpinResult) + "return pb.tostring(m)"), expected);
    EXPECT_EQ(Eval(std::string(kBuildSpinResult) + "local copy = pb.new('game.SpinResult') "
                                                   "pb.parseFromString(copy, pb.serializeToString(m)) "
                                                   "return pb.tostring(copy)"),
              expected);
}

TEST_F(PbLuaTest, ToStringExpandsAnyValues) {
    const std::string any = "syntax = 'proto3'; package google.protobuf; "
                            "message Any { string type_url = 1; bytes value = 2; }";
    const std::string holder = "syntax = 'proto3'; package wrap; import 'google/protobuf/any.proto'; "
                               "message Holder { google.protobuf.Any payload = 1; }";
    pb_import_data("google/protobuf/any.proto", any.data(), static_cast<int32_t>(any.size()));
    pb_import_data("holder.proto", holder.data(), static_cast<int32_t>(holder.size()));
    EXPECT_EQ(Eval(R"(
        local s = pb.new("game.Symbol") s.id = 5
        local h = pb.new("wrap.Holder")
        h.payload.type_url = "type.googleapis.com/game.Symbol"
        h.payload.value = pb.serializeToString(s)
        return pb.tostring(h))"),
              "payload {\n  [type.googleapis.com/game.Symbol] {\n    id: 5\n  }\n}\n");
}

// ---- errors ----------------------------------------------------------------------------------

struct ErrorCase {
    const char* code; // runs after: m = pb.new('test.AllTypes'); gc = getmetatable(m).__gc
    const char* argument;
    const char* message;
};

class PbErrorTest : public PbLuaTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PbErrorTest, RaisesTheArgumentError) {
    const std::string error =
        Run(std::string("local m = pb.new('test.AllTypes') local gc = getmetatable(m).__gc ") + GetParam().code);
    EXPECT_THAT(error, HasSubstr(std::string("bad argument #") + GetParam().argument + " ")) << GetParam().code;
    EXPECT_THAT(error, HasSubstr(std::string("(") + GetParam().message + ")")) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PbErrorTest,
    ::testing::Values(
        ErrorCase{"gc(m) return m.f_int32", "1", "pb_get,  pb msg is nil"},
        ErrorCase{"return m.nope", "2", "pb_get, field_name error"},
        ErrorCase{"gc(m) m.f_int32 = 1", "1", "pb_set, pb msg is nil"},
        ErrorCase{"m.nope = 1", "2", "LuaPB::set field_name error"},
        ErrorCase{"m.r_int32 = 1", "2", "LuaPB::set field_name is repeated"},
        ErrorCase{"m.f_message = 1", "2", "pb_set field_name type error"},
        ErrorCase{"m.f_fixed32 = 1", "2", "pb_set field_name type error"},
        ErrorCase{"m.f_sint64 = 1", "2", "pb_set field_name type error"},
        ErrorCase{"m.fgroup = 1", "2", "pb_set field_name type error"},
        ErrorCase{"local r = m.r_int32 gc(m) r.set(r, 1, 1)", "1", "pb_repeated_set, pb msg is nil"},
        ErrorCase{"local r = m.r_int32 r:add(1) r.set(r, 0, 1)", "2", "pb_repeated_set index expected >= 1"},
        ErrorCase{"local r = m.r_int32 r:add(1) r[0] = 1", "2", "pb_repeated_set index expected >= 1"},
        ErrorCase{"local r = m.r_int64 r.set(r, 1, 1)", "2", "pb_repeated_set type for set not support!!!"},
        ErrorCase{"local r = m.r_uint64 r.set(r, 1, 1)", "2", "pb_repeated_set type for set not support!!!"},
        ErrorCase{"local r = m.r_enum r.set(r, 1, 1)", "2", "pb_repeated_set type for set not support!!!"},
        ErrorCase{"local r = m.r_message r:add() r.set(r, 1, 1)", "2", "pb_repeated_set type for set not support!!!"},
        ErrorCase{"local r = m.r_sfixed32 r.set(r, 1, 1)", "2", "pb_repeated_set type for set not support!!!"},
        ErrorCase{"local r = m.r_int32 gc(m) r.add(r, 1)", "1", "pb_repeated_add, pb msg is nil"},
        ErrorCase{"local r = m.r_enum r.add(r, 1)", "2", "pb_repeated_add field name type for add  is not support!!"},
        ErrorCase{"local r = m.r_fixed64 r.add(r, 1)", "2", "pb_repeated_add field name type for add  is not support!!"},
        ErrorCase{"local r = m.r_sint32 r.add(r, 1)", "2", "pb_repeated_add field name type for add  is not support!!"},
        ErrorCase{"local r = m.rgroup r.add(r, 1)", "2", "pb_repeated_add field name type for add  is not support!!"},
        ErrorCase{"local r = m.r_int32 gc(m) r.len(r)", "1", "pb_repeated_len, pb msg is nil"},
        ErrorCase{"local r = m.r_int32 gc(m) r.get(r, 1)", "1", "pb_repeated_get, pb msg is nil"},
        ErrorCase{"local r = m.r_int32 r:add(1) r.get(r, 0)", "2", "pb_repeated_get index expected >= 1"},
        ErrorCase{"local r = m.r_int32 r:add(1) r.get(r, -math.huge)", "2", "pb_repeated_get index expected >= 1"},
        ErrorCase{"local r = m.r_int32 r:add(1) r.get(r, 0/0)", "2", "pb_repeated_get index expected >= 1"},
        ErrorCase{"local r = m.r_uint64 r:add(1) r.get(r, 1)", "0", "pb_repeated_get, field type for get not support!!!"},
        ErrorCase{"local r = m.r_enum r.get(r, 1)", "0", "pb_repeated_get, field type for get not support!!!"},
        ErrorCase{"local r = m.r_sint64 r.get(r, 1)", "0", "pb_repeated_get, field type for get not support!!!"},
        ErrorCase{"gc(m) pb.tostring(m)", "1", "pb_tostring,  pb msg is nil"},
        ErrorCase{"gc(m) pb.getDescription(m)", "1", "pb_get_description,  pb msg is nil"},
        ErrorCase{"pb.mapPath('a')", "1", "pb_mappath,  params num must 2"},
        ErrorCase{"pb.mapPath('a', 'b', 'c')", "1", "pb_mappath,  params num must 2"},
        // Beyond the table: the corners that must fail cleanly instead of touching memory.
        ErrorCase{"local r = m.r_int32 r:add(1) r.get(r, 2)", "2", "pb_repeated_get index expected <= len"},
        ErrorCase{"local r = m.r_message r.get(r, 1)", "2", "pb_repeated_get index expected <= len"},
        ErrorCase{"local r = m.r_string r.get(r, 1e300)", "2", "pb_repeated_get index expected <= len"},
        ErrorCase{"local r = m.r_int32 r:add(1) r.set(r, 2, 1)", "2", "pb_repeated_set index expected <= len"},
        ErrorCase{"local r = m.r_bytes r[2^40] = 'x'", "2", "pb_repeated_set index expected <= len"},
        ErrorCase{"gc(m) pb.parseFromString(m, '')", "1", "pb_parse_from_string, pb msg is nil"},
        ErrorCase{"gc(m) pb.serializeToString(m)", "1", "pb_serialize_to_string, pb msg is nil"},
        ErrorCase{"pb.parseFromString(m, '\\255\\255\\255')", "2", "pb_parse_from_string, parse error"},
        // The Lua API's own errors.
        ErrorCase{"m.f_int32 = 'abc'", "3", "number expected, got string"},
        ErrorCase{"m.f_double = {}", "3", "number expected, got table"},
        ErrorCase{"m.f_string = nil", "3", "string expected, got nil"},
        ErrorCase{"m.r_bool:add(true)", "1", "number expected, got boolean"},
        ErrorCase{"local r = m.r_bool r.add(r, true)", "2", "number expected, got boolean"},
        ErrorCase{"local r = m.r_int32 r.get(r, 'x')", "2", "number expected, got string"},
        ErrorCase{"pb.tostring({})", "1", "pb_meta expected, got table"},
        ErrorCase{"pb.serializeToString(m.r_int32)", "1", "pb_meta expected, got userdata"},
        ErrorCase{"local r = m.r_int32 r.len(m)", "1", "pb_repeated_meta expected, got userdata"},
        ErrorCase{"pb.parseFromString(m, 12)", "2", "string expected, got number"},
        ErrorCase{"pb.new()", "1", "string expected, got no value"}));

// ---- handles that outlive what they point into ---------------------------------------------

TEST_F(PbLuaTest, ViewsKeepTheirOwnerAlive) {
    EXPECT_EQ(Eval(R"(
        local v = pb.new("test.AllTypes").f_message
        local r = pb.new("test.AllTypes").r_message
        collectgarbage() collectgarbage()
        v.x = 9 v.child.label = "deep"
        local e = r:add() e.x = 4
        collectgarbage()
        return pb.serializeToString(v) .. r:len() .. r:get(1).x)"),
              std::string("\x08\x09\x22\x06\x12\x04" "deep" "14", 12));
}

TEST_F(PbLuaTest, HandlesMadeBeforeCleanProtoFailCleanly) {
    ASSERT_EQ(Run(R"(
        m = pb.new("test.AllTypes") m.f_int32 = 5
        v = m.f_message
        r = m.r_int32 r:add(1)
        pb.cleanProto())"),
              "");
    for (const char* use : {"return m.f_int32", "return v.x", "return r:len()", "return pb.serializeToString(m)",
                            "return pb.tostring(v)", "pb.parseFromString(m, '')"}) {
        EXPECT_THAT(Run(use), HasSubstr("pb msg is nil")) << use;
    }
    EXPECT_EQ(Eval("return pb.new('test.AllTypes') == nil"), "true") << "the pool forgot every schema";
    EXPECT_EQ(ProtoImporter::Instance().Sources().MappingCount(), 0u);

    ProtoImporter::Instance().MapPath("", FixtureDir());
    ASSERT_TRUE(ProtoImporter::Instance().Import("types.proto"));
    EXPECT_EQ(Eval("local n = pb.new('test.AllTypes') n.f_int32 = 6 return n.f_int32"), "6");
    EXPECT_THAT(Run("return m.f_int32"), HasSubstr("pb_get,  pb msg is nil")) << "old handles stay refused";
    EXPECT_EQ(Run("m, v, r = nil collectgarbage() collectgarbage()"), "");
}

// Field lookups are cached by type and name: the cache never outlives a cleanProto (the same type
// name may come back with other fields), and a name built at run time finds the same field.
TEST_F(PbLuaTest, FieldLookupsFollowTheSchemasOfTheirTime) {
    const std::string v1 = "syntax = \"proto3\"; package cache; message T { int32 a = 1; int32 b = 2; }";
    const std::string v2 = "syntax = \"proto3\"; package cache; message T { string b = 1; int32 a = 3; }";
    ASSERT_TRUE(ProtoImporter::Instance().ImportByData("cache_v1.proto", v1.data(), static_cast<int32_t>(v1.size())));
    EXPECT_EQ(Eval(R"(
        local m = pb.new("cache.T")
        for i = 1, 3 do m.a = i m.b = i * 2 end
        local name = string.char(97)  -- "a", made at run time
        m[name] = 7
        return pb.serializeToString(m))"),
              std::string("\x08\x07\x10\x06", 4));
    EXPECT_THAT(Run("local m = pb.new('cache.T') m.c = 1"), HasSubstr("LuaPB::set field_name error"));
    ASSERT_EQ(Run("pb.cleanProto()"), "");
    ASSERT_TRUE(ProtoImporter::Instance().ImportByData("cache_v2.proto", v2.data(), static_cast<int32_t>(v2.size())));
    EXPECT_EQ(Eval(R"(
        local m = pb.new("cache.T")
        m.a = 5 m.b = "x"
        return pb.serializeToString(m) .. m.b .. m.a)"),
              std::string("\x0a\x01x\x18\x05x5", 7));
    EXPECT_THAT(Run("local m = pb.new('cache.T') m.b = {}"), HasSubstr("string expected"));
}

TEST_F(PbLuaTest, ReparsingAMessageInvalidatesViewsBelowIt) {
    ASSERT_EQ(Run(R"(
        m = pb.new("test.AllTypes")
        v = m.f_message v.x = 1
        deep = v.child deep.x = 2
        e = m.r_message:add() e.x = 3
        r = m.r_int32 r:add(1)
        stamp = m.stamp stamp.seconds = 4
        pb.parseFromString(v, pb.serializeToString(v)))"),
              "");
    EXPECT_THAT(Run("return deep.x"), HasSubstr("pb_get,  pb msg is nil")) << "below the re-parsed message";
    EXPECT_EQ(Eval("return v.x .. v.child.x .. e.x .. stamp.seconds"), "1234") << "the rest stays usable";

    ASSERT_EQ(Run("pb.parseFromString(m, pb.serializeToString(m))"), "");
    for (const char* use : {"return v.x", "return e.x", "v.x = 1", "return stamp.seconds", "return pb.tostring(e)"}) {
        EXPECT_THAT(Run(use), HasSubstr("pb msg is nil")) << use;
    }
    EXPECT_EQ(Eval("return m.f_message.x .. m.f_message.child.x .. m.r_message:get(1).x .. r:len() .. r:get(1)"),
              "12311")
        << "the owner, its fields and new views read the parsed content";
    EXPECT_EQ(Run("collectgarbage()"), "");
}

TEST_F(PbLuaTest, ReparsingFreesProto3SubMessagesButNoViewReachesThem) {
    // Clearing a proto3 message deletes its singular sub-messages outright.
    ASSERT_EQ(Run(R"(
        m = pb.new("game.SpinResult")
        best = m.best best.line = 3
        sym = best.symbols:add() sym.id = 4
        syms = best.symbols
        pb.parseFromString(m, "")
        collectgarbage())"),
              "");
    for (const char* use : {"return best.line", "best.line = 1", "return sym.id", "return syms:len()",
                            "return syms:get(1)", "syms:add()", "return pb.serializeToString(best)"}) {
        EXPECT_THAT(Run(use), HasSubstr("pb msg is nil")) << use;
    }
    EXPECT_EQ(Eval("return m.best.line .. m.best.symbols:len()"), "00");
}

TEST_F(PbLuaTest, SwitchingAOneofInvalidatesTheViewOfTheOldMember) {
    ASSERT_EQ(Run("m = pb.new('test.AllTypes') o = m.o_inner o.x = 3 inner = o.child m.o_number = 7"), "");
    EXPECT_THAT(Run("return o.x"), HasSubstr("pb_get,  pb msg is nil"));
    EXPECT_THAT(Run("return inner.x"), HasSubstr("pb_get,  pb msg is nil"));
    EXPECT_EQ(Eval("return m.o_number"), "7");
    ASSERT_EQ(Run("o = m.o_inner o.x = 4 other = m.o_other"), "");
    EXPECT_THAT(Run("o.x = 5"), HasSubstr("pb_set, pb msg is nil"));
    EXPECT_EQ(Eval("other.x = 6 return m.o_other.x .. m.o_number"), "60");
    EXPECT_EQ(Eval("local s = m.stamp m.o_number = 1 s.seconds = 2 return m.stamp.seconds"), "2")
        << "fields outside the oneof are untouched";
}

TEST_F(PbLuaTest, ExplicitFinaliserCallsAreHarmless) {
    EXPECT_EQ(Eval(R"(
        local m = pb.new("test.AllTypes") local v = m.f_message local gc = getmetatable(m).__gc
        gc(m) gc(m) gc(v) gc(v)
        local ok = pcall(function() return v.x end)
        collectgarbage() collectgarbage()
        return ok)"),
              "false");
}

TEST_F(PbLuaTest, AViewOfARootFinalisedByHandReadsAsNullAndViewsShowThemselvesAsPbMeta) {
    EXPECT_EQ(Eval(R"(
        local m = pb.new("test.AllTypes") local v = m.f_message local deep = v.child
        assert(getmetatable(v) == getmetatable(m) and getmetatable(m) == debug.getregistry().pb_meta)
        v.x = 3
        getmetatable(m).__gc(m)
        local okView = pcall(function() return v.x end)
        local okDeep = pcall(function() deep.label = "gone" end)
        local okSerialize = pcall(pb.serializeToString, v)
        m = nil collectgarbage() collectgarbage()
        return tostring(okView) .. tostring(okDeep) .. tostring(okSerialize))"),
              "falsefalsefalse");
}

// A repeated field is usable exactly while the message it was read from is: it outlives the
// script's handles to that message and is refused once the message's tree is released.
TEST_F(PbLuaTest, RepeatedFieldsFollowTheMessageTheyWereReadFrom) {
    EXPECT_EQ(Eval(R"(
        local values = pb.new("test.AllTypes").f_message.child.values
        collectgarbage() collectgarbage()
        values:add(3) values:add(4)
        local elements = pb.new("test.AllTypes").f_message.child.child.values
        collectgarbage()
        elements:add(5)
        return values:len() .. values:get(2) .. elements:get(1))"),
              "245");
    ASSERT_EQ(Run(R"(
        m = pb.new("test.AllTypes")
        r = m.r_int32 r:add(1)
        deep = m.f_message.values deep:add(2)
        list = m.r_message list:add().x = 3
        getmetatable(m).__gc(m))"),
              "");
    for (const char* use : {"return r:len()", "r:add(2)", "return deep:get(1)", "r[1] = 5", "return list:get(1)",
                            "list:add()"}) {
        EXPECT_THAT(Run(use), HasSubstr("pb msg is nil")) << use;
    }
    EXPECT_EQ(Run("m, r, deep, list = nil collectgarbage() collectgarbage()"), "");
}

TEST_F(PbLuaTest, ManyViewsDeepAndWideStayValidAcrossCollections) {
    // Paths longer than a few levels and hundreds of views that own nothing of their own.
    EXPECT_EQ(Eval(R"(
        local root = pb.new("test.AllTypes")
        local node = root.f_message
        local views = { node }
        for depth = 2, 12 do node = node.child views[#views + 1] = node end
        node.x = 12
        local list = root.r_message
        for i = 1, 300 do list:add().x = i end
        collectgarbage() collectgarbage()
        local sum = 0
        for i = 1, list:len() do sum = sum + list:get(i).x end
        root = nil list = nil collectgarbage() collectgarbage()
        return views[12].x .. ":" .. sum .. ":" .. #pb.serializeToString(views[1]))"),
              "12:45150:" + std::to_string(11 * 2 + 2));
}

TEST_F(PbLuaTest, OutOfRangeNumbersConvertWithoutUndefinedBehaviour) {
    EXPECT_EQ(Eval(R"(
        local m = pb.new("test.AllTypes")
        local out = {}
        m.f_int32 = 1e300 out[#out + 1] = m.f_int32
        m.f_int32 = -1e300 out[#out + 1] = m.f_int32
        m.f_int32 = 0/0 out[#out + 1] = m.f_int32
        m.f_uint32 = math.huge out[#out + 1] = m.f_uint32
        m.f_int64 = -math.huge out[#out + 1] = m.f_int64 == -2^63
        m.f_uint64 = 1e300 out[#out + 1] = m.f_uint64 == 2^64
        m.f_float = 1e300 out[#out + 1] = m.f_float
        m.f_float = -1e300 out[#out + 1] = m.f_float
        m.f_enum = 1e20 out[#out + 1] = m.f_enum -- not a Color: kept as an unknown field
        local r = m.r_int64 r:add(0/0) r:add(1e300)
        local u = m.r_uint32 u:add(-1e300) u:add(2^40)
        local f = m.r_float f:add(1e300)
        out[#out + 1] = r:get(1) .. "/" .. u:get(1) .. "/" .. u:get(2) .. "/" .. f:get(1)
        for i, v in ipairs(out) do out[i] = tostring(v) end
        return table.concat(out, " "))"),
              "-1 0 0 4294967295 true true inf -inf 0 0/0/0/inf");
}

} // namespace
} // namespace core::testing
