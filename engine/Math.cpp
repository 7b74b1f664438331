/*
 * Does the rotation, matrix and smoothing arithmetic behind the value types. Euler and eulerAngles
 * rely on the same y * x * z product, so a change of order in one must be matched in the other.
 * The matrix functions share one column-first layout.
 */
#include "engine/Math.h"

namespace engine {

Quaternion Quaternion::Euler(const Vector3& d) {
  auto axis = [](float degrees, int which) {
    // Quaternions store half the angle: 90 degrees about y gives roughly (0, 0.707, 0, 0.707).
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    Quaternion q{0, 0, 0, std::cos(h)};
    (which == 0 ? q.x : which == 1 ? q.y : q.z) = std::sin(h);
    return q;
  };
  return axis(d.y, 1) * axis(d.x, 0) * axis(d.z, 2);
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
  float n = axis.magnitude();
  if (n == 0) return {};
  // Dividing by the length lets callers pass an axis that is not normalised.
  float h = degrees * Mathf::Deg2Rad * 0.5f, s = std::sin(h) / n;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler's y * x * z product: x from the rotated z axis' height, then y and z.
  float sinX = 2 * (w * x - y * z);
  Vector3 e;
  // The threshold is met within about 0.26 degrees of straight up or down, where y and z turn
  // about the same line and cannot be told apart.
  if (std::fabs(sinX) >= 0.99999f) {  // gimbal lock: put all the turn into y
    e.x = std::copysign(90.0f, sinX);
    e.y = 2 * std::atan2(y, w) * Mathf::Rad2Deg;
    e.z = 0;
  } else {
    e.x = std::asin(sinX) * Mathf::Rad2Deg;
    e.y = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * Mathf::Rad2Deg;
    e.z = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * Mathf::Rad2Deg;
  }
  auto wrap = [](float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay in
    // range.
    return a >= 360.0f ? 0.0f : a;
  };
  return {wrap(e.x), wrap(e.y), wrap(e.z)};
}

// The rotation matrix of the quaternion written out and applied to v; it assumes unit length.
Vector3 Quaternion::operator*(const Vector3& v) const {
  float x2 = x * 2, y2 = y * 2, z2 = z * 2;
  float xx = x * x2, yy = y * y2, zz = z * z2, xy = x * y2, xz = x * z2, yz = y * z2;
  float wx = w * x2, wy = w * y2, wz = w * z2;
  return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
          (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
          (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
  Matrix4x4 out;
  // Each column is a scaled axis after rotation, so a point is scaled, then rotated, then moved.
  const Vector3 axes[3] = {r * Vector3{s.x, 0, 0}, r * Vector3{0, s.y, 0}, r * Vector3{0, 0, s.z}};
  for (int c = 0; c < 3; ++c) {
    out.m[c][0] = axes[c].x;
    out.m[c][1] = axes[c].y;
    out.m[c][2] = axes[c].z;
    out.m[c][3] = 0;
  }
  out.m[3][0] = t.x;
  out.m[3][1] = t.y;
  out.m[3][2] = t.z;
  out.m[3][3] = 1;
  return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float v = 0;
      // Column c of the result is this matrix applied to column c of o, so o acts first on a
      // point.
      for (int k = 0; k < 4; ++k) v += m[k][r] * o.m[c][k];
      out.m[c][r] = v;
    }
  return out;
}

Matrix4x4 Matrix4x4::inverse() const {
  // The 3x3 part by cofactors, then the translation moved back through it.
  const float a = m[0][0], b = m[1][0], c = m[2][0];
  const float d = m[0][1], e = m[1][1], f = m[2][1];
  const float g = m[0][2], h = m[1][2], i = m[2][2];
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A zero scale on one axis, for example, gives a zero determinant.
  if (det == 0 || !std::isfinite(det)) return {};
  float inv = 1 / det;
  Matrix4x4 out;
  out.m[0][0] = (e * i - f * h) * inv;
  out.m[1][0] = (c * h - b * i) * inv;
  out.m[2][0] = (b * f - c * e) * inv;
  out.m[0][1] = (f * g - d * i) * inv;
  out.m[1][1] = (a * i - c * g) * inv;
  out.m[2][1] = (c * d - a * f) * inv;
  out.m[0][2] = (d * h - e * g) * inv;
  out.m[1][2] = (b * g - a * h) * inv;
  out.m[2][2] = (a * e - b * d) * inv;
  Vector3 t = out.MultiplyVector({m[3][0], m[3][1], m[3][2]});
  out.m[3][0] = -t.x;
  out.m[3][1] = -t.y;
  out.m[3][2] = -t.z;
  return out;
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
  // Keeps the division below finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // A polynomial approximation of e to the power -x, the decay over this step.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  // The target is moved to match the clamped distance, so maxSpeed limits the step; originalTo
  // keeps the real goal for the overshoot test.
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Going from 0 to 10 with an output of 10.2, both sides are true and the result snaps to 10.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {  // never overshoot
    output = originalTo;
    velocity = (output - originalTo) / deltaTime;
  }
  return output;
}

}  // namespace engine
