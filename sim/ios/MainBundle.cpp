#include "sim/ios/MainBundle.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sim {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<PlistValue> ParseValue(std::string_view v) {
  if (v == "true") return PlistValue(true);
  if (v == "false") return PlistValue(false);
  if (!v.empty() && v.front() == '"') {
    std::string out;
    for (size_t i = 1; i < v.size(); ++i) {
      char c = v[i];
      if (c == '"') return i + 1 == v.size() ? std::optional<PlistValue>(out) : std::nullopt;
      if (c == '\\') {
        if (++i == v.size() || (v[i] != '"' && v[i] != '\\')) return std::nullopt;
        c = v[i];
      }
      out.push_back(c);
    }
    return std::nullopt;  // no closing quote
  }
  double d = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
  return PlistValue(PlistNumber{d, std::string(v)});
}
}  // namespace

std::string DescribePlistValue(const std::optional<PlistValue>& value) {
  if (!value) return "(null)";
  if (auto* s = std::get_if<std::string>(&*value)) return *s;
  if (auto* b = std::get_if<bool>(&*value)) return *b ? "1" : "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", std::get<PlistNumber>(*value).value);
  return buf;
}

std::optional<PlistDictionary> ParsePlist(std::string_view text) {
  PlistDictionary dict;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = Trim(line.substr(0, eq));
    auto value = ParseValue(Trim(line.substr(eq + 1)));
    if (key.empty() || !value) return std::nullopt;
    dict.insert_or_assign(std::string(key), std::move(*value));
  }
  return dict;
}

std::optional<PlistDictionary> ReadPlistFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ParsePlist(buffer.str());
}

MainBundle& MainBundle::Shared() {
  static MainBundle bundle;
  return bundle;
}

void MainBundle::SetBuildNumber(std::optional<std::string> number) {
  std::lock_guard lock(mutex_);
  buildNumber_ = std::move(number);
}

std::optional<std::string> MainBundle::buildNumber() const {
  std::lock_guard lock(mutex_);
  return buildNumber_;
}

void MainBundle::SetResourcePath(std::filesystem::path folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

std::filesystem::path MainBundle::resourcePath() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

std::optional<std::filesystem::path> MainBundle::PathForResource(std::string_view name, std::string_view type) const {
  std::lock_guard lock(mutex_);
  ++lookups_;
  if (folder_.empty()) return std::nullopt;
  std::filesystem::path p = folder_ / (std::string(name) + "." + std::string(type));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

int MainBundle::lookups() const {
  std::lock_guard lock(mutex_);
  return lookups_;
}

}  // namespace sim
