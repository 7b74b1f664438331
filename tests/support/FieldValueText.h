#pragma once
// A component field's value as the field-list tests read it back from Lua: the Lua type's name,
// a space and the value ("number 3", "boolean true", "string x"; a reference is "userdata", or
// "nil nil" when it holds nothing).
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace reelhost::test {

inline std::string FieldValueText(const engine::ComponentField& f, const engine::Component& c) {
  using engine::FieldKind;
  const engine::FieldValue v = f.get(c);
  switch (f.kind) {
    case FieldKind::Bool:
      return std::string("boolean ") + (std::get<bool>(v) ? "true" : "false");
    case FieldKind::Number: {
      char text[64];
      std::snprintf(text, sizeof text, "number %.17g", std::get<double>(v));
      return text;
    }
    case FieldKind::Text:
      return "string " + std::get<std::string>(v);
    case FieldKind::ObjectRef:
    case FieldKind::AssetRef:
      return std::get<std::shared_ptr<engine::Object>>(v) ? "userdata" : "nil nil";
  }
  return "?";
}

}  // namespace reelhost::test
