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

// What a parse must find at the top: the version file's 5 keys, or every player of the list.
size_t ExpectedTopCount(int which) {
  static const size_t players = JsonCodec::Deserialize(PlayerList()).AsList().size();
  return which == 0 ? 5 : players;
}

size_t TopCount(const JsonValue& v) {
  if (v.IsMap()) return v.AsMap().size();
  return v.IsList() ? v.AsList().size() : 0;
}
size_t TopCount(const nlohmann::json& v) { return v.is_structured() ? v.size() : 0; }
size_t TopCount(const rapidjson::Document& d) {
  if (d.HasParseError()) return 0;
  if (d.IsObject()) return d.MemberCount();
  return d.IsArray() ? d.Size() : 0;
}

// A parse that failed or found less must not count as fast.
template <class V>
bool CheckParsed(benchmark::State& state, const V& v) {
  if (TopCount(v) == ExpectedTopCount(static_cast<int>(state.range(0)))) return true;
  state.SkipWithError("the parse did not give the whole document");
  return false;
}

void Label(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) == 0 ? "version file" : "1 MB list");
}

void Parse_reelhost(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  ExpectedTopCount(0);
  for (auto _ : state) {
    JsonValue v = JsonCodec::Deserialize(text);
    if (!CheckParsed(state, v)) break;
    benchmark::DoNotOptimize(v);
  }
  Label(state, text);
}

void Parse_nlohmann(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  ExpectedTopCount(0);
  for (auto _ : state) {
    nlohmann::json v = nlohmann::json::parse(text);
    if (!CheckParsed(state, v)) break;
    benchmark::DoNotOptimize(v);
  }
  Label(state, text);
}

void Parse_rapidjson(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  ExpectedTopCount(0);
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (!CheckParsed(state, d)) break;
    benchmark::DoNotOptimize(d);
  }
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
