// Frames per second of the renderer alone on the headless context at 1280x720:
// ice plane, one skinned figure of about 10k triangles, a spot light with
// shadows and a ribbon.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/primitive_meshes.h"

namespace velmora::engine::render {
namespace {

// Builds one fixed scene, then moves and draws it once per benchmark iteration. The meshes,
// materials, view and draw list are set up before timing starts; inside the loop only the bone
// palette and the ribbon's points are recomputed and copied into the list. The bone count ties the
// two functions together: vertices carry bone indices below it, and the palette has one matrix for
// each.
constexpr int kBones = 20;

// A column of spheres skinned to a chain of bones, ~10k triangles.
MeshData Figure() {
  MeshData figure;
  for (int bone = 0; bone < kBones; ++bone) {
    MeshData part = MakeSphere(0.12f, 24, 12);
    // Taken before this sphere's vertices are appended, so its indices, which start at zero, can
    // be shifted to its own place in the merged mesh.
    const uint32_t base = figure.Vertex_count();
    for (size_t i = 0; i < part.positions.size(); ++i) {
      figure.positions.push_back(part.positions[i] + Vec3(0, 0.09f * bone, 0));
      figure.normals.push_back(part.normals[i]);
      figure.uvs.push_back(part.uvs[i]);
      // Full weight on one bone: each sphere turns rigidly, with no blending between neighbours.
      figure.bone_indices.push_back({static_cast<uint16_t>(bone), 0, 0, 0});
      figure.bone_weights.push_back({1, 0, 0, 0});
    }
    for (uint32_t index : part.indices) figure.indices.push_back(base + index);
  }
  return figure;
}

void BM_RenderSceneHeadless720p(benchmark::State& state) {
  std::string error;
  // Declared before the renderer, so it is destroyed after it.
  auto context = CreateHeadlessGlContext(&error);
  if (!context) {
    state.SkipWithError(("no headless GL: " + error).c_str());
    return;
  }
  auto renderer = GlesRenderer::Create({.offscreen_window = true}, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  const MeshData figure_data = Figure();
  const MeshId ground = renderer->CreateMesh(MakePlane(30.0f));
  const MeshId figure = renderer->CreateMesh(figure_data);
  auto ice = Material::Create("Lit").material;
  auto skin = Material::Create("Lit").material;
  skin->SetColor("_Color", Vec4(0.8f, 0.5f, 0.4f, 1));
  auto trail = Material::Create("Transparent").material;

  ViewDesc view;
  view.view = ViewMatrix(Vec3(0, 1.5f, -4), LookRotation(Vec3(0, -0.3f, 1)));
  view.projection = PerspectiveProjection(50.0f, 1280.0f / 720.0f, 0.1f, 100.0f);
  view.clear_mode = ClearMode::Sky;
  LightDesc spot;
  spot.position = Vec3(1, 6, -1);
  // Points from the light's position to the origin, about 6.2 units away and within the range of
  // 15.
  spot.direction = Vec3(-1, -6, 1);
  spot.spot_angle = 50.0f;
  spot.range = 15.0f;
  spot.shadows = true;
  view.lights.push_back(spot);
  view.shadows.map_size = 1024;

  std::vector<Mat4> palette(kBones, Mat4(1.0f));
  std::vector<Vec3> path(120);
  DrawList list;
  DrawItem item;
  item.mesh = ground;
  // The list takes raw pointers, so the materials' owners must outlive the loop.
  item.material = ice.get();
  list.meshes.push_back(item);
  item.mesh = figure;
  item.material = skin.get();
  list.meshes.push_back(item);
  LineItem ribbon;
  ribbon.material = trail.get();
  ribbon.start_width = 0.05f;
  ribbon.end_width = 0.01f;
  ribbon.start_color = Vec4(1, 0.2f, 0.2f, 1);
  ribbon.end_color = Vec4(1, 0.2f, 0.2f, 0);
  list.lines.push_back(ribbon);

  int frame = 0;
  for (auto _ : state) {
    // Time advances by a fixed step per frame, so the motion does not depend on drawing speed.
    const float t = frame++ * 0.016f;
    for (int b = 0; b < kBones; ++b) {
      palette[b] = glm::rotate(Mat4(1.0f), 0.3f * std::sin(t + b * 0.3f), axis::kUp);
    }
    for (size_t i = 0; i < path.size(); ++i) {
      // 120 points 0.05 radians apart span 5.95 radians, just short of a full circle.
      const float a = t + i * 0.05f;
      path[i] = Vec3(std::cos(a), 1.0f + 0.2f * std::sin(3 * a), std::sin(a));
    }
    // Index 1 is the figure because the ground was pushed first.
    list.meshes[1].bones = palette;
    list.lines[0].points = path;
    renderer->BeginFrame({1280, 720});
    renderer->RenderView(view, list);
    renderer->EndFrame();
    // Waits inside the timed loop, so each iteration includes the drawing itself.
    renderer->Finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = renderer->Last_frame_stats().triangles;
}
// Wall time also becomes the divisor of the fps rate.
BENCHMARK(BM_RenderSceneHeadless720p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora::engine::render

BENCHMARK_MAIN();
