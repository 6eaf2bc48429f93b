/*
 * Converts between rotations, directions and angles, and steps values towards a target, with
 * angles in degrees. Degenerate input such as a zero direction, opposite vectors or equal
 * endpoints gets a defined answer instead of a division by a near-zero length. RotateTowards takes
 * its step from the quaternion Angle, and FromToRotation relies on Normalized returning zero for
 * tiny vectors.
 */
#include "engine/core/Math.h"

namespace Engine {

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // -1e-6 plus 360 rounds to exactly 360 in a float, so this snap keeps the result inside [0,
  // 360).
  if (d >= 360.0f - 1e-4f) d = 0.0f;
  return d;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& qIn) {
  // R = Ry * Rx * Rz; read the angles back from the rotation matrix.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]; the element in row 1, column 2 is -sin(x).
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Beyond about 89.2 degrees of pitch cos(x) nears zero, and both atan2 calls would work on
  // rounding noise.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return IdentityRotation();
  const Vector3 z = forward / len;
  Vector3 x = glm::cross(up, z);
  if (glm::length2(x) < 1e-10f) {
    // up is parallel to forward: pick any perpendicular so the result stays defined.
    x = glm::cross(std::abs(z.y) < 0.99f ? Vec3::up : Vec3::right, z);
  }
  x = glm::normalize(x);
  const Vector3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Normalized(from), b = Normalized(to);
  if (glm::length2(a) < Epsilon || glm::length2(b) < Epsilon) return IdentityRotation();
  const float d = glm::dot(a, b);
  if (d > 0.999999f) return IdentityRotation();
  // A half turn has no unique axis, so any perpendicular will do. For a = +X the cross with right
  // is zero, and up gives (0, 0, -1).
  if (d < -0.999999f) {
    Vector3 axis = glm::cross(Vec3::right, a);
    if (glm::length2(axis) < 1e-6f) axis = glm::cross(Vec3::up, a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  return glm::rotation(a, b);
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, hence the abs; the min keeps rounding from pushing acos out of
  // its domain.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  // The dot is the cosine of half the angle, hence the factor 2. Rotations closer than about 0.16
  // degrees read as 0.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

float Angle(const Vector3& a, const Vector3& b) {
  const float denom = std::sqrt(glm::length2(a) * glm::length2(b));
  if (denom < 1e-15f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDelta || dist < Epsilon) return target;
  return current + d / dist * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float InverseLerp(float a, float b, float v) {
  if (std::abs(b - a) < 1e-12f) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float DeltaAngle(float current, float target) {
  // fmod keeps the sign, so one correction is enough: 350 to 10 gives -340, then 20.
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Matrix4x4 m = glm::mat4_cast(rotation);
  // Scaling the columns multiplies by the scale on the right, so it applies before the rotation.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vector4(position, 1.0f);
  return m;
}

}  // namespace Engine
