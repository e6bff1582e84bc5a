#pragma once

// Vector maths of the engine. The scene space is left-handed and Y-up:
// +X right, +Y up, +Z forward. AngleAxis(+θ, up) turns +Z towards +X, which is
// clockwise seen from above. Euler angles are in degrees and applied Z first,
// then X, then Y; they read back in [0, 360).
//
// The plain GLM rotation formulas already behave that way once their results are
// read in a left-handed frame, so rotations use GLM as it is. Handedness matters
// only at two boundaries, both in this file: the GL projection (view space looks
// down +Z, clip space is GL's) and glTF import/export (glTF is right-handed, its
// Z axis is our -Z).

#define GLM_ENABLE_EXPERIMENTAL
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace velmora::engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

namespace axis {
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
}  // namespace axis

inline Quat IdentityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }  // w, x, y, z

// Rotation of `degrees` about `axis` (normalised here). Positive about +Y turns +Z towards +X.
inline Quat AngleAxis(float degrees, Vec3 axis) {
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

// Rotation from Euler angles in degrees: Z first, then X, then Y.
inline Quat Euler(float x, float y, float z) {
  return AngleAxis(y, axis::kUp) * AngleAxis(x, axis::kRight) * AngleAxis(z, axis::kForward);
}
inline Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

// Wraps an angle in degrees into [0, 360).
inline float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  return wrapped;
}

// Euler angles of a rotation in degrees, each in [0, 360), such that Euler(result) == q.
inline Vec3 EulerAngles(Quat q) {
  const Mat3 m = glm::mat3_cast(glm::normalize(q));
  // GLM is column-major: m[column][row]. With R = Ry·Rx·Rz, R(1,2) = -sin x.
  const float r12 = m[2][1];
  const float sx = glm::clamp(-r12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y;
  float z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);  // R(0,2) = sin y cos x, R(2,2) = cos y cos x
    z = std::atan2(m[0][1], m[1][1]);  // R(1,0) = cos x sin z, R(1,1) = cos x cos z
  } else {
    // Gimbal lock: Y and Z turn about the same axis; put it all in Y.
    z = 0.0f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {WrapDegrees(x * kRadToDeg), WrapDegrees(y * kRadToDeg), WrapDegrees(z * kRadToDeg)};
}

// Rotation whose +Z points along `forward` and whose +Y is as close to `up` as possible.
inline Quat LookRotation(Vec3 forward, Vec3 up = axis::kUp) {
  const float length = glm::length(forward);
  if (length < 1e-8f) return IdentityQuat();
  const Vec3 f = forward / length;
  Vec3 r = glm::cross(up, f);  // left-handed: right = up × forward
  if (glm::length(r) < 1e-6f) {
    r = glm::cross(std::abs(f.y) < 0.99f ? axis::kUp : axis::kRight, f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  Mat3 basis;
  basis[0] = r;
  basis[1] = u;
  basis[2] = f;
  return glm::normalize(glm::quat_cast(basis));
}

// Translation · rotation · scale.
inline Mat4 Trs(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

// --- GL boundary ---------------------------------------------------------------
// View matrix of a camera at `position` with `rotation`: view space looks down +Z,
// +X right, +Y up (left-handed), exactly the scene's own convention.
inline Mat4 ViewMatrix(Vec3 position, Quat rotation) {
  return glm::inverse(Trs(position, rotation, Vec3(1.0f)));
}

// Left-handed perspective projection into GL clip space (depth -1..1).
// `vertical_fov_degrees` is the full vertical angle.
inline Mat4 PerspectiveProjection(float vertical_fov_degrees, float aspect, float near_plane,
                                  float far_plane) {
  return glm::perspectiveLH_NO(vertical_fov_degrees * kDegToRad, aspect, near_plane, far_plane);
}

// Left-handed orthographic projection into GL clip space; `half_height` in world units.
inline Mat4 OrthographicProjection(float half_height, float aspect, float near_plane,
                                   float far_plane) {
  const float half_width = half_height * aspect;
  return glm::orthoLH_NO(-half_width, half_width, -half_height, half_height, near_plane, far_plane);
}

// --- glTF boundary ---------------------------------------------------------------
// glTF is right-handed with +Y up and +Z towards the viewer; mirroring Z maps it
// onto our left-handed space. Rotations mirror with it: (x, y, z, w) -> (-x, -y, z, w).
namespace gltf {
inline Vec3 FromGltfPosition(Vec3 p) { return {p.x, p.y, -p.z}; }
inline Vec3 ToGltfPosition(Vec3 p) { return {p.x, p.y, -p.z}; }
inline Quat FromGltfRotation(Quat q) { return Quat(q.w, -q.x, -q.y, q.z); }
inline Quat ToGltfRotation(Quat q) { return Quat(q.w, -q.x, -q.y, q.z); }
// Matrices conjugate with the Z mirror S: M' = S·M·S.
inline Mat4 FromGltfMatrix(const Mat4& m) {
  const Mat4 s = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
  return s * m * s;
}
inline Mat4 ToGltfMatrix(const Mat4& m) { return FromGltfMatrix(m); }
}  // namespace gltf

}  // namespace velmora::engine
