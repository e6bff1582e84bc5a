// One engine frame without rendering: 500 objects, each with a component that
// moves its transform a little every frame, so every world matrix is recomputed.
// Target: under 0.25 ms per frame.

#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace velmora::engine {
namespace {

class Drifter : public Component {
 public:
  explicit Drifter(float phase) : phase_(phase) {}
  void OnUpdate() override {
    phase_ += World().Time().Delta_time();
    engine::Transform& t = Transform();
    t.Translate(Vec3(0.001f, 0.0f, 0.0f), Space::Self);
    t.Rotate(Vec3(0.0f, 0.5f, 0.0f), Space::Self);
    sink_ += t.Local_to_world()[3].x;  // reads the recomputed world matrix
  }
  float sink_ = 0.0f;

 private:
  float phase_;
};

void BM_FrameWithMovingObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world;
  SceneObject* root = world.CreateObject("root");
  SceneObject* parent = root;
  for (int i = 0; i < count; ++i) {
    // Groups of ten under a shared parent: hierarchy as in a real scene.
    SceneObject* o = world.CreateObject("object", i % 10 == 0 ? root : parent);
    if (i % 10 == 0) parent = o;
    o->AddComponent<Drifter>(static_cast<float>(i));
  }
  world.Frame(1.0f / 60.0f);  // starts everything
  for (auto _ : state) {
    world.Frame(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithMovingObjects)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora::engine
