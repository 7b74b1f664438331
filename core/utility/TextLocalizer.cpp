#include "core/utility/TextLocalizer.h"

#include <algorithm>

#include "core/log/GameLog.h"
#include "core/script/ScriptHost.h"
#include "core/settings/CoreSettings.h"
#include "core/utility/HostHooks.h"
#include "luakit/ScriptValue.h"

namespace core {

engine::Ref<TextLocalizer> TextLocalizer::instance_;

std::string TextLocalizer::ShapeText(std::string_view text) {
  if (const auto* shape = HostHooks::textShaper.Get()) return (*shape)(text);
  return std::string(text);
}

void TextLocalizer::Awake() {
  language_ = std::string(settings::kDefaultLanguage);
  ScriptHost* host = ScriptHost::Instance();
  luakit::ScriptState* state = host ? host->GetState() : nullptr;
  if (!state || state->IsDisposed()) throw TextLocalizerError(std::string(settings::kNoScriptState));
  table_ = state->GetTable(settings::kTextTableName);
  if (!table_.IsAlive()) GameLog::Instance()->Error(settings::kTextTableMissing);
  instance_ = engine::Ref<TextLocalizer>::FromRaw(this);
}

void TextLocalizer::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
  subscribers_.clear();
  table_ = {};
}

std::string TextLocalizer::GetText(std::string_view key) const {
  if (!table_.IsAlive()) throw TextLocalizerError(std::string(settings::kNoTextTable));
  luakit::ScriptValue entry = table_.Get(luakit::ScriptValue(std::string(key)));
  if (const auto* texts = std::get_if<luakit::ScriptTableRef>(&entry)) {
    luakit::ScriptValue text = texts->Get(luakit::ScriptValue(language_));
    if (const auto* s = std::get_if<std::string>(&text))
      return language_ == settings::kDefaultLanguage ? ShapeText(*s) : *s;
  }
  GameLog::Instance()->Error(std::string(key) + std::string(settings::kTextMissingSuffix));
  return {};
}

void TextLocalizer::SetLanguage(std::string_view code) {
  if (code == language_) return;
  language_ = std::string(code);
  // A subscriber may add or remove subscribers: call the ones there were when the change came.
  std::vector<Subscriber> now = subscribers_;
  for (const auto& s : now) {
    if (s.callback)
      s.callback();
    else if (s.script.IsAlive())
      s.script.Call();
  }
}

int TextLocalizer::AddLanguageChanged(std::function<void()> callback) {
  if (!callback) return 0;
  subscribers_.push_back({nextId_, std::move(callback), {}});
  return nextId_++;
}

void TextLocalizer::RemoveLanguageChanged(int id) {
  std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

int TextLocalizer::AddLanguageChangedScript(const luakit::ScriptFunctionRef& function) {
  if (!function.IsAlive()) return 0;
  subscribers_.push_back({nextId_, {}, function});
  return nextId_++;
}

bool TextLocalizer::RemoveLanguageChangedScript(const luakit::ScriptFunctionRef& function) {
  // Like removing a delegate: the last subscription of that function goes.
  for (auto it = subscribers_.rbegin(); it != subscribers_.rend(); ++it) {
    if (!it->callback && it->script.HoldsSameValue(function)) {
      subscribers_.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

}  // namespace core
