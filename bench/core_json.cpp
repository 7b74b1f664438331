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

void Label(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) == 0 ? "version file" : "1 MB list");
}

void Parse_reelhost(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(JsonCodec::Deserialize(text));
  Label(state, text);
}

void Parse_nlohmann(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  Label(state, text);
}

void Parse_rapidjson(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(d);
  }
  Label(state, text);
}

void Write_reelhost(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  JsonValue v = JsonCodec::Deserialize(text);
  for (auto _ : state) benchmark::DoNotOptimize(JsonCodec::Serialize(v));
  Label(state, text);
}

void Write_nlohmann(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  nlohmann::json v = nlohmann::json::parse(text);
  for (auto _ : state) benchmark::DoNotOptimize(v.dump(-1, ' ', true));  // ASCII, as ours
  Label(state, text);
}

void Write_rapidjson(benchmark::State& state) {
  const std::string& text = Doc(static_cast<int>(state.range(0)));
  rapidjson::Document d;
  d.Parse(text.data(), text.size());
  for (auto _ : state) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> w(buf);
    d.Accept(w);
    benchmark::DoNotOptimize(buf.GetString());
  }
  Label(state, text);
}

BENCHMARK(Parse_reelhost)->Arg(0)->Arg(1);
BENCHMARK(Parse_nlohmann)->Arg(0)->Arg(1);
BENCHMARK(Parse_rapidjson)->Arg(0)->Arg(1);
BENCHMARK(Write_reelhost)->Arg(0)->Arg(1);
BENCHMARK(Write_nlohmann)->Arg(0)->Arg(1);
BENCHMARK(Write_rapidjson)->Arg(0)->Arg(1);

}  // namespace
