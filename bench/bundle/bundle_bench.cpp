// Loading a skater-sized bundle and instantiating its template: about 20k
// triangles skinned to a chain of 20 joints, with a 5 s clip sampled 60 times a
// second on every joint. Target: load plus instantiation under 50 ms.

#include <benchmark/benchmark.h>

#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/world.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/null_renderer.h"
#include "tests/engine/bundle/glb_builder.h"

namespace velmora::engine::bundle {
namespace {

// Builds a skinned, animated glTF bundle in memory once, then times four paths over those same
// bytes: load plus instantiation with a null renderer, the same with a GLES renderer, loading
// alone, and instantiating a template that is already loaded. The first two share one routine,
// which also reports what the loader really produced. These constants fix the size of the model
// and the clip, so changing one makes earlier timings incomparable.
constexpr int kJoints = 20;
constexpr int kGrid = 101;  // vertices a side: 2 * 100 * 100 = 20000 triangles
constexpr float kSeconds = 5.0f;
constexpr int kSamplesPerSecond = 60;

std::vector<std::uint8_t> MakeBundle() {
  testing::GlbBuilder b;
  const int root = b.AddNode("Skater");
  const int body = b.AddNode("Body", root);
  std::vector<int> joints;
  // The chain starts under the root, beside the body. Joint 0 sits at the origin and each later
  // joint is 2.0 / 20 = 0.1 above its parent, so the chain spans heights 0 to 1.9 of the
  // 2-unit-tall mesh.
  int parent = root;
  for (int j = 0; j < kJoints; ++j) {
    parent = b.AddNode("Joint" + std::to_string(j), parent);
    if (j > 0) b.model.nodes[std::size_t(parent)].translation = {0, 2.0 / kJoints, 0};
    joints.push_back(parent);
  }
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::vector<glm::u16vec4> bone;
  std::vector<Vec4> weights;
  std::vector<std::uint32_t> indices;
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const float fy = 2.0f * float(y) / float(kGrid - 1);
      positions.push_back({float(x) / float(kGrid - 1) - 0.5f, fy, 0.0f});
      normals.push_back({0, 0, 1});
      uvs.push_back({float(x) / float(kGrid - 1), float(y) / float(kGrid - 1)});
      // Picks the joint at or below the vertex: row 37 has fy = 0.74, and 0.74 * 20 / 2 = 7.4
      // gives joint 7, blended with joint 8. The top row would give 20, past the last joint, hence
      // the clamp. There both slots name joint 19 and the weights still add up to 1.
      const int j = std::min(kJoints - 1, int(fy * kJoints / 2.0f));
      const int k = std::min(kJoints - 1, j + 1);
      bone.push_back({std::uint16_t(j), std::uint16_t(k), 0, 0});
      weights.push_back({0.7f, 0.3f, 0.0f, 0.0f});
      // The first row and column only supply vertices; each later vertex closes the cell behind
      // it. For x = 1, y = 1, a is 0 and c is 101, giving triangles 0, 1, 102 and 0, 102, 101,
      // counterclockwise seen from +Z to agree with the normals.
      if (x > 0 && y > 0) {
        const std::uint32_t a = std::uint32_t((y - 1) * kGrid + x - 1);
        const std::uint32_t c = a + std::uint32_t(kGrid);
        indices.insert(indices.end(), {a, a + 1, c + 1, a, c + 1, c});
      }
    }
  }
  tinygltf::Primitive p;
  p.attributes["POSITION"] = b.Vec3s(positions);
  p.attributes["NORMAL"] = b.Vec3s(normals);
  p.attributes["TEXCOORD_0"] = b.Vec2s(uvs);
  p.attributes["JOINTS_0"] = b.Joints(bone);
  p.attributes["WEIGHTS_0"] = b.Vec4s(weights);
  p.indices = b.Indices(indices);
  p.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(p);
  b.model.meshes.push_back(mesh);
  b.model.nodes[std::size_t(body)].mesh = 0;

  tinygltf::Skin skin;
  skin.joints = joints;
  // Each matrix undoes its joint's rest height, the sum of the 0.1 steps up the chain: joint 19
  // gets -1.9. They must follow the order of skin.joints and change together with the node
  // translations, or the rest pose is distorted.
  std::vector<Mat4> inverse_binds;
  for (int j = 0; j < kJoints; ++j)
    inverse_binds.push_back(glm::translate(Mat4(1.0f), Vec3(0, -2.0f * float(j) / kJoints, 0)));
  skin.inverseBindMatrices = b.Mat4s(inverse_binds);
  b.model.skins.push_back(skin);
  b.model.nodes[std::size_t(body)].skin = 0;

  // The extra key puts one on both ends of the clip: 301 keys make 300 intervals of 1/60 s, and
  // the last falls exactly at 5 s.
  const int keys = int(kSeconds * kSamplesPerSecond) + 1;
  std::vector<float> times;
  for (int k = 0; k < keys; ++k) times.push_back(kSeconds * float(k) / float(keys - 1));
  tinygltf::Animation animation;
  animation.name = "Jump";
  // One time accessor serves the samplers of every joint, so the key times are stored once.
  const int input = b.Scalars(times);
  for (int j = 0; j < kJoints; ++j) {
    std::vector<Vec4> rotations;
    std::vector<Vec3> translations;
    for (int k = 0; k < keys; ++k) {
      // Each joint swings up to 0.3 radians either way about a fixed tilted axis, one radian of
      // phase apart from its neighbour. Components are written out as x, y, z, w because glTF
      // stores quaternions in that order.
      const Quat q = glm::angleAxis(0.3f * std::sin(times[std::size_t(k)] * 3.0f + float(j)),
                                    glm::normalize(Vec3(1, 0.3f, 0.1f)));
      rotations.push_back({q.x, q.y, q.z, q.w});
      // An animated translation replaces the node's own, so joints above the first repeat their
      // 0.1 offset in every key to keep the chain's length. Only joint 0 moves, up and down.
      translations.push_back(
          {0.0f, j == 0 ? 0.5f * std::sin(times[std::size_t(k)]) : 2.0f / kJoints, 0.0f});
    }
    tinygltf::AnimationSampler rs;
    rs.input = input;
    rs.output = b.Vec4s(rotations);
    rs.interpolation = "LINEAR";
    tinygltf::AnimationSampler ts;
    ts.input = input;
    ts.output = b.Vec3s(translations);
    ts.interpolation = "LINEAR";
    // The push order has to match the channel indices below: rotation at 2 * j, translation at 2 *
    // j + 1, so joint 3 uses samplers 6 and 7.
    animation.samplers.push_back(rs);
    animation.samplers.push_back(ts);
    tinygltf::AnimationChannel rc;
    rc.sampler = 2 * j;
    rc.target_node = joints[std::size_t(j)];
    rc.target_path = "rotation";
    tinygltf::AnimationChannel tc;
    tc.sampler = 2 * j + 1;
    tc.target_node = joints[std::size_t(j)];
    tc.target_path = "translation";
    animation.channels.push_back(rc);
    animation.channels.push_back(tc);
  }
  b.model.animations.push_back(animation);
  b.AddScene("Element", {root});
  return b.Bytes();
}

// Built on the first call and shared by all the benchmarks. Callers fetch it before their timed
// loop, so generating the model is not counted.
const std::vector<std::uint8_t>& Bundle() {
  static const std::vector<std::uint8_t> bytes = MakeBundle();
  return bytes;
}

void LoadAndInstantiate(benchmark::State& state, render::Renderer& renderer) {
  const auto& bytes = Bundle();
  {
    // What is measured: the triangles and animation keys really loaded.
    BundleLoadResult loaded = BundleLoader::LoadBytes(bytes);
    if (!loaded.Ok()) {
      state.SkipWithError(loaded.error.c_str());
      return;
    }
    const Template& t = *loaded.file->Default_template();
    std::size_t keys = 0;
    // The bundle holds 20 * (301 + 301) = 12040 keys, so a smaller counter means the loader kept
    // fewer than it was given.
    for (const auto& track : t.clips.at(0)->tracks)
      keys += track.rotations.size() + track.translations.size();
    state.counters["triangles"] = double(t.meshes.at(0).data.indices.size() / 3);
    state.counters["clip_keys"] = double(keys);
    state.counters["clip_seconds"] = double(t.clips.at(0)->duration);
  }
  for (auto _ : state) {
    World world;
    BundleLoadResult loaded = BundleLoader::LoadBytes(bytes);
    if (!loaded.Ok()) {
      // SkipWithError does not leave the function by itself, so the return is needed to keep the
      // failed result from being used.
      state.SkipWithError(loaded.error.c_str());
      return;
    }
    SceneObject* root = Instantiate(*loaded.file->Default_template(), world, nullptr, renderer);
    // Unloading is timed too, and it comes before root is last used, so the instance has to
    // outlive the file it came from.
    loaded.file->Unload();
    benchmark::DoNotOptimize(root);
    state.PauseTiming();  // tearing the world down is not part of loading
    world.Destroy(root);
    world.Frame(0.0f);
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(bytes.size());
}
void BM_LoadAndInstantiate(benchmark::State& state) {
  render::NullRenderer renderer;
  LoadAndInstantiate(state, renderer);
}
BENCHMARK(BM_LoadAndInstantiate)->Unit(benchmark::kMillisecond);

// The same with the mesh uploaded to a headless GLES 3 context.
void BM_LoadAndInstantiateGles(benchmark::State& state) {
  std::string error;
  // Declared before the renderer so that it is destroyed after it. The renderer is tried only with
  // a context, so one null check covers both failures, with the message in error.
  std::unique_ptr<render::GlContext> context = render::CreateHeadlessGlContext(&error);
  std::unique_ptr<render::GlesRenderer> renderer;
  if (context) renderer = render::GlesRenderer::Create({.offscreen_window = true}, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  LoadAndInstantiate(state, *renderer);
  // Runs once after the loop, so this wait is not in the reported times.
  renderer->Finish();
}
BENCHMARK(BM_LoadAndInstantiateGles)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const auto& bytes = Bundle();
  for (auto _ : state) {
    // The result dies at the end of each pass, so releasing it is timed along with the load.
    BundleLoadResult loaded = BundleLoader::LoadBytes(bytes);
    benchmark::DoNotOptimize(loaded.file);
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_InstantiateAgain(benchmark::State& state) {
  render::NullRenderer renderer;
  // Loaded once and kept alive through the loop, since every pass instantiates from the template
  // it owns.
  BundleLoadResult loaded = BundleLoader::LoadBytes(Bundle());
  if (!loaded.Ok()) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  World world;
  for (auto _ : state) {
    SceneObject* root = Instantiate(*loaded.file->Default_template(), world, nullptr, renderer);
    // All passes share one world, so each instance is removed before the next is made, with the
    // clock stopped.
    state.PauseTiming();
    world.Destroy(root);
    world.Frame(0.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateAgain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::engine::bundle

BENCHMARK_MAIN();
