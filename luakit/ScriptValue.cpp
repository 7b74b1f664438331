#include "luakit/ScriptValue.h"

#include <charconv>
#include <cmath>

namespace luakit {

namespace {
std::string NumberText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  if (d == std::trunc(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);  // the shortest text that reads back exactly
  return std::string(buf, res.ptr);
}
}  // namespace

std::string ScriptValue::ToText() const {
  switch (type()) {
    case Type::Nil:
      throw NullReferenceError("the value is nil and has no text form");
    case Type::Boolean:
      return std::get<bool>(storage()) ? "True" : "False";
    case Type::Number:
      return NumberText(std::get<double>(storage()));
    case Type::String:
      return std::get<std::string>(storage());
    case Type::Table:
      return "table";
    case Type::Function:
      return "function";
    case Type::Object: {
      auto obj = std::get<engine::Ref<engine::Object>>(storage()).lock();
      if (!obj) return "null";
      return obj->name() + " (" + std::string(obj->TypeName()) + ")";
    }
    case Type::Userdata:
      return "userdata";
  }
  return {};
}

std::string_view ScriptValue::TypeName() const {
  switch (type()) {
    case Type::Nil:
      return "nil";
    case Type::Boolean:
      return "boolean";
    case Type::Number:
      return "number";
    case Type::String:
      return "string";
    case Type::Table:
      return "table";
    case Type::Function:
      return "function";
    case Type::Object:
    case Type::Userdata:
      return "userdata";
  }
  return "nil";
}

}  // namespace luakit
