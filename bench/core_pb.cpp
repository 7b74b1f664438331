// Building, serialising and parsing a typical game message through the "pb" Lua module, side by
// side with protobuf's own dynamic messages driven from C++ through reflection. The Lua side runs
// with LuaJIT's compiler off, as the host runs scripts; each side checks its bytes and totals.
#include "core/native/PbModule.h"
#include "core/native/ProtoImporter.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

namespace gp = google::protobuf;
using core::ProtoImporter;

constexpr const char* kSchema = R"(
syntax = "proto3";
package bench;
enum Mode { MODE_NORMAL = 0; MODE_FREE = 1; MODE_BONUS = 2; }
message Symbol { int32 id = 1; int32 reel = 2; int32 row = 3; }
message Win { int32 line = 1; int64 amount = 2; repeated Symbol symbols = 3; }
message SpinResult {
  uint32 spin_id = 1; int64 bet = 2; int64 win = 3; double multiplier = 4; float speed = 5;
  bool free_spin = 6; string session = 7; bytes state = 8; Mode mode = 9;
  repeated int32 reels = 10; repeated Win wins = 11; uint64 balance = 12; string title = 13;
}
)";

constexpr int kWins = 5;
constexpr int kSymbolsPerWin = 3;
constexpr int kReels = 15;

constexpr const char* kScript = R"(
function build()
    local m = pb.new("bench.SpinResult")
    m.spin_id = 123456 m.bet = 250 m.win = 1250 m.multiplier = 2.5 m.speed = 1.25
    m.free_spin = true m.session = "session-7f3a9c" m.state = "\1\2\3\4\5\6\7\8" m.mode = 2
    m.balance = 987654321 m.title = "Big win"
    local reels = m.reels
    for i = 1, 15 do reels:add(i % 9) end
    local wins = m.wins
    for w = 1, 5 do
        local win = wins:add()
        win.line = w win.amount = w * 50
        local symbols = win.symbols
        for s = 1, 3 do
            local sym = symbols:add()
            sym.id = s sym.reel = s - 1 sym.row = w % 3
        end
    end
    return m
end
function serialize(m) return pb.serializeToString(m) end
function parse(m, bytes)
    pb.parseFromString(m, bytes)
    local total = m.win + m.bet
    local wins = m.wins
    for i = 1, wins:len() do total = total + wins:get(i).amount end
    return total
end
)";

void ImportSchema() {
    static const bool imported = [] {
        ProtoImporter::Instance().ImportByData("bench.proto", kSchema, static_cast<int32_t>(std::string(kSchema).size()));
        return true;
    }();
    (void)imported;
}

class LuaBench {
public:
    LuaBench() {
        ImportSchema();
        L = luaL_newstate();
        luaL_openlibs(L);
        luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);  // as the host's script state
        luaopen_pb(L);
        lua_settop(L, 0);
        if (luaL_dostring(L, kScript) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    ~LuaBench() { lua_close(L); }
    lua_State* L;
};

// ---- the module -----------------------------------------------------------------------------

// The wire bytes of the message every benchmark builds, made by protobuf's own reflection.
const std::string& ExpectedBytes();
// m.win + m.bet + the amounts of every win.
constexpr double kExpectedTotal = 1250 + 250 + 50 * (1 + 2 + 3 + 4 + 5);

// Calls a global with the values at the given stack indexes; false (and the error in `error`)
// when it raised.
bool CallGlobal(lua_State* L, const char* name, std::initializer_list<int> args, int results, std::string& error) {
    const int top = lua_gettop(L);
    lua_getglobal(L, name);
    for (int index : args) lua_pushvalue(L, index < 0 ? top + index + 1 : index);
    if (lua_pcall(L, static_cast<int>(args.size()), results, 0) == 0) return true;
    error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return false;
}

std::string SerializedAt(lua_State* L, int index) {
    std::string error;
    if (!CallGlobal(L, "serialize", {index}, 1, error)) return "error: " + error;
    size_t size = 0;
    const char* data = lua_tolstring(L, -1, &size);
    std::string bytes(data != nullptr ? data : "", size);
    lua_pop(L, 1);
    return bytes;
}

void BM_PbModule_Build(benchmark::State& state) {
    LuaBench lua;
    std::string error;
    for (auto _ : state) {
        if (!CallGlobal(lua.L, "build", {}, 1, error)) break;
        lua_pop(lua.L, 1);
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    if (!CallGlobal(lua.L, "build", {}, 1, error)) return state.SkipWithError(error.c_str());
    if (SerializedAt(lua.L, -1) != ExpectedBytes()) state.SkipWithError("the built message is not the expected one");
    lua_pop(lua.L, 1);
}
BENCHMARK(BM_PbModule_Build);

void BM_PbModule_Serialize(benchmark::State& state) {
    LuaBench lua;
    lua_getglobal(lua.L, "build");
    lua_call(lua.L, 0, 1); // the message stays at index 1
    size_t bytes = 0;
    for (auto _ : state) {
        lua_getglobal(lua.L, "serialize");
        lua_pushvalue(lua.L, 1);
        lua_call(lua.L, 1, 1);
        bytes = lua_objlen(lua.L, -1);
        lua_pop(lua.L, 1);
    }
    if (bytes != ExpectedBytes().size() || SerializedAt(lua.L, 1) != ExpectedBytes())
        state.SkipWithError("serialised bytes differ from protobuf's");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PbModule_Serialize);

void BM_PbModule_ParseAndRead(benchmark::State& state) {
    LuaBench lua;
    lua_getglobal(lua.L, "build");
    lua_call(lua.L, 0, 1);
    lua_getglobal(lua.L, "serialize");
    lua_pushvalue(lua.L, 1);
    lua_call(lua.L, 1, 1); // index 1: the message, index 2: its bytes
    const size_t bytes = lua_objlen(lua.L, 2);
    double total = 0;
    for (auto _ : state) {
        lua_getglobal(lua.L, "parse");
        lua_pushvalue(lua.L, 1);
        lua_pushvalue(lua.L, 2);
        lua_call(lua.L, 2, 1);
        total = lua_tonumber(lua.L, -1);
        benchmark::DoNotOptimize(total);
        lua_pop(lua.L, 1);
    }
    if (total != kExpectedTotal) state.SkipWithError("the parsed message gave the wrong total");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PbModule_ParseAndRead);

// ---- the interpreter's share ---------------------------------------------------------------
// The same build script against a stand-in "pb" whose functions read their arguments and do
// nothing else (new, field reads and adds give fresh userdata, as the module's do; none has a
// finalizer): what running the script costs without the JIT before any message work. The
// module's time minus this is the module's own work.

int NoOpNewIndex(lua_State* L) {
    benchmark::DoNotOptimize(lua_touserdata(L, 1));
    benchmark::DoNotOptimize(lua_tostring(L, 2));
    benchmark::DoNotOptimize(lua_toboolean(L, 3));
    return 0;
}

int NoOpMessage(lua_State* L) {  // new, and add on a repeated field: a message-sized userdata
    lua_newuserdata(L, 96);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

int NoOpRepeated(lua_State* L) {  // reading a field: a repeated-field-sized userdata
    lua_newuserdata(L, 24);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_setmetatable(L, -2);
    return 1;
}

void BM_NoOpModule_Build(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    lua_newtable(L);
    const int message = lua_gettop(L);
    lua_newtable(L);
    const int repeated = lua_gettop(L);
    auto closure = [&](lua_CFunction f) {
        lua_pushvalue(L, message);
        lua_pushvalue(L, repeated);
        lua_pushcclosure(L, f, 2);
    };
    closure(NoOpNewIndex);
    lua_setfield(L, message, "__newindex");
    closure(NoOpRepeated);
    lua_setfield(L, message, "__index");
    closure(NoOpMessage);
    lua_setfield(L, repeated, "add");
    lua_pushvalue(L, repeated);
    lua_setfield(L, repeated, "__index");
    lua_newtable(L);
    closure(NoOpMessage);
    lua_setfield(L, -2, "new");
    lua_setglobal(L, "pb");
    lua_settop(L, 0);
    std::string error;
    if (luaL_dostring(L, kScript) != 0) error = lua_tostring(L, -1);
    for (auto _ : state) {
        if (!error.empty() || !CallGlobal(L, "build", {}, 1, error)) break;
        lua_pop(L, 1);
    }
    lua_close(L);
    if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_NoOpModule_Build);

// ---- protobuf's DynamicMessage from C++ -------------------------------------------------------

// The fields by name, as one looks them up once: the expected bytes are built this way, apart
// from the measured build below.
struct NamedFields {
    explicit NamedFields(const gp::Descriptor* t)
        : type(t), win(t->FindFieldByName("wins")->message_type()),
          symbol(win->FindFieldByName("symbols")->message_type()) {}
    const gp::FieldDescriptor* F(const gp::Descriptor* d, const char* name) const { return d->FindFieldByName(name); }
    const gp::Descriptor* type;
    const gp::Descriptor* win;
    const gp::Descriptor* symbol;
};

std::unique_ptr<gp::Message> BuildByName(const gp::Message& prototype, const NamedFields& f) {
    std::unique_ptr<gp::Message> m(prototype.New());
    const gp::Reflection* r = m->GetReflection();
    const gp::Descriptor* t = f.type;
    r->SetUInt32(m.get(), f.F(t, "spin_id"), 123456);
    r->SetInt64(m.get(), f.F(t, "bet"), 250);
    r->SetInt64(m.get(), f.F(t, "win"), 1250);
    r->SetDouble(m.get(), f.F(t, "multiplier"), 2.5);
    r->SetFloat(m.get(), f.F(t, "speed"), 1.25f);
    r->SetBool(m.get(), f.F(t, "free_spin"), true);
    r->SetString(m.get(), f.F(t, "session"), "session-7f3a9c");
    r->SetString(m.get(), f.F(t, "state"), "\1\2\3\4\5\6\7\x08");
    r->SetEnumValue(m.get(), f.F(t, "mode"), 2);
    r->SetUInt64(m.get(), f.F(t, "balance"), 987654321);
    r->SetString(m.get(), f.F(t, "title"), "Big win");
    for (int i = 1; i <= kReels; ++i) r->AddInt32(m.get(), f.F(t, "reels"), i % 9);
    for (int w = 1; w <= kWins; ++w) {
        gp::Message* win = r->AddMessage(m.get(), f.F(t, "wins"));
        const gp::Reflection* wr = win->GetReflection();
        wr->SetInt32(win, f.F(f.win, "line"), w);
        wr->SetInt64(win, f.F(f.win, "amount"), w * 50);
        for (int s = 1; s <= kSymbolsPerWin; ++s) {
            gp::Message* sym = wr->AddMessage(win, f.F(f.win, "symbols"));
            const gp::Reflection* sr = sym->GetReflection();
            sr->SetInt32(sym, f.F(f.symbol, "id"), s);
            sr->SetInt32(sym, f.F(f.symbol, "reel"), s - 1);
            sr->SetInt32(sym, f.F(f.symbol, "row"), w % 3);
        }
    }
    return m;
}

// Every descriptor and field found once before the loop, as a C++ user of reflection writes it.
struct DynamicFields {
    explicit DynamicFields(const gp::Descriptor* t) : type(t) {
        const NamedFields n(t);
        win = n.win;
        symbol = n.symbol;
        spinId = n.F(t, "spin_id"), bet = n.F(t, "bet"), winTotal = n.F(t, "win");
        multiplier = n.F(t, "multiplier"), speed = n.F(t, "speed"), freeSpin = n.F(t, "free_spin");
        session = n.F(t, "session"), state = n.F(t, "state"), mode = n.F(t, "mode");
        balance = n.F(t, "balance"), title = n.F(t, "title"), reels = n.F(t, "reels"), wins = n.F(t, "wins");
        line = n.F(win, "line"), amount = n.F(win, "amount"), symbols = n.F(win, "symbols");
        id = n.F(symbol, "id"), reel = n.F(symbol, "reel"), row = n.F(symbol, "row");
    }
    const gp::Descriptor* type;
    const gp::Descriptor* win;
    const gp::Descriptor* symbol;
    const gp::FieldDescriptor *spinId, *bet, *winTotal, *multiplier, *speed, *freeSpin, *session, *state, *mode,
        *balance, *title, *reels, *wins;
    const gp::FieldDescriptor *line, *amount, *symbols;
    const gp::FieldDescriptor *id, *reel, *row;
};

std::unique_ptr<gp::Message> BuildDynamic(const gp::Message& prototype, const DynamicFields& f) {
    std::unique_ptr<gp::Message> m(prototype.New());
    const gp::Reflection* r = m->GetReflection();
    r->SetUInt32(m.get(), f.spinId, 123456);
    r->SetInt64(m.get(), f.bet, 250);
    r->SetInt64(m.get(), f.winTotal, 1250);
    r->SetDouble(m.get(), f.multiplier, 2.5);
    r->SetFloat(m.get(), f.speed, 1.25f);
    r->SetBool(m.get(), f.freeSpin, true);
    r->SetString(m.get(), f.session, "session-7f3a9c");
    r->SetString(m.get(), f.state, "\1\2\3\4\5\6\7\x08");
    r->SetEnumValue(m.get(), f.mode, 2);
    r->SetUInt64(m.get(), f.balance, 987654321);
    r->SetString(m.get(), f.title, "Big win");
    for (int i = 1; i <= kReels; ++i) r->AddInt32(m.get(), f.reels, i % 9);
    for (int w = 1; w <= kWins; ++w) {
        gp::Message* win = r->AddMessage(m.get(), f.wins);
        const gp::Reflection* wr = win->GetReflection();
        wr->SetInt32(win, f.line, w);
        wr->SetInt64(win, f.amount, w * 50);
        for (int s = 1; s <= kSymbolsPerWin; ++s) {
            gp::Message* sym = wr->AddMessage(win, f.symbols);
            const gp::Reflection* sr = sym->GetReflection();
            sr->SetInt32(sym, f.id, s);
            sr->SetInt32(sym, f.reel, s - 1);
            sr->SetInt32(sym, f.row, w % 3);
        }
    }
    return m;
}

struct DynamicBench {
    DynamicBench() {
        ImportSchema();
        type = ProtoImporter::Instance().Pool().FindMessageTypeByName("bench.SpinResult");
        prototype = factory.GetPrototype(type);
    }
    gp::DynamicMessageFactory factory;
    const gp::Descriptor* type;
    const gp::Message* prototype;
};

const std::string& ExpectedBytes() {
    static const std::string bytes = [] {
        DynamicBench bench;
        return BuildByName(*bench.prototype, NamedFields(bench.type))->SerializeAsString();
    }();
    return bytes;
}

void BM_DynamicMessage_Build(benchmark::State& state) {
    DynamicBench bench;
    const DynamicFields fields(bench.type);
    std::unique_ptr<gp::Message> last;
    for (auto _ : state) {
        auto m = BuildDynamic(*bench.prototype, fields);
        benchmark::DoNotOptimize(m.get());
        last = std::move(m);  // the previous one is destroyed here, as the Lua side's is collected
    }
    if (!last || last->SerializeAsString() != ExpectedBytes()) state.SkipWithError("the built message is not the expected one");
}
BENCHMARK(BM_DynamicMessage_Build);

void BM_DynamicMessage_Serialize(benchmark::State& state) {
    DynamicBench bench;
    const DynamicFields fields(bench.type);
    auto m = BuildDynamic(*bench.prototype, fields);
    std::string bytes;
    for (auto _ : state) {
        bytes.clear();
        m->SerializeToString(&bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    if (bytes != ExpectedBytes()) state.SkipWithError("serialised bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DynamicMessage_Serialize);

void BM_DynamicMessage_ParseAndRead(benchmark::State& state) {
    DynamicBench bench;
    const DynamicFields fields(bench.type);
    const std::string bytes = BuildDynamic(*bench.prototype, fields)->SerializeAsString();
    std::unique_ptr<gp::Message> m(bench.prototype->New());
    const gp::FieldDescriptor* win = fields.winTotal;
    const gp::FieldDescriptor* bet = fields.bet;
    const gp::FieldDescriptor* wins = fields.wins;
    const gp::FieldDescriptor* amount = fields.amount;
    double last = 0;
    for (auto _ : state) {
        m->ParseFromString(bytes);
        const gp::Reflection* r = m->GetReflection();
        double total = static_cast<double>(r->GetInt64(*m, win) + r->GetInt64(*m, bet));
        for (int i = 0; i < r->FieldSize(*m, wins); ++i) {
            const gp::Message& w = r->GetRepeatedMessage(*m, wins, i);
            total += static_cast<double>(w.GetReflection()->GetInt64(w, amount));
        }
        benchmark::DoNotOptimize(total);
        last = total;
    }
    if (last != kExpectedTotal) state.SkipWithError("the parsed message gave the wrong total");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DynamicMessage_ParseAndRead);

} // namespace
