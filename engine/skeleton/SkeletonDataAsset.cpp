#include "engine/skeleton/SkeletonDataAsset.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine::spine {

using json = nlohmann::json;

namespace {
[[noreturn]] void Fail(const std::string& what) { throw SkeletonDataFormatError(what); }

double Number(const json& obj, const char* key, double fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_number() || !std::isfinite(it->get<double>())) Fail(where + ": \"" + key + "\" must be a number");
  return it->get<double>();
}

std::string Text(const json& obj, const char* key, bool required, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) Fail(where + ": missing \"" + key + "\"");
    return {};
  }
  if (!it->is_string() || (required && it->get<std::string>().empty()))
    Fail(where + ": \"" + key + "\" must be a" + (required ? " non-empty" : "") + " text");
  return it->get<std::string>();
}
}  // namespace

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::Parse(std::string_view text, std::string name) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) Fail("not JSON");
  if (!doc.is_object()) Fail("the skeleton data must be a JSON object");
  auto data = std::make_shared<SkeletonDataAsset>(std::move(name));
  auto list = doc.find("animations");
  if (list == doc.end() || !list->is_array()) Fail("\"animations\" must be an array");
  for (const json& a : *list) {
    std::string where = "animation " + std::to_string(data->animations_.size());
    if (!a.is_object()) Fail(where + ": must be an object");
    auto anim = std::make_shared<Animation>();
    anim->name = Text(a, "name", true, where);
    where = "animation '" + anim->name + "'";
    if (data->FindAnimation(anim->name)) Fail(where + ": named twice");
    anim->duration = static_cast<float>(Number(a, "duration", 0, where));
    if (anim->duration < 0) Fail(where + ": the duration must not be negative");
    if (auto events = a.find("events"); events != a.end()) {
      if (!events->is_array()) Fail(where + ": \"events\" must be an array");
      for (const json& e : *events) {
        if (!e.is_object()) Fail(where + ": an event must be an object");
        EventData ev;
        ev.name = Text(e, "name", true, where);
        ev.time = static_cast<float>(Number(e, "time", 0, where));
        if (ev.time < 0 || ev.time > anim->duration) Fail(where + ": event '" + ev.name + "' lies outside the animation");
        ev.intValue = static_cast<int>(Number(e, "int", 0, where));
        ev.floatValue = static_cast<float>(Number(e, "float", 0, where));
        ev.stringValue = Text(e, "string", false, where);
        anim->events.push_back(std::move(ev));
      }
      std::stable_sort(anim->events.begin(), anim->events.end(),
                       [](const EventData& x, const EventData& y) { return x.time < y.time; });
    }
    data->animations_.push_back(std::move(anim));
  }
  return data;
}

const Animation* SkeletonDataAsset::FindAnimation(std::string_view name) const {
  for (auto& a : animations_)
    if (a->name == name) return a.get();
  return nullptr;
}

std::shared_ptr<const Animation> SkeletonDataAsset::Share(std::string_view name) const {
  for (auto& a : animations_)
    if (a->name == name) return a;
  return nullptr;
}

}  // namespace engine::spine
