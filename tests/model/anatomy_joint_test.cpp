#include "model/anatomy_joint.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"

namespace orvant::velmora {
namespace {

namespace render = ::velmora::engine::render;

// The spheres made in code share one mesh of their world's renderer, made with
// the first and given back with the last; another renderer has its own.
TEST(AnatomyJointSphere, SpheresOfOneRendererShareOneMeshGivenBackWithTheLast) {
  render::NullRenderer first_renderer;
  render::NullRenderer second_renderer;
  engine::World first;
  engine::World second;
  first.CreateObject("Render System")->AddComponent<render::RenderSystem>(first_renderer);
  second.CreateObject("Render System")->AddComponent<render::RenderSystem>(second_renderer);

  std::set<render::MeshId> meshes;
  std::vector<engine::SceneObject*> bones;
  for (int i = 0; i < 25; ++i) {
    engine::World::Scope scope(first);
    engine::SceneObject* bone = first.CreateObject("Bone");
    AnatomyJoint* joint = bone->AddComponent<AnatomyJoint>();
    ASSERT_NE(joint->Joint_sphere(), nullptr);
    meshes.insert(joint->Joint_sphere()->Mesh_renderer()->Mesh());
    bones.push_back(bone);
  }
  {
    engine::World::Scope scope(second);
    second.CreateObject("Bone")->AddComponent<AnatomyJoint>();
  }
  EXPECT_EQ(meshes.size(), 1u);
  EXPECT_EQ(first_renderer.Live_meshes(), 1u);
  EXPECT_EQ(second_renderer.Live_meshes(), 1u);

  for (std::size_t i = 0; i + 1 < bones.size(); ++i) first.Destroy(bones[i]);
  first.Frame(1.0f / 60.0f);
  EXPECT_EQ(first_renderer.Live_meshes(), 1u);  // one sphere still draws it
  first.Destroy(bones.back());
  first.Frame(1.0f / 60.0f);
  EXPECT_EQ(first_renderer.Live_meshes(), 0u);
}

}  // namespace
}  // namespace orvant::velmora
