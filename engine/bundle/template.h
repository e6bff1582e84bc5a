#pragma once

// Template: one element of a bundle as plain data, ready to be instantiated any
// number of times. Everything is already in the scene's space (left-handed,
// Y-up, triangles clockwise from the front): the glTF import converts positions,
// rotations, normals, inverse bind matrices and animation keys once, at load.
//
// Nodes are stored parents first (depth first, in child order); node 0 is the
// root. Node names are unique within a template (an empty name becomes
// "Node<index>", a repeated one gets ".<n>" appended), because the Animator binds
// its bones by name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/skeleton.h"
#include "engine/bundle/extras_value.h"
#include "engine/core/math.h"
#include "engine/render/mesh_data.h"

namespace velmora::engine::bundle {

enum class ColliderShape { Box, Sphere };

// From a node's `extras.collider`:
//   {"type": "box"|"sphere", "center": [x,y,z], "size": [x,y,z], "radius": r, "trigger": bool}
// `center` is in glTF node space in the file and converted here.
struct TemplateCollider {
  ColliderShape shape = ColliderShape::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};      // boxes: edge lengths
  float radius = 0.5f;  // spheres
  bool trigger = false;
};

struct TemplateNode {
  std::string name;
  int parent = -1;  // index of an earlier node; -1 for the root
  std::vector<int> children;
  Vec3 position{0.0f};
  Quat rotation = IdentityQuat();
  Vec3 scale{1.0f};
  int mesh = -1;  // into Template::meshes
  int skin = -1;  // into Template::skins; only with a mesh
  std::optional<TemplateCollider> collider;
  // The node's glTF extras; null when it had none.
  std::shared_ptr<const ExtrasValue> extras;
};

struct TemplateMesh {
  std::string name;
  // Uvs as glTF stores them: v runs down from the top of the picture, as the
  // renderer's textures do (row 0 at the top).
  // One submesh a glTF primitive, in primitive order; vertex colours straight
  // alpha, up to four joints a vertex with weights summing to 1.
  render::MeshData data;
  // Material of each submesh, into Template::materials; -1 for the default
  // material (white "Lit").
  std::vector<int> submesh_materials;
};

struct TemplateSkin {
  std::string name;
  std::vector<int> joints;                  // node indices; vertex joint index i names joints[i]
  std::vector<Mat4> inverse_bind_matrices;  // one a joint: mesh space -> joint space
};

struct TemplateMaterial {
  std::string name;
  // From `extras.shader`, else "Transparent/Lit" for alphaMode BLEND, else
  // "Lit". Looked up when instantiated: an unknown name draws with the
  // renderer's error material and logs an error.
  std::string shader = "Lit";
  Vec4 base_color{1.0f};  // pbrMetallicRoughness.baseColorFactor
  // A non-zero emissiveFactor as "_EmisColor", then the members of `extras`
  // whose name starts with '_': a number sets a float property, an array of 3
  // or 4 numbers a colour (alpha 1 when absent). Later entries win.
  std::vector<std::pair<std::string, Vec4>> colors;
  std::vector<std::pair<std::string, float>> floats;
  bool double_sided = false;
  std::shared_ptr<const ExtrasValue> extras;  // null when none
};

// A picture the file carries (glTF `images` in buffer views), kept as the
// file's encoded bytes: nothing decodes it at load, so a hostile picture reaches
// a decoder only when the application asks for that picture.
struct TemplateImage {
  std::string name;
  std::string mime_type;  // "image/png", "image/jpeg"; as the file says
  std::vector<std::uint8_t> bytes;
};

// GPU resources made from a template for one renderer (bundle_file.cpp).
struct TemplateGpuCache;

struct Template {
  // The root node's name.
  std::string name;
  std::vector<TemplateNode> nodes;
  std::vector<TemplateMesh> meshes;
  std::vector<TemplateSkin> skins;
  std::vector<TemplateMaterial> materials;
  // The nodes the clips animate (and their ancestors up to the root), joint
  // names = node names; null when there are no clips.
  std::shared_ptr<const animation::Skeleton> skeleton;
  std::vector<int> joint_nodes;  // node index of each skeleton joint
  // One clip a glTF animation that moves nodes of this template, named like it.
  // LINEAR and STEP keys are taken as they are; CUBICSPLINE curves are
  // resampled into linear keys, 8 a key interval.
  std::vector<std::shared_ptr<const animation::AnimationClip>> clips;
  // The extras of each clip's glTF animation (null when none), parallel to clips.
  std::vector<std::shared_ptr<const ExtrasValue>> clip_extras;
  // The glTF scene's extras; null when none.
  std::shared_ptr<const ExtrasValue> extras;
  // Every picture of the file, in the file's order (shared by the file's
  // templates); null when the file has none.
  std::shared_ptr<const std::vector<TemplateImage>> images;
  // Meshes uploaded on first instantiation and shared by every instance;
  // released with the template (instances keep theirs alive).
  mutable std::shared_ptr<TemplateGpuCache> gpu;

  // Index of the node called `name`, or -1.
  int FindNode(std::string_view node_name) const;
};

}  // namespace velmora::engine::bundle
