#include "luakit/ScriptFileReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace luakit {

namespace {
constexpr std::string_view kSuffix = ".lua";

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

std::string Fill(std::string_view pattern, std::string_view name) {
  std::string out;
  for (char ch : pattern) {
    if (ch == '?')
      out += name;
    else
      out += ch;
  }
  return out;
}
}  // namespace

std::string StripScriptSuffix(std::string_view name) {
  if (name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix)
    name.remove_suffix(kSuffix.size());
  return std::string(name);
}

std::optional<std::string> SearchPathReader::Locate(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::path(name).is_absolute()) {
    std::string path(name);
    if (!path.ends_with(kSuffix)) path += kSuffix;
    if (std::filesystem::is_regular_file(path, ec)) return path;
    return std::nullopt;
  }
  std::string bare = StripScriptSuffix(name);
  for (const auto& pattern : paths_) {
    std::string path = Fill(pattern, bare);
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> SearchPathReader::Read(std::string_view name) {
  auto path = Locate(name);
  if (!path) return std::nullopt;
  return ReadWholeFile(*path);
}

void SearchPathReader::AddSearchPath(const std::string& pattern) {
  if (pattern.empty() || std::find(paths_.begin(), paths_.end(), pattern) != paths_.end()) return;
  paths_.push_back(pattern);
}

bool SearchPathReader::RemoveSearchPath(std::string_view path) {
  auto it = std::find(paths_.begin(), paths_.end(), path);
  if (it == paths_.end()) return false;
  paths_.erase(it);
  return true;
}

std::string SearchPathReader::SearchPathText() {
  std::string out;
  for (const auto& p : paths_) out += p + ";";
  return out;
}

std::string SearchPathReader::NotFoundMessage(std::string_view name) {
  std::string bare = StripScriptSuffix(name);
  std::string out = "cannot find script '" + bare + "':";
  for (const auto& p : paths_) out += "\n\tno file '" + Fill(p, bare) + "'";
  if (paths_.empty()) out += "\n\tno search path is set";
  return out;
}

}  // namespace luakit
