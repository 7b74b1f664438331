#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterEngineClasses(ScriptState&) {}

}  // namespace luakit::bind
