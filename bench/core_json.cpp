// Parse and write two typical documents with the host's codec, nlohmann-json and RapidJSON:
// a content version file (about 1 KB) and a list of player objects (about 1 MB).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/json/JsonCodec.h"

namespace {

using core::JsonCodec;
using core::JsonList;
using core::JsonMap;
using core::JsonValue;

const std::string& VersionFile() {
  static const std::string text = [] {
    JsonList files;
    for (int i = 0; i < 12; ++i)
      files.push_back(JsonMap{{"name", "bundle_" + std::to_string(i) + ".bundle"},
                              {"md5", "9e107d9d372bb6826bd81d3542a419d6"},
                              {"size", 123456 + i * 1000}});
    return JsonCodec::Serialize(JsonMap{{"version", "1.4.2"},
                                        {"build", 20240117},
                                        {"force", false},
                                        {"url", "https://cdn.example.invalid/content/1.4.2/"},
                                        {"files", std::move(files)}});
  }();
  return text;
}

const std::string& PlayerList() {
  static const std::string text = [] {
    JsonList players;
    for (int i = 0; players.size() < 1 || JsonCodec::Serialize(players).size() < (1 << 20); ++i) {
      for (int k = 0; k < 500; ++k, ++i)
        players.push_back(JsonMap{{"id", i},
                                  {"name", "player_" + std::to_string(i)},
                                  {"score", i * 1.25},
                                  {"active", i % 3 != 0},
                                  {"tags", JsonList{"vip", "daily"}},
                                  {"city", "M\xC3\xBCnchen"}});
    }
    return JsonCodec::Serialize(players);
  }();
  return text;
}

const std::string& Doc(int which) { return which == 0 ? VersionFile() : PlayerList(); }

// The document as a reference: our parse, checked once to write back to the very text.
const JsonValue& Reference(int which) {
  static const JsonValue version = JsonCodec::Deserialize(VersionFile());
  static const JsonValue players = JsonCodec::Deserialize(PlayerList());
  return which == 0 ? version : players;
}

// Whole-document comparisons with the reference: every key in order, every value and its kind.
bool Same(const JsonValue& a, const JsonValue& b) { return a == b; }

bool Same(const nlohmann::json& v, const JsonValue& r) {
  switch (r.kind()) {
    case core::JsonKind::Null: return v.is_null();
    case core::JsonKind::Bool: return v.is_boolean() && v.get<bool>() == r.AsBool();
    case core::JsonKind::Int: return v.is_number_integer() && v.get<int64_t>() == r.AsInt();
    case core::JsonKind::Double: return v.is_number() && v.get<double>() == r.AsDouble();
    case core::JsonKind::String: return v.is_string() && v.get_ref<const std::string&>() == r.AsString();
    case core::JsonKind::List: {
      if (!v.is_array() || v.size() != r.AsList().size()) return false;
      for (size_t i = 0; i < v.size(); ++i)
        if (!Same(v[i], r.AsList()[i])) return false;
      return true;
    }
    case core::JsonKind::Map: {
      if (!v.is_object() || v.size() != r.AsMap().size()) return false;
      for (const auto& [key, value] : r.AsMap()) {
        auto it = v.find(key);
        if (it == v.end() || !Same(*it, value)) return false;
      }
      return true;
    }
  }
  return false;
}

bool Same(const rapidjson::Value& v, const JsonValue& r) {
  switch (r.kind()) {
    case core::JsonKind::Null: return v.IsNull();
    case core::JsonKind::Bool: return v.IsBool() && v.GetBool() == r.AsBool();
    case core::JsonKind::Int: return v.IsInt64() && v.GetInt64() == r.AsInt();
    case core::JsonKind::Double: return v.IsNumber() && v.GetDouble() == r.AsDouble();
    case core::JsonKind::String:
      return v.IsString() && std::string_view(v.GetString(), v.GetStringLength()) == r.AsString();
    case core::JsonKind::List: {
      if (!v.IsArray() || v.Size() != r.AsList().size()) return false;
      for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
        if (!Same(v[i], r.AsList()[i])) return false;
      return true;
    }
    case core::JsonKind::Map: {
      if (!v.IsObject() || v.MemberCount() != r.AsMap().size()) return false;
      auto m = v.MemberBegin();
      for (const auto& [key, value] : r.AsMap()) {
        if (std::string_view(m->name.GetString(), m->name.GetStringLength()) != key || !Same(m->value, value))
          return false;
        ++m;
      }
      return true;
    }
  }
  return false;
}

// A parse that failed or gave another document must not count as fast: the last parse of the
// run is compared whole with the reference.
template <class V>
void CheckParsed(benchmark::State& state, const V& v) {
  const int which = static_cast<int>(state.range(0));
  if (JsonCodec::Serialize(Reference(which)) != Doc(which)) state.SkipWithError("the reference is not the document");
  else if (!Same(v, Reference(which))) state.SkipWithError("the parse did not give the whole document");
}

void Label(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) == 0 ? "version file" : "1 MB list");
}

void Parse_reelhost(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  JsonValue v;
  for (auto _ : state) {
    v = JsonCodec::Deserialize(text);
    benchmark::DoNotOptimize(v);
  }
  CheckParsed(state, v);
  Label(state, text);
}

void Parse_nlohmann(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  nlohmann::json v;
  for (auto _ : state) {
    v = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  CheckParsed(state, v);
  Label(state, text);
}

void Parse_rapidjson(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  rapidjson::Document d;
  for (auto _ : state) {
    d.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(d);
  }
  if (d.HasParseError()) state.SkipWithError("the parse failed");
  else CheckParsed(state, static_cast<const rapidjson::Value&>(d));
  Label(state, text);
}

void Write_reelhost(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  JsonValue v = JsonCodec::Deserialize(text);
  std::string out;
  for (auto _ : state) {
    out = JsonCodec::Serialize(v);
    benchmark::DoNotOptimize(out);
  }
  if (out != text) state.SkipWithError("the writer did not give the document back");
  Label(state, text);
}

void Write_nlohmann(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  nlohmann::json v = nlohmann::json::parse(text);
  size_t written = 0;
  for (auto _ : state) {
    std::string out = v.dump(-1, ' ', true);  // ASCII, as ours
    written = out.size();
    benchmark::DoNotOptimize(out);
  }
  if (written == 0) state.SkipWithError("nothing was written");
  Label(state, text);
}

void Write_rapidjson(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  rapidjson::Document d;
  d.Parse(text.data(), text.size());
  size_t written = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> w(buf);
    d.Accept(w);
    written = buf.GetSize();
    benchmark::DoNotOptimize(buf.GetString());
  }
  if (d.HasParseError() || written == 0) state.SkipWithError("nothing was written");
  Label(state, text);
}

BENCHMARK(Parse_reelhost)->Arg(0)->Arg(1);
BENCHMARK(Parse_nlohmann)->Arg(0)->Arg(1);
BENCHMARK(Parse_rapidjson)->Arg(0)->Arg(1);
BENCHMARK(Write_reelhost)->Arg(0)->Arg(1);
BENCHMARK(Write_nlohmann)->Arg(0)->Arg(1);
BENCHMARK(Write_rapidjson)->Arg(0)->Arg(1);

}  // namespace
