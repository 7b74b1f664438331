#pragma once
// A component that binds a Lua table to its game object; scripts receive such an object as
// that table instead of the object itself.
#include "luakit/ScriptValue.h"

namespace core {

class ScriptTableOwner {
 public:
  virtual ~ScriptTableOwner() = default;
  virtual luakit::ScriptTableRef GetTable() const = 0;
};

}  // namespace core
