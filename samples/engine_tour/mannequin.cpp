#include "samples/engine_tour/mannequin.h"

#include <algorithm>
#include <cmath>

namespace velmora::engine::samples {
namespace {

namespace j = mannequin_joint;

// Bind-pose joint positions in model space (units are metres, left-handed, +Z forward).
struct JointSpec {
  const char* name;
  int parent;
  Vec3 position;
};

constexpr JointSpec kJoints[j::kCount] = {
    {"Pelvis", -1, {0.0f, 0.96f, 0.0f}},
    {"Spine", j::kPelvis, {0.0f, 1.10f, 0.0f}},
    {"Chest", j::kSpine, {0.0f, 1.30f, 0.0f}},
    {"Neck", j::kChest, {0.0f, 1.50f, 0.0f}},
    {"Head", j::kNeck, {0.0f, 1.60f, 0.0f}},
    {"LeftShoulder", j::kChest, {-0.20f, 1.43f, 0.0f}},
    {"LeftElbow", j::kLeftShoulder, {-0.27f, 1.16f, -0.01f}},
    {"LeftWrist", j::kLeftElbow, {-0.31f, 0.92f, 0.03f}},
    {"RightShoulder", j::kChest, {0.20f, 1.43f, 0.0f}},
    {"RightElbow", j::kRightShoulder, {0.27f, 1.16f, -0.01f}},
    {"RightWrist", j::kRightElbow, {0.31f, 0.92f, 0.03f}},
    {"LeftHip", j::kPelvis, {-0.10f, 0.92f, 0.0f}},
    {"LeftKnee", j::kLeftHip, {-0.11f, 0.51f, 0.02f}},
    {"LeftAnkle", j::kLeftKnee, {-0.12f, 0.09f, -0.01f}},
    {"RightHip", j::kPelvis, {0.10f, 0.92f, 0.0f}},
    {"RightKnee", j::kRightHip, {0.11f, 0.51f, 0.02f}},
    {"RightAnkle", j::kRightKnee, {0.12f, 0.09f, -0.01f}},
};

struct Influence {
  int bone[2];
  float weight[2];
};

// Skin weights of a vertex: `at` is its position in model space.
using WeightFunction = Influence (*)(Vec3 at, float s, float length);

// A tapered capsule from `a` (radius ra) to `b` (radius rb), its cross-section
// stretched by `depth` along the model's Z axis. `weights` gets each vertex's
// distance `s` along the axis from `a` (negative in the start cap).
struct Capsule {
  Vec3 a, b;
  float ra, rb;
  float depth = 1.0f;
  int bone_a, bone_b;    // the segment's own bone, and the bone beyond its end joint
  int bone_before = -1;  // the bone before its start joint, blended at the start
};

void AddCapsule(const Capsule& c, int segments, render::MeshData& mesh) {
  const Vec3 axis_vector = c.b - c.a;
  const float length = glm::length(axis_vector);
  const Vec3 w = length > 1e-6f ? axis_vector / length : Vec3(0, 1, 0);
  // Cross-section axes: u as close to model X as possible, v completing the frame.
  Vec3 u = glm::cross(w, Vec3(0, 0, 1));
  if (glm::length(u) < 1e-4f) u = glm::cross(w, Vec3(1, 0, 0));
  u = glm::normalize(u);
  const Vec3 v = glm::normalize(glm::cross(u, w));
  const Vec3 squash(1.0f, 1.0f, c.depth);

  // Profile: (distance along the axis, radius, normal's axial part, radial part).
  struct Ring {
    float s, r, na, nr;
  };
  std::vector<Ring> profile;
  constexpr int kCapRings = 7;
  for (int i = 0; i <= kCapRings; ++i) {  // start cap, pole first
    const float t = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / kCapRings;
    profile.push_back({c.ra * std::sin(t), c.ra * std::cos(t), std::sin(t), std::cos(t)});
  }
  const int body_rings = std::max(2, static_cast<int>(length / 0.04f));
  for (int i = 1; i < body_rings; ++i) {
    const float t = static_cast<float>(i) / body_rings;
    profile.push_back({length * t, glm::mix(c.ra, c.rb, t), 0.0f, 1.0f});
  }
  for (int i = 0; i <= kCapRings; ++i) {  // end cap, pole last
    const float t = (kPi / 2) * static_cast<float>(i) / kCapRings;
    profile.push_back({length + c.rb * std::sin(t), c.rb * std::cos(t), std::sin(t), std::cos(t)});
  }

  // Blend width at each joint: weights cross over smoothly where two capsules meet.
  const float blend_end = std::min(c.rb * 1.6f, length * 0.5f);
  const float blend_start = std::min(c.ra * 1.6f, length * 0.5f);
  const auto first = static_cast<uint32_t>(mesh.positions.size());
  for (const Ring& ring : profile) {
    float w_end = 0.0f;  // weight of bone_b
    if (c.bone_b >= 0 && ring.s > length - blend_end) {
      w_end = 0.5f * glm::smoothstep(length - blend_end, length, ring.s);
      if (ring.s > length) w_end = 0.5f;
    }
    float w_before = 0.0f;  // weight of bone_before
    if (c.bone_before >= 0 && ring.s < blend_start) {
      w_before = 0.5f * (1.0f - glm::smoothstep(0.0f, blend_start, ring.s));
      if (ring.s < 0.0f) w_before = 0.5f;
    }
    for (int k = 0; k < segments; ++k) {
      const float angle = 2.0f * kPi * static_cast<float>(k) / segments;
      const Vec3 radial = std::cos(angle) * u + std::sin(angle) * v;
      mesh.positions.push_back(c.a + (w * ring.s + radial * ring.r) * squash);
      const Vec3 normal = (w * ring.na + radial * ring.nr) / squash;
      mesh.normals.push_back(glm::normalize(normal));
      glm::u16vec4 bones(static_cast<uint16_t>(c.bone_a), 0, 0, 0);
      Vec4 weights(1.0f - w_end - w_before, 0.0f, 0.0f, 0.0f);
      int slot = 1;
      if (w_end > 0.0f) {
        bones[slot] = static_cast<uint16_t>(c.bone_b);
        weights[slot++] = w_end;
      }
      if (w_before > 0.0f) {
        bones[slot] = static_cast<uint16_t>(c.bone_before);
        weights[slot] = w_before;
      }
      mesh.bone_indices.push_back(bones);
      mesh.bone_weights.push_back(weights);
    }
  }
  const auto rings = static_cast<uint32_t>(profile.size());
  const auto n = static_cast<uint32_t>(segments);
  for (uint32_t r = 0; r + 1 < rings; ++r) {
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t a = first + r * n + k;
      const uint32_t b = first + r * n + (k + 1) % n;
      const uint32_t cc = first + (r + 1) * n + k;
      const uint32_t d = first + (r + 1) * n + (k + 1) % n;
      for (const auto& tri :
           {std::array<uint32_t, 3>{a, cc, b}, std::array<uint32_t, 3>{b, cc, d}}) {
        const Vec3 p0 = mesh.positions[tri[0]], p1 = mesh.positions[tri[1]],
                   p2 = mesh.positions[tri[2]];
        const Vec3 face = glm::cross(p1 - p0, p2 - p0);
        if (glm::dot(face, face) < 1e-14f) continue;  // collapsed at a pole
        const Vec3 normal = mesh.normals[tri[0]] + mesh.normals[tri[1]] + mesh.normals[tri[2]];
        // Clockwise seen from the front: the face normal as computed points outwards.
        if (glm::dot(face, normal) >= 0.0f) {
          mesh.indices.insert(mesh.indices.end(), {tri[0], tri[1], tri[2]});
        } else {
          mesh.indices.insert(mesh.indices.end(), {tri[0], tri[2], tri[1]});
        }
      }
    }
  }
}

Vec3 P(int joint) { return kJoints[joint].position; }

}  // namespace

Mannequin BuildMannequin(int segments) {
  segments = std::max(segments, 6);
  Mannequin m;
  std::vector<animation::Skeleton::Joint> joints;
  for (int i = 0; i < j::kCount; ++i) {
    animation::Skeleton::Joint joint;
    joint.name = kJoints[i].name;
    joint.parent = kJoints[i].parent;
    joint.rest.translation = joint.parent < 0
                                 ? kJoints[i].position
                                 : kJoints[i].position - kJoints[joint.parent].position;
    joints.push_back(std::move(joint));
  }
  m.skeleton = *animation::Skeleton::Create(std::move(joints));
  for (int i = 0; i < j::kCount; ++i) m.inverse_bind.push_back(glm::translate(Mat4(1.0f), -P(i)));

  const Capsule capsules[] = {
      // Hips, waist and chest as three overlapping flattened pieces.
      {{0, 0.90f, 0}, {0, 1.05f, 0}, 0.150f, 0.135f, 0.68f, j::kPelvis, j::kSpine},
      {P(j::kSpine), {0, 1.24f, 0}, 0.135f, 0.150f, 0.64f, j::kSpine, j::kChest, j::kPelvis},
      {{0, 1.22f, 0}, {0, 1.37f, 0}, 0.165f, 0.170f, 0.62f, j::kChest, j::kNeck, j::kSpine},
      {P(j::kNeck) - Vec3(0, 0.05f, 0), P(j::kHead), 0.050f, 0.045f, 1.0f, j::kNeck, j::kHead},
      {P(j::kHead) + Vec3(0, 0.07f, 0.01f), P(j::kHead) + Vec3(0, 0.10f, 0.01f), 0.105f, 0.100f,
       1.0f, j::kHead, -1},
      {P(j::kLeftShoulder), P(j::kLeftElbow), 0.058f, 0.046f, 1.0f, j::kLeftShoulder, j::kLeftElbow,
       j::kChest},
      {P(j::kLeftElbow), P(j::kLeftWrist), 0.046f, 0.034f, 1.0f, j::kLeftElbow, j::kLeftWrist,
       j::kLeftShoulder},
      {P(j::kLeftWrist), P(j::kLeftWrist) + Vec3(-0.02f, -0.09f, 0.01f), 0.036f, 0.030f, 0.7f,
       j::kLeftWrist, -1, j::kLeftElbow},
      {P(j::kRightShoulder), P(j::kRightElbow), 0.058f, 0.046f, 1.0f, j::kRightShoulder,
       j::kRightElbow, j::kChest},
      {P(j::kRightElbow), P(j::kRightWrist), 0.046f, 0.034f, 1.0f, j::kRightElbow, j::kRightWrist,
       j::kRightShoulder},
      {P(j::kRightWrist), P(j::kRightWrist) + Vec3(0.02f, -0.09f, 0.01f), 0.036f, 0.030f, 0.7f,
       j::kRightWrist, -1, j::kRightElbow},
      {P(j::kLeftHip), P(j::kLeftKnee), 0.088f, 0.058f, 1.0f, j::kLeftHip, j::kLeftKnee,
       j::kPelvis},
      {P(j::kLeftKnee), P(j::kLeftAnkle), 0.056f, 0.040f, 1.0f, j::kLeftKnee, j::kLeftAnkle,
       j::kLeftHip},
      {P(j::kLeftAnkle) + Vec3(0, -0.03f, -0.03f), P(j::kLeftAnkle) + Vec3(0, -0.05f, 0.14f),
       0.040f, 0.032f, 1.0f, j::kLeftAnkle, -1},
      {P(j::kRightHip), P(j::kRightKnee), 0.088f, 0.058f, 1.0f, j::kRightHip, j::kRightKnee,
       j::kPelvis},
      {P(j::kRightKnee), P(j::kRightAnkle), 0.056f, 0.040f, 1.0f, j::kRightKnee, j::kRightAnkle,
       j::kRightHip},
      {P(j::kRightAnkle) + Vec3(0, -0.03f, -0.03f), P(j::kRightAnkle) + Vec3(0, -0.05f, 0.14f),
       0.040f, 0.032f, 1.0f, j::kRightAnkle, -1},
  };
  for (const Capsule& c : capsules) AddCapsule(c, segments, m.mesh);
  m.mesh.allow_16_bit_indices = true;
  return m;
}

void PoseMannequin(const animation::Skeleton& skeleton, float seconds,
                   std::vector<animation::JointPose>& out) {
  const auto rest = skeleton.Rest_poses();
  out.assign(rest.begin(), rest.end());
  const float wave = std::sin(seconds * 1.6f);                       // -1..1, arms up and down
  const float fold = 0.5f + 0.5f * std::sin(seconds * 1.6f + 1.2f);  // 0..1, elbows
  const float knee = 0.5f + 0.5f * std::sin(seconds * 3.2f);         // 0..1, knees
  const float breath = std::sin(seconds * 2.0f);

  // Arms lift sideways about the forward axis, mirrored; positive Z rotation turns +X towards +Y.
  const float lift = 35.0f + 30.0f * wave;
  out[j::kRightShoulder].rotation = AngleAxis(lift, axis::kForward);
  out[j::kLeftShoulder].rotation = AngleAxis(-lift, axis::kForward);
  out[j::kRightElbow].rotation = AngleAxis(-50.0f * fold, axis::kRight);
  out[j::kLeftElbow].rotation = AngleAxis(-50.0f * fold, axis::kRight);
  // Knees bend forwards (the shin swings back), hips flex to keep the feet under the body.
  out[j::kLeftHip].rotation = AngleAxis(-18.0f * knee, axis::kRight);
  out[j::kRightHip].rotation = AngleAxis(-18.0f * knee, axis::kRight);
  out[j::kLeftKnee].rotation = AngleAxis(34.0f * knee, axis::kRight);
  out[j::kRightKnee].rotation = AngleAxis(34.0f * knee, axis::kRight);
  out[j::kLeftAnkle].rotation = AngleAxis(-16.0f * knee, axis::kRight);
  out[j::kRightAnkle].rotation = AngleAxis(-16.0f * knee, axis::kRight);
  out[j::kPelvis].translation.y -= 0.05f * knee;
  out[j::kSpine].rotation = AngleAxis(4.0f * breath, axis::kRight);
  out[j::kHead].rotation = AngleAxis(8.0f * breath, axis::kUp);
}

}  // namespace velmora::engine::samples
