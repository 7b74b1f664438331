#pragma once
// The key/value view of a Lua table: a snapshot of its entries, with conversions into
// string-keyed maps.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "luakit/ScriptValue.h"

namespace luakit {

class ScriptTableEntries {
 public:
  using Entry = std::pair<ScriptValue, ScriptValue>;

  ScriptTableEntries() = default;
  explicit ScriptTableEntries(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Entries whose key is a string, values unchanged; other keys are skipped, and a later
  // entry with the same key wins.
  std::map<std::string, ScriptValue> ToObjectMap() const;
  // The same with each value's text form; a nil value throws NullReferenceError.
  std::map<std::string, std::string> ToTextMap() const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace luakit
