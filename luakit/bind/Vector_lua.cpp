// Vector2, Vector3, Rect and Color: value types, copied in and out of scripts.
#include <cstdio>

#include "engine/Math.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

namespace {
// Joins numbers as "(a, b, c)" with two decimals each, for the ToString of the vectors and Color.
// Format({1, 2.5f}) gives "(1.00, 2.50)" and an empty list gives "()".
std::string Format(std::initializer_list<float> parts) {
  std::string out = "(";
  // Holds one number at a time; snprintf keeps at most 31 characters of it and the closing zero.
  char buf[32];
  for (float p : parts) {
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(p));
    // The opening bracket makes the size 1 before the first number, so only later numbers get a
    // comma in front.
    out += (out.size() > 1 ? ", " : "") + std::string(buf);
  }
  return out + ")";
}
}  // namespace

// The constructors of a class differ in their number of arguments, which is how a script's call
// picks one. The constants are lambdas that build a new value at each call, so no shared instance
// is handed out.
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
  // With two arguments z is 0, so Vector3(1, 2) prints as "(1.00, 2.00, 0.00)". Add and Scale take
  // both vectors as const and return a new one, leaving their operands as they were.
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
  // Position and size are writable fields, while the edges, center and size members are read-only;
  // to move an edge, a script changes x, y, width or height.
  Class<engine::Rect>(state, "Rect")
      .Factory([] { return engine::Rect{}; })
      .Factory([](float x, float y, float w, float h) { return engine::Rect{x, y, w, h}; })
      .Variable("x", &engine::Rect::x)
      .Variable("y", &engine::Rect::y)
      .Variable("width", &engine::Rect::width)
      .Variable("height", &engine::Rect::height)
      .ReadOnly("xMin", &engine::Rect::xMin)
      .ReadOnly("yMin", &engine::Rect::yMin)
      .ReadOnly("xMax", &engine::Rect::xMax)
      .ReadOnly("yMax", &engine::Rect::yMax)
      .ReadOnly("center", &engine::Rect::center)
      .ReadOnly("size", &engine::Rect::size)
      .Equality()
      .ToString([](const engine::Rect& r) {
        char buf[128];
        // Formats in one go because each number carries a label, which Format has no room for. A
        // rect made from 1, 2, 3, 4 prints as "(x:1.00, y:2.00, width:3.00, height:4.00)".
        std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", static_cast<double>(r.x),
                      static_cast<double>(r.y), static_cast<double>(r.width), static_cast<double>(r.height));
        return std::string(buf);
      });
  using engine::Color;
  // With three arguments alpha is set to 1. A color made from 1, 0, 0 therefore prints as
  // "RGBA(1.00, 0.00, 0.00, 1.00)".
  Class<Color>(state, "Color")
      .Factory([] { return Color{}; })
      .Factory([](float r, float g, float b) { return Color{r, g, b, 1}; })
      .Factory([](float r, float g, float b, float a) { return Color{r, g, b, a}; })
      .Variable("r", &Color::r)
      .Variable("g", &Color::g)
      .Variable("b", &Color::b)
      .Variable("a", &Color::a)
      .Static("Lerp", &Color::Lerp)
      .StaticReadOnly("white", [] { return Color::White(); })
      .StaticReadOnly("black", [] { return Color::Black(); })
      .StaticReadOnly("clear", [] { return Color::Clear(); })
      .StaticReadOnly("red", [] { return Color::Red(); })
      .Equality()
      .ToString([](const Color& c) { return "RGBA" + Format({c.r, c.g, c.b, c.a}); });
}

}  // namespace luakit::bind
