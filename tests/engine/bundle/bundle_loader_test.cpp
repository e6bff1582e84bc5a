/*
 * Builds small glTF binaries in memory, loads them and compares the resulting templates with the
 * source, then damages such files and expects an error text instead of a crash. Valid cases edit a
 * tinygltf model held by GlbBuilder and serialise it with Bytes(), so an edit has to come before
 * that call to reach the loader. Expected positions and directions have z negated, because the
 * loader turns glTF's +Z into the engine's -Z. The broken cases start mainly from a skinned strip
 * with an animation, changed either in the model before serialising or in the finished bytes.
 */
#include "engine/bundle/bundle_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "tests/engine/bundle/glb_builder.h"

namespace velmora::engine::bundle {
namespace {

using testing::AddBend;
using testing::GlbBuilder;
using testing::MakeSkinnedStrip;
using testing::PackGlb;

// Compares each component on its own, so a failure shows which axis is off; a sign error in z
// alone points at the space conversion.
void ExpectVec3Near(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Uses EXPECT because gtest's ASSERT macros return from the function without a value and so cannot
// be used in one that returns a pointer. A failed load therefore still reaches the caller, with
// the loader's error text already in the test output.
std::unique_ptr<BundleFile> Load(const std::vector<std::uint8_t>& bytes) {
  BundleLoadResult result = BundleLoader::LoadBytes(bytes);
  EXPECT_TRUE(result.Ok()) << result.error;
  return std::move(result.file);
}

TEST(BundleLoader, HierarchyNamesMeshSkinAndMaterial) {
  auto strip = MakeSkinnedStrip();
  auto file = Load(strip.glb.Bytes());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Template_names(), std::vector<std::string>{"Skater"});
  const Template* t = file->LoadTemplate("Skater");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(file->LoadTemplate("Nobody"), nullptr);
  EXPECT_EQ(file->Default_template(), t);

  ASSERT_EQ(t->nodes.size(), 5u);
  // Parents first, depth first in child order.
  const char* names[] = {"Skater", "Strip", "Hips", "Knee", "Foot"};
  // Each parent is an index into the same node list and is smaller than its child's own index, so
  // a single forward pass can compose transforms. Foot at 4 hangs from Knee at 3, which hangs from
  // Hips at 2; -1 marks the root.
  const int parents[] = {-1, 0, 0, 2, 3};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t->nodes[std::size_t(i)].name, names[i]);
    EXPECT_EQ(t->nodes[std::size_t(i)].parent, parents[i]);
  }
  EXPECT_EQ(t->nodes[0].children, (std::vector<int>{1, 2}));

  const TemplateNode& strip_node = t->nodes[1];
  // Mesh and skin are indices into the template's own meshes and skins lists, which is why the
  // checks below read element 0 of each.
  ASSERT_EQ(strip_node.mesh, 0);
  ASSERT_EQ(strip_node.skin, 0);
  const render::MeshData& mesh = t->meshes[0].data;
  EXPECT_EQ(mesh.Vertex_count(), 8u);
  // Eighteen indices make six triangles, which share the eight vertices.
  EXPECT_EQ(mesh.indices.size(), 18u);
  EXPECT_TRUE(mesh.Validate().empty());
  EXPECT_TRUE(mesh.Has_bones());
  // A bone index counts within the skin's joint list, not within the nodes: the last vertex holds
  // 2, and skin.joints[2] is node 4, the Foot.
  EXPECT_EQ(mesh.bone_indices[7], glm::u16vec4(2, 0, 0, 0));
  EXPECT_EQ(t->meshes[0].submesh_materials, std::vector<int>{0});
  // Normals point where glTF's +Z lands: our -Z.
  ExpectVec3Near(mesh.normals[0], Vec3(0, 0, -1));

  const TemplateSkin& skin = t->skins[0];
  // The skin lists its joints by template node index, here Hips, Knee and Foot.
  EXPECT_EQ(skin.joints, (std::vector<int>{2, 3, 4}));
  // Joint 2 sits at y = 2 in the bind pose: its inverse bind brings it to the origin.
  ExpectVec3Near(Vec3(skin.inverse_bind_matrices[2] * Vec4(0, 2, 0, 1)), Vec3(0.0f));

  ASSERT_EQ(t->materials.size(), 1u);
  EXPECT_EQ(t->materials[0].name, "Ice");
  EXPECT_EQ(t->materials[0].shader, "Unlit");
  EXPECT_EQ(t->materials[0].base_color, Vec4(1, 0, 0, 1));
}

// A skater configuration names materials by their index in the file, and a reference
// model's quality standards name materials no mesh draws with: the template keeps
// every material in the file's order.
TEST(BundleLoader, MaterialsNoMeshDrawsWithAreKeptInTheFilesOrder) {
  auto strip = MakeSkinnedStrip();
  tinygltf::Material high;
  high.name = "Skin High";
  // Inserting at the front moves "Ice" from index 0 to 1. The unused materials sit on both sides
  // of it, so dropping either or reordering them would show up in the checks.
  strip.glb.model.materials.insert(strip.glb.model.materials.begin(), high);
  tinygltf::Material low;
  low.name = "Skin Low";
  strip.glb.model.materials.push_back(low);
  // Primitives refer to materials by index, so each one moves up by one to keep drawing with "Ice"
  // after the insertion.
  for (tinygltf::Mesh& mesh : strip.glb.model.meshes) {
    for (tinygltf::Primitive& primitive : mesh.primitives) primitive.material += 1;
  }
  auto file = Load(strip.glb.Bytes());
  ASSERT_NE(file, nullptr);
  const Template* t = file->Default_template();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->materials.size(), 3u);
  EXPECT_EQ(t->materials[0].name, "Skin High");
  EXPECT_EQ(t->materials[1].name, "Ice");
  EXPECT_EQ(t->materials[2].name, "Skin Low");
  EXPECT_EQ(t->meshes[0].submesh_materials, std::vector<int>{1});
}

// Mirroring z turns the front of a flat triangle from +Z to -Z but leaves its x and y alone, so
// the cross product still points to +Z until two corners are swapped. For (0,0), (1,0), (0,1) it
// is +Z in that order and -Z once the last two change places. The test fails if the loader
// converts positions without also reversing the index order.
TEST(BundleLoader, WindingIsClockwiseFromTheFrontAfterConversion) {
  auto strip = MakeSkinnedStrip();
  auto file = Load(strip.glb.Bytes());
  const render::MeshData& mesh = file->Default_template()->meshes[0].data;
  // The renderer's convention: (b - a) x (c - a) points out of the front.
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    // Goes through the index buffer three at a time, since the order of the indices, not that of
    // the stored vertices, decides the winding.
    const Vec3 a = mesh.positions[mesh.indices[i]];
    const Vec3 n = glm::cross(mesh.positions[mesh.indices[i + 1]] - a,
                              mesh.positions[mesh.indices[i + 2]] - a);
    EXPECT_LT(n.z, 0.0f) << "triangle " << i / 3;
  }
}

// One triangle with short positions and normalised byte normals, as the studio's
// bundles store them; such accessors are valid only under KHR_mesh_quantization.
std::vector<std::uint8_t> QuantizedTriangle(bool declare_extension) {
  // The two variants differ only in the extension lists, so a different load result can come only
  // from the declaration.
  GlbBuilder b;
  const std::int16_t positions[] = {0, 0, 0, 1000, 0, 0, 0, 2000, 0};
  const int position = b.AddAccessor(positions, sizeof(positions), TINYGLTF_COMPONENT_TYPE_SHORT,
                                     TINYGLTF_TYPE_VEC3, 3);
  // glTF requires min and max on a POSITION accessor. They go on accessors.back(), so this has to
  // happen before the normals add another accessor. The bounds are in the stored integer units.
  b.model.accessors.back().minValues = {0, 0, 0};
  b.model.accessors.back().maxValues = {1000, 2000, 0};
  // As a normalised signed byte, 127 stands for 127 / 127 = 1.0, so each normal is exactly +Z in
  // glTF space.
  const std::int8_t normals[] = {0, 0, 127, 0, 0, 127, 0, 0, 127};
  const int normal = b.AddAccessor(normals, sizeof(normals), TINYGLTF_COMPONENT_TYPE_BYTE,
                                   TINYGLTF_TYPE_VEC3, 3, /*normalized=*/true);
  const int indices = b.Indices({0, 1, 2});
  tinygltf::Mesh mesh;
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = position;
  primitive.attributes["NORMAL"] = normal;
  primitive.indices = indices;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  mesh.primitives.push_back(primitive);
  b.model.meshes.push_back(mesh);
  const int node = b.AddNode("Tile");
  b.model.nodes[std::size_t(node)].mesh = 0;
  b.AddScene("Tile", {node});
  // glTF wants an extension that a file requires to be listed among those it uses as well, so both
  // lists are filled.
  if (declare_extension) {
    b.model.extensionsUsed = {"KHR_mesh_quantization"};
    b.model.extensionsRequired = {"KHR_mesh_quantization"};
  }
  return b.Bytes();
}

TEST(BundleLoader, QuantizedAttributesLoadOnlyUnderTheirExtension) {
  // Without the declaration the short positions are refused, not read as if they were floats.
  EXPECT_EQ(BundleLoader::LoadBytes(QuantizedTriangle(false)).error, "bad accessor");

  auto file = Load(QuantizedTriangle(true));
  ASSERT_NE(file, nullptr);
  // The vertex count is asserted before the positions are indexed, so a short mesh ends the test
  // instead of reading past the vector.
  const render::MeshData& mesh = file->Default_template()->meshes[0].data;
  ASSERT_EQ(mesh.Vertex_count(), 3u);
  // Integer positions come through as their values; the node or skin scales them.
  ExpectVec3Near(mesh.positions[1], Vec3(1000, 0, 0));
  ExpectVec3Near(mesh.positions[2], Vec3(0, 2000, 0));
  // 127/127 along glTF +Z is our -Z, unit length.
  ExpectVec3Near(mesh.normals[0], Vec3(0, 0, -1));
}

TEST(BundleLoader, NodeTransformsConvertIntoOurSpace) {
  GlbBuilder b;
  // The three children are added in order under one root, so they become template nodes 1, 2 and
  // 3, which the checks below index directly.
  const int root = b.AddNode("Root");
  const int ahead = b.AddNode("Ahead", root);
  const int turned = b.AddNode("Turned", root);
  const int matrix = b.AddNode("Matrix", root);
  b.model.nodes[std::size_t(ahead)].translation = {1, 2, 3};
  const Quat q = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));  // glTF +Z towards +X
  // glTF stores a quaternion as x, y, z, w, while glm's constructor takes w first; naming the
  // components avoids mixing up the two orders.
  b.model.nodes[std::size_t(turned)].rotation = {q.x, q.y, q.z, q.w};
  b.model.nodes[std::size_t(turned)].scale = {2, 3, 4};
  const Mat4 m =
      Trs(Vec3(0, 0, 5), glm::angleAxis(glm::radians(30.0f), Vec3(1, 0, 0)), Vec3(1, 2, 1));
  // Both glm and glTF keep matrices column by column, so the column loop is the outer one.
  // Swapping the loops would write the transpose and put the translation in the bottom row.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) b.model.nodes[std::size_t(matrix)].matrix.push_back(m[c][r]);
  b.AddScene("S", {root});
  auto file = Load(b.Bytes());
  const Template& t = *file->Default_template();

  // Mirroring negates only z, so (1, 2, 3) arrives as (1, 2, -3).
  ExpectVec3Near(t.nodes[1].position, Vec3(1, 2, -3));
  const TemplateNode& turned_node = t.nodes[2];
  // The same physical turn: glTF +Z (our -Z) goes to +X.
  ExpectVec3Near(turned_node.rotation * Vec3(0, 0, -1), Vec3(1, 0, 0));
  const Quat back = gltf::ToGltfRotation(turned_node.rotation);
  // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1;
  // the absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(back, q)), 1.0f, 1e-5f);
  // Scale factors are lengths along the axes and have no direction, so the mirror leaves them as
  // they were.
  ExpectVec3Near(turned_node.scale, Vec3(2, 3, 4));
  const TemplateNode& matrix_node = t.nodes[3];
  // A node given as a matrix is split into position, rotation and scale. Position and scale are
  // checked here, and recomposing the matrix below covers the rotation as well.
  ExpectVec3Near(matrix_node.position, Vec3(0, 0, -5));
  ExpectVec3Near(matrix_node.scale, Vec3(1, 2, 1), 1e-4f);
  // Composed matrix equals the converted glTF matrix.
  const Mat4 ours = Trs(matrix_node.position, matrix_node.rotation, matrix_node.scale);
  const Mat4 expected = gltf::FromGltfMatrix(m);
  // All sixteen elements are compared, so an error in any one part of the split shows. The looser
  // 1e-4 leaves room for rounding in splitting and multiplying again.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(ours[c][r], expected[c][r], 1e-4f);
}

TEST(BundleLoader, ExtrasCollidersAndMaterialPropertiesComeThroughAsValues) {
  auto strip = MakeSkinnedStrip();
  GlbBuilder& b = strip.glb;
  // Blade is a new child of the foot, so its extras cannot mix with any the strip's own nodes
  // carry.
  const int blade = b.AddNode("Blade", strip.foot);
  tinygltf::Value::Object collider;
  collider["type"] = tinygltf::Value(std::string("box"));
  // The collider's centre is a position and is mirrored, so z = 2 is expected as -2. Its size is
  // an extent and stays (1, 2, 3).
  collider["center"] = tinygltf::Value(
      tinygltf::Value::Array{tinygltf::Value(0.0), tinygltf::Value(0.5), tinygltf::Value(2.0)});
  collider["size"] = tinygltf::Value(
      tinygltf::Value::Array{tinygltf::Value(1.0), tinygltf::Value(2.0), tinygltf::Value(3.0)});
  collider["trigger"] = tinygltf::Value(true);
  tinygltf::Value::Object deep;
  deep["deep"] = tinygltf::Value(true);
  tinygltf::Value::Object trail;
  trail["kit"] = tinygltf::Value(std::string("left"));
  // The array mixes an integer, a fraction and an object to show that nested values keep their own
  // types; the integer and the fraction are both read back with AsNumber.
  trail["offsets"] = tinygltf::Value(
      tinygltf::Value::Array{tinygltf::Value(1), tinygltf::Value(2.5), tinygltf::Value(deep)});
  tinygltf::Value::Object node_extras;
  node_extras["collider"] = tinygltf::Value(collider);
  node_extras["trail"] = tinygltf::Value(trail);
  b.model.nodes[std::size_t(blade)].extras = tinygltf::Value(node_extras);

  tinygltf::Value::Object scene_extras;
  // Extras on the scene, not on a node, end up in the template's own extras.
  scene_extras["element"] = tinygltf::Value(std::string("Axel"));
  scene_extras["rotations"] = tinygltf::Value(1.5);
  b.model.scenes[0].extras = tinygltf::Value(scene_extras);

  tinygltf::Value::Object material_extras;
  // A number becomes an entry in the material's floats and a three-element array one in its
  // colors, with w filled in as 1. "studio" is a number too, yet it stays out of floats, which is
  // expected to hold one entry, and can be read only through the raw extras.
  material_extras["_Glossiness"] = tinygltf::Value(0.25);
  material_extras["_EmisColor"] = tinygltf::Value(
      tinygltf::Value::Array{tinygltf::Value(0.1), tinygltf::Value(0.2), tinygltf::Value(0.3)});
  material_extras["studio"] = tinygltf::Value(7);
  b.model.materials[0].extras = tinygltf::Value(material_extras);  // no shader: "Lit"
  b.model.materials[0].emissiveFactor = {0.5, 0.5, 0.5};  // overridden by extras._EmisColor
  tinygltf::Material glass;
  // The blend mode selects the transparent variant of the shader: with no shader named, "BLEND"
  // gives "Transparent/Lit" where the first material gives "Lit".
  glass.alphaMode = "BLEND";
  glass.emissiveFactor = {0.0, 0.75, 0.0};
  b.model.materials.push_back(glass);
  // The copy points at the same accessors, yet the loader gives each primitive its own vertices: 8
  // + 8 = 16. The second submesh starts at index 18, right after the first one's eighteen indices.
  b.model.meshes[0].primitives.push_back(b.model.meshes[0].primitives[0]);
  b.model.meshes[0].primitives.back().material = 1;

  auto file = Load(b.Bytes());
  const Template& t = *file->Default_template();
  const int index = t.FindNode("Blade");
  // The index is checked before it is used, so a name that was not found stops the test here.
  ASSERT_GE(index, 0);
  const TemplateNode& node = t.nodes[std::size_t(index)];
  ASSERT_TRUE(node.extras);
  EXPECT_EQ(node.extras->FindPath("trail/kit")->AsString(), "left");
  const ExtrasValue* offsets = node.extras->FindPath("trail/offsets");
  ASSERT_NE(offsets, nullptr);
  ASSERT_EQ(offsets->Size(), 3u);
  EXPECT_EQ(offsets->array[0].AsNumber(), 1.0);
  EXPECT_EQ(offsets->array[1].AsNumber(), 2.5);
  EXPECT_TRUE(offsets->array[2].Find("deep")->AsBool());
  EXPECT_FALSE(t.nodes[0].extras);  // a node without extras has none

  ASSERT_TRUE(node.collider);
  EXPECT_EQ(node.collider->shape, ColliderShape::Box);
  ExpectVec3Near(node.collider->center, Vec3(0, 0.5f, -2));
  ExpectVec3Near(node.collider->size, Vec3(1, 2, 3));
  EXPECT_TRUE(node.collider->trigger);

  ASSERT_TRUE(t.extras);
  EXPECT_EQ(t.extras->Find("element")->AsString(), "Axel");
  EXPECT_EQ(t.extras->Find("rotations")->AsNumber(), 1.5);

  const TemplateMaterial& m = t.materials[0];
  EXPECT_EQ(m.shader, "Lit");
  // Asserting the size first keeps the element reads below within bounds.
  ASSERT_EQ(m.floats.size(), 1u);
  EXPECT_EQ(m.floats[0].first, "_Glossiness");
  EXPECT_FLOAT_EQ(m.floats[0].second, 0.25f);
  ASSERT_EQ(m.colors.size(), 2u);
  EXPECT_EQ(m.colors[1].first, "_EmisColor");
  EXPECT_NEAR(m.colors[1].second.y, 0.2f, 1e-6f);
  EXPECT_EQ(m.colors[1].second.w, 1.0f);
  ASSERT_EQ(t.materials.size(), 2u);
  EXPECT_EQ(t.materials[1].shader, "Transparent/Lit");
  ASSERT_EQ(t.materials[1].colors.size(), 1u);
  // No extras override this material's emissive factor, so the factor itself becomes the colour,
  // with w set to 1.
  EXPECT_EQ(t.materials[1].colors[0].second, Vec4(0, 0.75f, 0, 1));
  // Two primitives: two submeshes with their own materials.
  EXPECT_EQ(t.meshes[0].submesh_materials, (std::vector<int>{0, 1}));
  EXPECT_EQ(t.meshes[0].data.submeshes.size(), 2u);
  EXPECT_EQ(t.meshes[0].data.submeshes[1].first_index, 18u);
  EXPECT_EQ(t.meshes[0].data.Vertex_count(), 16u);
  EXPECT_EQ(m.extras->Find("studio")->AsNumber(), 7.0);
}

TEST(BundleLoader, AnimationBecomesAClipOnTheAnimatedJoints) {
  auto strip = MakeSkinnedStrip();
  // The bend has to be added before Bytes() is called, because the loader sees only what was
  // serialised.
  AddBend(strip, "Bend");
  auto file = Load(strip.glb.Bytes());
  const Template& t = *file->Default_template();
  ASSERT_EQ(t.clips.size(), 1u);
  const animation::AnimationClip& clip = *t.clips[0];
  EXPECT_EQ(clip.name, "Bend");
  EXPECT_FLOAT_EQ(clip.duration, 1.0f);
  // Knee and foot are animated, their ancestor Hips comes along; the root does not.
  ASSERT_TRUE(t.skeleton);
  // The skeleton numbers its joints separately from the template's nodes: joint 0 is Hips, which
  // is node 2. joint_nodes holds the way back, and using one number where the other is meant would
  // pick the wrong node.
  ASSERT_EQ(t.skeleton->Joint_count(), 3);
  EXPECT_EQ(t.skeleton->Joint_name(0), "Hips");
  EXPECT_EQ(t.skeleton->Joint_name(1), "Knee");
  EXPECT_EQ(t.skeleton->Parent(1), 0);
  EXPECT_EQ(t.skeleton->Parent(0), animation::Skeleton::kNoParent);
  EXPECT_EQ(t.joint_nodes, (std::vector<int>{2, 3, 4}));

  // Rotation keys in our space: half way the knee has turned 45 degrees about
  // +X, which in our space carries +Y towards our +Z mirrored (glTF +Z is our -Z).
  const Quat half = animation::SampleKeys(clip.tracks[1].rotations, 0.5f);
  ExpectVec3Near(half * Vec3(0, 1, 0), Vec3(0, std::sqrt(0.5f), -std::sqrt(0.5f)));
  // STEP: the foot holds y = 1 until half way, then jumps to 2.
  const auto& steps = clip.tracks[2].translations;
  // The two samples lie 0.01 either side of the jump. Plain interpolation between the keys would
  // give values between 1 and 2 here and fail both checks.
  ExpectVec3Near(animation::SampleKeys(steps, 0.49f), Vec3(0, 1, 0));
  ExpectVec3Near(animation::SampleKeys(steps, 0.51f), Vec3(0, 2, 0));
}

TEST(BundleLoader, CubicSplinesAreResampledOntoTheCurve) {
  auto strip = MakeSkinnedStrip();
  GlbBuilder& b = strip.glb;
  tinygltf::Animation animation;
  animation.name = "Rise";
  tinygltf::Value::Object extras;
  extras["loop"] = tinygltf::Value(true);
  animation.extras = tinygltf::Value(extras);
  tinygltf::AnimationSampler sampler;
  // Two keys two seconds apart need six output vectors, since a cubic spline stores three for each
  // key. The interval is not 1, so normalised time and seconds cannot be confused in the checks.
  sampler.input = b.Scalars({0.0f, 2.0f});
  // In-tangent, value, out-tangent per key: flat ends from z = 0 to z = 1.
  sampler.output = b.Vec3s({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}});
  sampler.interpolation = "CUBICSPLINE";
  animation.samplers = {sampler};
  tinygltf::AnimationChannel channel;
  channel.sampler = 0;
  channel.target_node = strip.foot;
  channel.target_path = "translation";
  animation.channels = {channel};
  b.model.animations.push_back(animation);
  auto file = Load(b.Bytes());
  const Template& t = *file->Default_template();
  ASSERT_EQ(t.clips.size(), 1u);
  EXPECT_FLOAT_EQ(t.clips[0]->duration, 2.0f);
  // clip_extras runs parallel to clips, so entry 0 belongs to clip 0.
  ASSERT_TRUE(t.clip_extras[0]);
  EXPECT_TRUE(t.clip_extras[0]->Find("loop")->AsBool());
  // Only the foot is animated, and joints come parents first, so its track is the last one.
  const auto& keys = t.clips[0]->tracks.back().translations;
  // Smoothstep, not a straight line: a quarter of the way it has risen 0.15625; z mirrored.
  ExpectVec3Near(animation::SampleKeys(keys, 0.5f), Vec3(0, 0, -0.15625f));
  // At the half-way point a smoothstep and a straight line agree on 0.5, so only the sample at 0.5
  // s tells them apart: 3 * 0.25^2 - 2 * 0.25^3 = 0.15625 against 0.25 for the line.
  ExpectVec3Near(animation::SampleKeys(keys, 1.0f), Vec3(0, 0, -0.5f));
  ExpectVec3Near(animation::SampleKeys(keys, 2.0f), Vec3(0, 0, -1.0f));
}

TEST(BundleLoader, ScenesAreTemplatesByRootNameAndNamesAreMadeUnique) {
  GlbBuilder b;
  // Node indices follow the order of the AddNode calls: Toe 0, the two Arms 1 and 2, the unnamed
  // node 3, Flip 4 and Extra 5. The literal 5 in the second scene below is Extra.
  const int a = b.AddNode("Toe");
  b.AddNode("Arm", a);
  b.AddNode("Arm", a);
  const int unnamed = b.AddNode("", a);
  b.model.nodes[std::size_t(unnamed)].translation = {0, 1,
                                                     0};  // an empty node would be written as null
  const int c = b.AddNode("Flip");
  b.AddNode("Extra");
  b.AddScene("First", {a});
  b.AddScene("Pair", {c, 5});
  // Makes the second scene the default, so the check on Default_template would fail if the loader
  // simply took the first.
  b.model.defaultScene = 1;
  auto file = Load(b.Bytes());
  // A scene with one root takes that root's name, so "First" appears as "Toe". A scene with two
  // roots keeps its own name.
  EXPECT_EQ(file->Template_names(), (std::vector<std::string>{"Toe", "Pair"}));
  EXPECT_EQ(file->Default_template()->name, "Pair");
  const Template& toe = *file->LoadTemplate("Toe");
  EXPECT_EQ(toe.nodes[1].name, "Arm");
  // The first node keeps a repeated name and the second gets a number added, so a lookup by name
  // stays unambiguous.
  EXPECT_EQ(toe.nodes[2].name, "Arm.1");
  EXPECT_EQ(toe.nodes[3].name, "Node3");
  // Several roots: a root named after the scene holds them.
  const Template& pair = *file->LoadTemplate("Pair");
  ASSERT_EQ(pair.nodes.size(), 3u);
  EXPECT_EQ(pair.nodes[1].name, "Flip");
  // Extra hangs from the added root at index 0 and not from Flip, which comes just before it in
  // the list.
  EXPECT_EQ(pair.nodes[2].parent, 0);
  // After unloading, a name that resolved earlier gives null. The template references taken above
  // are not used past this point.
  file->Unload();
  EXPECT_FALSE(file->Is_loaded());
  EXPECT_EQ(file->LoadTemplate("Toe"), nullptr);
}

TEST(BundleLoader, FilesFromDisk) {
  auto strip = MakeSkinnedStrip();
  const std::string path = ::testing::TempDir() + "bundle_loader_test.glb";
  {
    const auto bytes = strip.glb.Bytes();
    // The stream lives in its own block so that its destructor flushes and closes the file before
    // LoadFile opens it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  BundleLoadResult loaded = BundleLoader::LoadFile(path);
  EXPECT_TRUE(loaded.Ok()) << loaded.error;
  // Removing the file cleans up and also sets up the next check, which loads the same path and
  // expects the read error.
  std::remove(path.c_str());
  EXPECT_EQ(BundleLoader::LoadFile(path).error, "cannot read file");
}

// --- hostile and broken content ----------------------------------------------------

std::vector<std::uint8_t> StripBytes(const std::function<void(testing::SkinnedStrip&)>& edit) {
  // The animation is added before the edit runs, so cases can rely on animations[0] being there.
  // The edit works on the model, and Bytes() then writes lengths that fit it, so the damage lies
  // in the content and not in the framing. An edit that does nothing yields a loadable file.
  auto strip = MakeSkinnedStrip();
  AddBend(strip, "Bend");
  edit(strip);
  return strip.glb.Bytes();
}

// Overwrites four bytes in place, so at + 4 must not exceed the size. memcpy allows any alignment
// and writes in the host's byte order, which equals GLB's little-endian order only on a
// little-endian machine.
std::uint32_t Patch(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
  return value;
}

// One row of the table. bytes is a function, so a file is built only when its row runs, and error
// must match the loader's text exactly.
struct BrokenCase {
  const char* what;
  std::function<std::vector<std::uint8_t>()> bytes;
  const char* error;
};

TEST(BundleLoader, BrokenContentGivesFixedErrors) {
  const std::vector<BrokenCase> cases = {
      {"empty", [] { return std::vector<std::uint8_t>{}; }, "not a glTF binary file"},
      {"text file",
       [] {
         std::string s = "{\"asset\":{}}";
         return std::vector<std::uint8_t>(s.begin(), s.end());
       },
       "not a glTF binary file"},
      {"wrong magic",
       [] {
         auto b = StripBytes([](auto&) {});
         // Only the first byte changes, so everything after the magic is still well formed and the
         // magic check alone can reject it.
         b[0] = 'X';
         return b;
       },
       "not a glTF binary file"},
      {"version 1",
       [] {
         auto b = StripBytes([](auto&) {});
         // Bytes 4 to 7 of the GLB header hold the container version. It is separate from the
         // version string in the JSON asset, which the next case covers.
         Patch(b, 4, 1);
         return b;
       },
       "unsupported glTF version"},
      {"asset version 3", [] { return PackGlb(R"({"asset":{"version":"3.0"}})"); },
       "unsupported glTF version"},
      {"truncated header",
       [] {
         auto b = StripBytes([](auto&) {});
         // Ten bytes keep the magic and the version, which take eight, but cut into the total
         // length. The failure is therefore reported as truncation and not as a wrong file type.
         b.resize(10);
         return b;
       },
       "truncated file"},
      {"truncated body",
       [] {
         auto b = StripBytes([](auto&) {});
         // The header still states the old total length, which no longer matches the bytes
         // present.
         b.resize(b.size() / 2);
         return b;
       },
       "truncated file"},
      {"chunk longer than file",
       [] {
         auto b = StripBytes([](auto&) {});
         // Offset 12 is the length of the first chunk. The value is the largest a signed 32-bit
         // integer can hold, so adding the twenty bytes before the chunk's data would overflow
         // one.
         Patch(b, 12, 0x7fffffff);
         return b;
       },
       "truncated file"},
      {"bad json", [] { return PackGlb("{\"asset\":"); }, "malformed glTF"},
      {"deep json", [] { return PackGlb(std::string(1000, '[') + std::string(1000, ']')); },
       "malformed glTF"},
      {"external buffer",
       [] {
         return PackGlb(
             R"({"asset":{"version":"2.0"},"buffers":[{"uri":"/etc/passwd","byteLength":4}]})");
       },
       "external URI not allowed"},
      {"external image",
       [] { return PackGlb(R"({"asset":{"version":"2.0"},"images":[{"uri":"../skin.png"}]})"); },
       "external URI not allowed"},
      {"accessor past its view",
       [] { return StripBytes([](auto& s) { s.glb.model.accessors[0].count = 1000; }); },
       "accessor out of range"},
      {"view past the buffer",
       [] { return StripBytes([](auto& s) { s.glb.model.bufferViews[0].byteOffset = 1u << 30; }); },
       "accessor out of range"},
      {"missing accessor",
       [] {
         return StripBytes(
             [](auto& s) { s.glb.model.meshes[0].primitives[0].attributes["NORMAL"] = 99; });
       },
       "accessor out of range"},
      {"index beyond the vertices",
       [] {
         return StripBytes([](auto& s) {
           auto& b = s.glb;
           const auto& a = b.model.accessors[std::size_t(b.model.meshes[0].primitives[0].indices)];
           const auto& v = b.model.bufferViews[std::size_t(a.bufferView)];
           // The strip has eight vertices, so valid indices run from 0 to 7 and 8 is the first one
           // past them.
           Patch(b.model.buffers[0].data, v.byteOffset + 4, 8);
         });
       },
       "index out of range"},
      {"joint beyond the skin",
       [] {
         return StripBytes([](auto& s) {
           auto& b = s.glb;
           const auto& a =
               b.model
                   .accessors[std::size_t(b.model.meshes[0].primitives[0].attributes["JOINTS_0"])];
           const auto& v = b.model.bufferViews[std::size_t(a.bufferView)];
           // The skin has three joints, numbered 0 to 2, so 3 is the first invalid one. It is
           // written over the first byte of the joint data.
           b.model.buffers[0].data[v.byteOffset] = 3;
         });
       },
       "joint index out of range"},
      {"skin joint outside the scene",
       [] { return StripBytes([](auto& s) { s.glb.model.skins[0].joints[1] = 40; }); }, "bad skin"},
      {"too few inverse binds",
       [] { return StripBytes([](auto& s) { s.glb.model.skins[0].inverseBindMatrices = 0; }); },
       "bad accessor"},
      {"node with two parents",
       [] {
         return StripBytes(
             [](auto& s) { s.glb.model.nodes[std::size_t(s.foot)].children.push_back(s.hips); });
       },
       "bad node hierarchy"},
      {"child out of range",
       [] { return StripBytes([](auto& s) { s.glb.model.nodes[0].children.push_back(77); }); },
       "bad node hierarchy"},
      {"unknown interpolation",
       [] {
         return StripBytes(
             [](auto& s) { s.glb.model.animations[0].samplers[0].interpolation = "SMOOTH"; });
       },
       "unsupported interpolation"},
      {"cubic spline without tangents",
       [] {
         return StripBytes(
             [](auto& s) { s.glb.model.animations[0].samplers[0].interpolation = "CUBICSPLINE"; });
       },
       "bad animation"},
      {"keys out of order",
       [] {
         return StripBytes([](auto& s) {
           auto& b = s.glb;
           const auto& a = b.model.accessors[std::size_t(b.model.animations[0].samplers[0].input)];
           // The bend lasts one second, so a first key at 5.0 comes after the keys that follow it
           // and breaks their rising order.
           const float late = 5.0f;
           std::memcpy(b.model.buffers[0].data.data() +
                           b.model.bufferViews[std::size_t(a.bufferView)].byteOffset,
                       &late, 4);
         });
       },
       "bad animation"},
      {"lines",
       [] {
         return StripBytes(
             [](auto& s) { s.glb.model.meshes[0].primitives[0].mode = TINYGLTF_MODE_LINE; });
       },
       "unsupported primitive mode"},
      {"collider of unknown shape",
       [] {
         return StripBytes([](auto& s) {
           tinygltf::Value::Object c;
           // The collider object is well formed apart from its shape name, and it sits on a node
           // the scene uses.
           c["type"] = tinygltf::Value(std::string("cone"));
           tinygltf::Value::Object e;
           e["collider"] = tinygltf::Value(c);
           s.glb.model.nodes[0].extras = tinygltf::Value(e);
         });
       },
       "bad collider"},
  };
  for (const BrokenCase& c : cases) {
    // Every row runs even if an earlier one fails, and the row's label is printed with a failure
    // to tell which it was.
    const BundleLoadResult result = BundleLoader::LoadBytes(c.bytes());
    EXPECT_FALSE(result.Ok()) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
  }
}

TEST(BundleLoader, EveryTruncationOfAValidFileFailsCleanly) {
  const auto bytes = StripBytes([](auto&) {});
  // A step of 7 saves time and, being odd, still makes the cuts fall on every alignment to four
  // bytes: 0, 7, 14, 21 leave remainders 0, 3, 2, 1. The full size is never reached, because that
  // file is valid.
  for (std::size_t size = 0; size < bytes.size(); size += 7) {
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
    EXPECT_FALSE(BundleLoader::LoadBytes(cut).Ok()) << size;
  }
  // A truncated file with a patched-down length: the framing agrees, the data is short.
  auto cut = bytes;
  const std::uint32_t json_length = [&] {
    std::uint32_t v;
    // Offset 12 holds the length of the JSON chunk, which is needed to find where the binary chunk
    // begins.
    std::memcpy(&v, cut.data() + 12, 4);
    return v;
  }();
  // Adds up the parts that remain: 20 bytes for the file header and the JSON chunk header, the
  // JSON itself, 8 for the binary chunk header and 16 bytes of its data.
  cut.resize(20 + json_length + 8 + 16);
  // The total length at offset 8 and the binary chunk's length are both rewritten to match the
  // cut, so length checks on the framing pass and the loader has to notice that the JSON describes
  // more data than the 16 bytes left.
  Patch(cut, 8, std::uint32_t(cut.size()));
  Patch(cut, 20 + json_length, 16);
  const BundleLoadResult result = BundleLoader::LoadBytes(cut);
  EXPECT_FALSE(result.Ok());
  EXPECT_FALSE(result.error.empty());
}

TEST(BundleLoader, DamagedBytesGiveOneOfTheDocumentedErrors) {
  // The full set of texts accepted below. A new error text in the loader has to be added here as
  // well, or a round that triggers it will fail.
  const std::set<std::string> documented = {"not a glTF binary file",
                                            "unsupported glTF version",
                                            "truncated file",
                                            "malformed glTF",
                                            "external URI not allowed",
                                            "missing buffer data",
                                            "accessor out of range",
                                            "bad accessor",
                                            "unsupported sparse accessor",
                                            "bad primitive",
                                            "unsupported primitive mode",
                                            "index out of range",
                                            "bad node hierarchy",
                                            "bad transform",
                                            "bad skin",
                                            "joint index out of range",
                                            "bad animation",
                                            "unsupported interpolation",
                                            "bad collider"};
  const auto valid = StripBytes([](auto&) {});
  // The seed is fixed and the standard defines this generator's output exactly, so a failing round
  // repeats on every run.
  std::mt19937 random(5);
  int failures = 0;
  for (int round = 0; round < 400; ++round) {
    auto bytes = valid;
    const int flips = 1 + int(random() % 4);
    // Half the rounds damage the framing and the JSON, where most of the checks are.
    std::uint32_t json_end;
    // Despite its name this is the length of the JSON chunk; it becomes an end offset only when 20
    // is added on the next line.
    std::memcpy(&json_end, valid.data() + 12, 4);
    const std::size_t span = round % 2 == 0 ? std::size_t(json_end) + 20 : bytes.size();
    // The new values run from 32 to 127, so damaged JSON still looks like text and gets further
    // than it would with control bytes. A position can be hit twice, and a byte can receive the
    // value it already had.
    for (int f = 0; f < flips; ++f) bytes[random() % span] = std::uint8_t(32 + random() % 96);
    const BundleLoadResult result = BundleLoader::LoadBytes(bytes);
    // A change may land where it does not matter, such as in a vertex coordinate, so loading is
    // allowed to succeed. The file must then still have a default template.
    if (result.Ok()) {
      EXPECT_NE(result.file->Default_template(), nullptr);
    } else {
      ++failures;
      EXPECT_TRUE(documented.count(result.error)) << "undocumented error: " << result.error;
    }
  }
  // Without this, a loader that accepted everything would pass, because the set of texts would
  // never be consulted.
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace velmora::engine::bundle
