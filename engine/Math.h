#pragma once
// The engine's value types: vectors, colours, rectangles, rotations and matrices, in 32-bit
// floats as the engine computes them, and the few Mathf helpers the components use.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vector2 {
  float x = 0, y = 0;
  bool operator==(const Vector2&) const = default;
  Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
  Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }
  static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vector3&) const = default;
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  // Component-wise, as Vector3.Scale.
  Vector3 operator*(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vector4&) const = default;
};

// A colour with float channels 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static Color Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

// A colour with byte channels, as vertex colours and pixels carry it (opaque black by default).
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
};

// An axis-aligned rectangle: the lower-left corner (x, y) and a size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(const Vector2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// The engine's RangeInt: a start and a length.
struct RangeInt {
  int start = 0, length = 0;
  bool operator==(const RangeInt&) const = default;
  int end() const { return start + length; }
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Quaternion&) const = default;
  static Quaternion identity() { return {}; }
  // From Euler angles in degrees, applied in the engine's order: z, then x, then y.
  static Quaternion Euler(const Vector3& degrees);
  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;
  Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(const Vector3& v) const;
  Quaternion Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    return n > 0 ? Quaternion{-x / n, -y / n, -z / n, w / n} : Quaternion{};
  }
};

// Column-major 4x4 matrix (m[column][row]) as the engine's Matrix4x4.
struct Matrix4x4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint3x4(const Vector3& p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
  }
  Vector3 MultiplyVector(const Vector3& v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
  }
  // The inverse of an affine matrix; the identity when it has none.
  Matrix4x4 inverse() const;
};

namespace Mathf {
constexpr float PI = 3.14159265358979f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Epsilon = 1.401298e-45f;  // the smallest float above zero, as the engine's
// The engine's approximate comparison: within a millionth of the larger magnitude, or 8 epsilons.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-06f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
// Rounds halves to the even integer, as the engine does.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
inline float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Critically damped smoothing towards target; velocity carries the state between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
}  // namespace Mathf

}  // namespace engine
