#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace velmora::engine {
namespace {
TEST(World, Builds) {
  World world;
  SceneObject* a = world.CreateObject("a");
  EXPECT_EQ(world.FindObject("a"), a);
}
}  // namespace
}  // namespace velmora::engine
