// Vector2 and Vector3: value types, copied in and out of scripts.
#include <cstdio>

#include "engine/Math.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

namespace {
std::string Format(std::initializer_list<float> parts) {
  std::string out = "(";
  char buf[32];
  for (float p : parts) {
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(p));
    out += (out.size() > 1 ? ", " : "") + std::string(buf);
  }
  return out + ")";
}
}  // namespace

void RegisterVector(ScriptState& state) {
  using engine::Vector2;
  using engine::Vector3;
  Class<Vector2>(state, "Vector2")
      .Factory([] { return Vector2{}; })
      .Factory([](float x, float y) { return Vector2{x, y}; })
      .Variable("x", &Vector2::x)
      .Variable("y", &Vector2::y)
      .Equality()
      .ToString([](const Vector2& v) { return Format({v.x, v.y}); });
  Class<Vector3>(state, "Vector3")
      .Factory([] { return Vector3{}; })
      .Factory([](float x, float y) { return Vector3{x, y, 0}; })
      .Factory([](float x, float y, float z) { return Vector3{x, y, z}; })
      .Variable("x", &Vector3::x)
      .Variable("y", &Vector3::y)
      .Variable("z", &Vector3::z)
      .Method("Add", [](const Vector3& a, const Vector3& b) { return a + b; })
      .Method("Scale", [](const Vector3& a, const Vector3& b) { return a * b; })
      .StaticReadOnly("zero", [] { return Vector3{}; })
      .StaticReadOnly("one", [] { return Vector3{1, 1, 1}; })
      .Equality()
      .ToString([](const Vector3& v) { return Format({v.x, v.y, v.z}); });
}

}  // namespace luakit::bind
