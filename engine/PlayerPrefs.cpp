#include "engine/PlayerPrefs.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/AtomicFile.h"
#include "engine/Player.h"

namespace engine {

// File format: a header line, then one "type<TAB>key<TAB>value" line per entry (type s, i or f;
// backslash escapes for backslash, tab, CR and LF).
namespace {
constexpr std::string_view kHeader = "reelhost-prefs 1";

std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char n = s[++i];
    out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}
}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) {}

void PrefsStore::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  if (file_.empty()) return;
  std::ifstream in(file_, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != kHeader) return;
  while (std::getline(in, line)) {
    size_t a = line.find('\t');
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos || a != 1) continue;
    std::string key = Unescape(std::string_view(line).substr(2, b - 2));
    std::string value = Unescape(std::string_view(line).substr(b + 1));
    if (line[0] == 's') {
      values_[key] = value;
    } else if (line[0] == 'i') {
      int v = 0;
      if (std::from_chars(value.data(), value.data() + value.size(), v).ec == std::errc()) values_[key] = v;
    } else if (line[0] == 'f') {
      try {
        values_[key] = std::stof(value);
      } catch (const std::exception&) {
      }
    }
  }
}

std::string PrefsStore::GetString(const std::string& key, const std::string& fallback) {
  EnsureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

int PrefsStore::GetInt(const std::string& key, int fallback) {
  EnsureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

float PrefsStore::GetFloat(const std::string& key, float fallback) {
  EnsureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

void PrefsStore::SetString(const std::string& key, std::string value) {
  EnsureLoaded();
  values_[key] = std::move(value);
  dirty_ = true;
}
void PrefsStore::SetInt(const std::string& key, int value) {
  EnsureLoaded();
  values_[key] = value;
  dirty_ = true;
}
void PrefsStore::SetFloat(const std::string& key, float value) {
  EnsureLoaded();
  values_[key] = value;
  dirty_ = true;
}
bool PrefsStore::HasKey(const std::string& key) {
  EnsureLoaded();
  return values_.count(key) != 0;
}
void PrefsStore::DeleteKey(const std::string& key) {
  EnsureLoaded();
  dirty_ |= values_.erase(key) != 0;
}
void PrefsStore::DeleteAll() {
  EnsureLoaded();
  dirty_ |= !values_.empty();
  values_.clear();
}

void PrefsStore::Save() {
  if (!dirty_ || file_.empty()) return;
  std::ostringstream out;
  out << kHeader << '\n';
  for (const auto& [key, value] : values_) {
    if (auto* s = std::get_if<std::string>(&value)) {
      out << "s\t" << Escape(key) << '\t' << Escape(*s) << '\n';
    } else if (auto* i = std::get_if<int>(&value)) {
      out << "i\t" << Escape(key) << '\t' << *i << '\n';
    } else {
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, std::get<float>(value));
      out << "f\t" << Escape(key) << '\t' << std::string_view(buf, r.ptr - buf) << '\n';
    }
  }
  std::filesystem::create_directories(file_.parent_path());
  WriteFileAtomically(file_, out.str());
  dirty_ = false;
}

std::string PlayerPrefs::GetString(const std::string& k, const std::string& f) { return Player::Instance().prefs().GetString(k, f); }
int PlayerPrefs::GetInt(const std::string& k, int f) { return Player::Instance().prefs().GetInt(k, f); }
float PlayerPrefs::GetFloat(const std::string& k, float f) { return Player::Instance().prefs().GetFloat(k, f); }
void PlayerPrefs::SetString(const std::string& k, std::string v) { Player::Instance().prefs().SetString(k, std::move(v)); }
void PlayerPrefs::SetInt(const std::string& k, int v) { Player::Instance().prefs().SetInt(k, v); }
void PlayerPrefs::SetFloat(const std::string& k, float v) { Player::Instance().prefs().SetFloat(k, v); }
bool PlayerPrefs::HasKey(const std::string& k) { return Player::Instance().prefs().HasKey(k); }
void PlayerPrefs::DeleteKey(const std::string& k) { Player::Instance().prefs().DeleteKey(k); }
void PlayerPrefs::DeleteAll() { Player::Instance().prefs().DeleteAll(); }
void PlayerPrefs::Save() { Player::Instance().prefs().Save(); }

}  // namespace engine
