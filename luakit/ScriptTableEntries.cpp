#include "luakit/ScriptTableEntries.h"

namespace luakit {

std::map<std::string, ScriptValue> ScriptTableEntries::ToObjectMap() const {
  std::map<std::string, ScriptValue> out;
  for (const auto& [key, value] : entries_)
    if (key.IsString()) out.insert_or_assign(std::string(key.ToStringView()), value);
  return out;
}

std::map<std::string, std::string> ScriptTableEntries::ToTextMap() const {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : entries_)
    if (key.IsString()) out.insert_or_assign(std::string(key.ToStringView()), value.ToText());
  return out;
}

}  // namespace luakit
