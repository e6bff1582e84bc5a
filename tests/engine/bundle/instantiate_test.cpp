/*
 * Checks what Instantiate builds from a loaded bundle, first as objects and components on a null
 * renderer, then as pixels drawn through GL. Both fixtures start from LoadStrip, which writes the
 * skinned strip to GLB bytes and loads it back, so the loader is exercised too. The engine's Z
 * axis points opposite to glTF's, which is why the tests expect bends and front faces towards -Z.
 * Meshes belong to the renderer, so in both fixtures the world and the bundle have to go before
 * it.
 */
#include "engine/bundle/instantiate.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/bundle/bundle_instance.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/bundle_mesh.h"
#include "engine/bundle/bundle_node_extras.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/light.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/engine/bundle/glb_builder.h"
#include "tests/support/headless_gl_test.h"

namespace velmora::engine::bundle {
namespace {

using testing::AddBend;
using testing::MakeSkinnedStrip;

// Compares each component on its own with an absolute tolerance, and lets the test go on after a
// mismatch.
void ExpectVec3Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The strip with its bend clip, a trigger box on the foot and extras on the foot
// and the scene.
std::unique_ptr<BundleFile> LoadStrip(const char* shader = "Unlit") {
  auto strip = MakeSkinnedStrip();
  tinygltf::Value::Object material;
  material["shader"] = tinygltf::Value(std::string(shader));
  // Replaces the builder's extras as a whole, so the shader name is the only entry left.
  strip.glb.model.materials[0].extras = tinygltf::Value(material);
  AddBend(strip, "Bend");
  // The foot is the only node given extras. The collider entry is expected to become a real
  // SphereCollider, while `emitter` stands for data the engine just passes on to the game.
  tinygltf::Value::Object collider;
  collider["type"] = tinygltf::Value(std::string("sphere"));
  collider["radius"] = tinygltf::Value(0.25);
  collider["trigger"] = tinygltf::Value(true);
  tinygltf::Value::Object extras;
  extras["collider"] = tinygltf::Value(collider);
  extras["emitter"] = tinygltf::Value(std::string("left blade"));
  strip.glb.model.nodes[std::size_t(strip.foot)].extras = tinygltf::Value(extras);
  tinygltf::Value::Object scene;
  scene["element"] = tinygltf::Value(std::string("Axel"));
  strip.glb.model.scenes[0].extras = tinygltf::Value(scene);
  // The model is serialized here, so every change to it has to come earlier. The check below is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
  // callers test the pointer for null instead.
  BundleLoadResult result = BundleLoader::LoadBytes(strip.glb.Bytes());
  EXPECT_TRUE(result.Ok()) << result.error;
  return std::move(result.file);
}

// gtest creates a fresh fixture for each test, so a test may unload the bundle or destroy objects
// without affecting the next. Members are destroyed in reverse order, which makes the order of
// declaration below matter.
class InstantiateTest : public ::testing::Test {
 protected:
  render::NullRenderer renderer_;  // outlives the world and the bundle
  World world_;
  std::unique_ptr<BundleFile> file_ = LoadStrip();
};

TEST_F(InstantiateTest, BuildsTheHierarchyWithItsComponents) {
  ASSERT_NE(file_, nullptr);
  SceneObject* parent = world_.CreateObject("Stage");
  SceneObject* root = Instantiate(*file_->Default_template(), world_, parent, renderer_);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "Skater");
  EXPECT_EQ(root->Transform().Parent(), &parent->Transform());
  // Paths start below the root, so "Skater" itself is not part of them.
  Transform* knee = root->Transform().Find("Hips/Knee");
  ASSERT_NE(knee, nullptr);
  // The move along Y is the same in both coordinate systems; only Z changes sign.
  ExpectVec3Near(knee->Local_position(), Vec3(0, 1, 0));
  Transform* foot = root->Transform().Find("Hips/Knee/Foot");
  ASSERT_NE(foot, nullptr);

  auto* skinned =
      root->Transform().Find("Strip")->Object().GetComponent<render::SkinnedMeshRenderer>();
  ASSERT_NE(skinned, nullptr);
  ASSERT_EQ(skinned->Bones().size(), 3u);
  // Bones keep the order of the skin's joint list, hips, knee, foot, so entry 1 is the knee.
  // Vertices refer to joints by these positions.
  EXPECT_EQ(skinned->Bones()[1].Get(), &knee->Object());
  EXPECT_EQ(skinned->Inverse_bind_matrices().size(), 3u);
  ASSERT_NE(skinned->Material(), nullptr);
  EXPECT_EQ(skinned->Material()->Shader_name(), "Unlit");
  // Red comes from the base colour factor in the builder, which LoadStrip leaves as it is.
  EXPECT_EQ(skinned->Material()->Color(), Vec4(1, 0, 0, 1));
  EXPECT_NE(skinned->Mesh(), render::MeshId::Null);

  auto* sphere = foot->Object().GetComponent<physics::SphereCollider>();
  ASSERT_NE(sphere, nullptr);
  EXPECT_FLOAT_EQ(sphere->Radius(), 0.25f);
  EXPECT_TRUE(sphere->Is_trigger());
  auto* extras = foot->Object().GetComponent<BundleNodeExtras>();
  ASSERT_NE(extras, nullptr);
  EXPECT_EQ(extras->Extras().Find("emitter")->AsString(), "left blade");
  // The knee has no extras in the file and must not get an empty component.
  EXPECT_EQ(knee->Object().GetComponent<BundleNodeExtras>(), nullptr);

  auto* instance = root->GetComponent<BundleInstance>();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->Template_name(), "Skater");
  EXPECT_EQ(instance->Scene_extras().Find("element")->AsString(), "Axel");

  auto* animator = root->GetComponent<animation::Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->State_count(), 1);
  EXPECT_EQ(animator->FindState("Bend"), 0);
}

TEST_F(InstantiateTest, ExtrasHandlerSeesEachConfiguredNodeOnceTheInstanceIsWhole) {
  std::vector<std::string> seen;
  SceneObject* root =
      Instantiate(*file_->Default_template(), world_, nullptr, renderer_,
                  [&](SceneObject& object, const ExtrasValue& extras) {
                    seen.push_back(object.Name() + ":" + extras.Find("emitter")->AsString());
                    // The whole hierarchy is there: the foot can reach the root's Animator.
                    EXPECT_NE(object.GetComponentInParent<animation::Animator>(), nullptr);
                  });
  // Comparing the whole list also catches a second call for the foot or a call for a node without
  // extras.
  EXPECT_EQ(seen, std::vector<std::string>{"Foot:left blade"});
  EXPECT_NE(root, nullptr);
}

TEST_F(InstantiateTest, TheClipPlaysOnTheAnimatorAndMovesTheBones) {
  SceneObject* root = Instantiate(*file_->Default_template(), world_, nullptr, renderer_);
  auto* animator = root->GetComponent<animation::Animator>();
  Transform* knee = root->Transform().Find("Hips/Knee");
  Transform* foot = root->Transform().Find("Hips/Knee/Foot");
  // At rest the offsets of knee and foot add up, 1 + 1 = 2.
  ExpectVec3Near(foot->Position(), Vec3(0, 2, 0));
  ASSERT_TRUE(animator->Play("Bend"));
  world_.Frame(0.25f);
  world_.Frame(0.25f);
  // Two frames of 0.25 s bring the one-second clip to its middle, where the knee has a key at 45
  // degrees and the foot steps.
  ASSERT_NEAR(animator->Clip_time(), 0.5f, 1e-4f);
  // 45 degrees about +X in glTF is the mirrored turn here: +Y leans towards our -Z.
  ExpectVec3Near(knee->Local_rotation() * Vec3(0, 1, 0),
                 Vec3(0, std::sqrt(0.5f), -std::sqrt(0.5f)));
  // STEP: at half time the foot has just stepped to y = 2 in the knee's space.
  ExpectVec3Near(foot->Local_position(), Vec3(0, 2, 0));
  // The foot hangs on the turned knee: its offset of 2 is rotated and added to the knee's place at
  // y = 1, which gives about (0, 2.41, -1.41).
  ExpectVec3Near(foot->Position(), Vec3(0, 1, 0) + knee->Local_rotation() * Vec3(0, 2, 0));
  // The skin follows: the foot's palette entry moves bind-pose y = 2 to the foot.
  auto* skinned =
      root->Transform().Find("Strip")->Object().GetComponent<render::SkinnedMeshRenderer>();
  // No render system runs in this test, so the palette is brought up to date by hand.
  skinned->UpdatePalette();
  ASSERT_EQ(skinned->Palette().size(), 3u);
  // The foot's inverse bind matrix takes y = 2 to the joint's origin, and the joint's current pose
  // carries it from there to where the foot is now.
  ExpectVec3Near(Vec3(skinned->Palette()[2] * Vec4(0, 2, 0, 1)), foot->Position());
}

TEST_F(InstantiateTest, InstancesAreIndependentAndShareMeshesThatOutliveTheBundle) {
  const Template& t = *file_->Default_template();
  SceneObject* a = Instantiate(t, world_, nullptr, renderer_);
  SceneObject* b = Instantiate(t, world_, nullptr, renderer_);
  EXPECT_NE(a, b);
  EXPECT_EQ(renderer_.Live_meshes(), 1u);  // uploaded once
  auto renderer_of = [](SceneObject* root) {
    return root->Transform().Find("Strip")->Object().GetComponent<render::SkinnedMeshRenderer>();
  };
  EXPECT_EQ(renderer_of(a)->Mesh(), renderer_of(b)->Mesh());
  // Materials are copied per instance, unlike the mesh, so recolouring one below must leave the
  // other red.
  EXPECT_NE(renderer_of(a)->Material(), renderer_of(b)->Material());
  EXPECT_EQ(renderer_of(b)->Bones()[0].Get(), &b->Transform().Find("Hips")->Object());
  renderer_of(a)->Material()->Color(Vec4(0, 1, 0, 1));
  EXPECT_EQ(renderer_of(b)->Material()->Color(), Vec4(1, 0, 0, 1));
  a->Transform().Find("Hips/Knee")->Local_position(Vec3(5.0f));
  ExpectVec3Near(b->Transform().Find("Hips/Knee")->Local_position(), Vec3(0, 1, 0));

  // The product unloads a bundle right after instantiating: instances keep drawing.
  file_->Unload();
  // The instances now keep the mesh alive by themselves. The count stays at 1 while either of them
  // exists and falls to 0 only once b is gone too.
  EXPECT_EQ(renderer_.Live_meshes(), 1u);
  world_.Destroy(a);
  world_.Frame(0.016f);
  EXPECT_EQ(renderer_.Live_meshes(), 1u);
  world_.Destroy(b);
  world_.Frame(0.016f);
  EXPECT_EQ(renderer_.Live_meshes(), 0u);
}

TEST_F(InstantiateTest, UnknownShaderDrawsWithTheErrorMaterial) {
  auto strip = MakeSkinnedStrip();
  tinygltf::Value::Object extras;
  extras["shader"] = tinygltf::Value(std::string("Toon/Outline"));
  strip.glb.model.materials[0].extras = tinygltf::Value(extras);
  BundleLoadResult loaded = BundleLoader::LoadBytes(strip.glb.Bytes());
  // A shader name nobody knows does not fail the load; it shows up when the template is
  // instantiated.
  ASSERT_TRUE(loaded.Ok()) << loaded.error;
  // Created just before Instantiate so that it is in place when the error is reported.
  CaptureSink log;
  SceneObject* root = Instantiate(*loaded.file->Default_template(), world_, nullptr, renderer_);
  auto* r = root->Transform().Find("Strip")->Object().GetComponent<render::MeshRenderer>();
  ASSERT_NE(r->Material(), nullptr);
  EXPECT_TRUE(r->Material()->Shader().is_error);
  EXPECT_TRUE(log.Contains(Severity::Error, "unknown shader"));
}

// --- pictures ------------------------------------------------------------------------

constexpr int kWidth = 160;
// The pixel counts the tests expect, such as 300 or 200 red ones, depend on this picture size and
// on the camera distance.
constexpr int kHeight = 120;

// Sets up a world with a render system and one camera on the renderer that the base class
// provides. Tests add instances and take pictures with Shoot.
class BundlePixelTest : public test::HeadlessGlTest {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    // A skip or fatal failure in the base only returns from the base's SetUp, so without this line
    // the code below would go on to use a renderer that may not exist.
    if (IsSkipped() || HasFatalFailure()) return;
    world_ = std::make_unique<World>();
    SceneObject* system = world_->CreateObject("Render System");
    system_ = system->AddComponent<render::RenderSystem>(*renderer_);
    system_->Framebuffer_size({kWidth, kHeight});
    camera_ = world_->CreateObject("Camera")->AddComponent<render::Camera>();
    // A black background can never count as red, so the red pixels are those of the strip.
    camera_->Clear_mode(render::ClearMode::Solid_color);
    camera_->Background_color(Vec4(0, 0, 0, 1));
    file_ = LoadStrip();
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override {
    // Instances and the bundle hand their meshes back before the renderer goes.
    file_.reset();
    world_.reset();
    renderer_.reset();
  }

  // Draws without running World::Frame, so clips do not advance and a pose set by hand is the one
  // in the picture.
  render::Image Shoot(Vec3 position, Vec3 target) {
    camera_->Transform().Position(position);
    camera_->Transform().LookAt(target);
    system_->RenderFrame();
    return renderer_->ReadPixels();
  }
  // Clearly red only: the limits leave out black, grey and white as well as dark red.
  static bool Red(render::Rgba8 p) { return p.r > 128 && p.g < 64 && p.b < 64; }
  static int CountRed(const render::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) n += Red(image.Pixel(x, y)) ? 1 : 0;
    return n;
  }
  // Mean x of the red pixels.
  static float RedCentreX(const render::Image& image) {
    float sum = 0.0f;
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (Red(image.Pixel(x, y))) {
          sum += float(x);
          ++n;
        }
    // With no red at all the result is -1, which would pass for left of centre; the mirror test
    // therefore compares the red counts too.
    return n > 0 ? sum / float(n) : -1.0f;
  }

  // Looks at the middle of the 3-unit strip from the front, with x = 0 in the centre of the
  // picture. Mirroring about x = 0 then swaps the left and right halves of the image.
  static constexpr Vec3 kEye{0.0f, 1.5f, -6.0f};
  static constexpr Vec3 kTarget{0.0f, 1.5f, 0.0f};

  // A plain and a mirrored (x scale -1 on the root) instance bent alike, each
  // shot alone from the front.
  std::pair<render::Image, render::Image> PlainAndMirrored(const Template& t) {
    SceneObject* plain = Instantiate(t, *world_, nullptr, *renderer_);
    SceneObject* mirrored = Instantiate(t, *world_, nullptr, *renderer_);
    // A bent pose, so the picture has no symmetry of its own.
    for (SceneObject* root : {plain, mirrored}) {
      auto* animator = root->GetComponent<animation::Animator>();
      // Time 0.4 lies before the foot's step at 0.5, so the foot is still at y = 1 while the knee
      // has turned 36 degrees. Evaluate applies this pose without a world frame.
      animator->Play("Bend", 0.4f);
      animator->Evaluate();
    }
    // A negative scale on one axis reverses the winding of the triangles, which is what the
    // culling and lighting tests are about.
    mirrored->Transform().Local_scale(Vec3(-1, 1, 1));
    // Only one instance is active per shot, as the two would otherwise share the picture.
    mirrored->SetActive(false);
    render::Image a = Shoot(kEye, kTarget);
    mirrored->SetActive(true);
    plain->SetActive(false);
    render::Image b = Shoot(kEye, kTarget);
    return {std::move(a), std::move(b)};
  }

  std::unique_ptr<World> world_;
  render::RenderSystem* system_ = nullptr;
  render::Camera* camera_ = nullptr;
  std::unique_ptr<BundleFile> file_;
};

TEST_F(BundlePixelTest, FrontFacesFaceWhereGltfFrontsFaced) {
  // Both shots use x = 0.5, the middle of the strip, and face it squarely, so the two views differ
  // only in the side they look at.
  Instantiate(*file_->Default_template(), *world_, nullptr, *renderer_);
  // glTF +Z is our -Z: the front is seen from -Z, and from +Z the strip is culled.
  const render::Image front = Shoot(Vec3(0.5f, 1.5f, -6.0f), Vec3(0.5f, 1.5f, 0.0f));
  const render::Image back = Shoot(Vec3(0.5f, 1.5f, 6.0f), Vec3(0.5f, 1.5f, 0.0f));
  EXPECT_GT(CountRed(front), 300);
  EXPECT_EQ(CountRed(back), 0);
}

TEST_F(BundlePixelTest, MirroredInstanceIsTheMirrorImage) {
  const auto [a, b] = PlainAndMirrored(*file_->Default_template());
  const int red = CountRed(a);
  ASSERT_GT(red, 200);
  // The allowance is a twentieth of the red pixels, for example 10 of 200, which covers rounding
  // along the edges.
  EXPECT_NEAR(CountRed(b), red, red / 20) << "the mirrored strip lost faces to culling";
  EXPECT_GT(RedCentreX(a), kWidth / 2.0f);  // the strip runs from x = 0 to x = 1: right of centre
  EXPECT_LT(RedCentreX(b), kWidth / 2.0f);
  // Counts pixels that are red in one picture but not at the mirrored place in the other; column 0
  // is compared with column 159. This catches a wrong shape that happens to have the right size.
  int mismatched = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      mismatched += Red(a.Pixel(x, y)) != Red(b.Pixel(kWidth - 1 - x, y)) ? 1 : 0;
  EXPECT_LT(mismatched, red / 20) << "b is not the mirror image of a";
}

TEST_F(BundlePixelTest, MirroredInstanceIsLitLikeThePlainOne) {
  // A light shining from the camera: faces whose normals survived the mirror
  // light up as much as the plain ones; flipped normals would leave only ambient.
  file_ = LoadStrip("Lit");
  ASSERT_NE(file_, nullptr);
  auto* light = world_->CreateObject("Light")->AddComponent<render::Light>();
  light->Type(render::LightType::Directional);
  light->Intensity(0.5f);  // keeps the lit strip below white, so differences show
  // A directional light has no use for a position as such, but LookAt derives the direction from
  // it, so it has to be set first.
  light->Transform().Position(kEye);
  light->Transform().LookAt(kTarget);
  const auto [a, b] = PlainAndMirrored(*file_->Default_template());
  // The limit of 20 drops the black background but keeps faces lit by ambient light alone, at
  // about 64. Wrongly lit faces thus pull the mean down instead of being left out of it.
  auto mean_red = [](const render::Image& image) {
    float sum = 0.0f;
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.Pixel(x, y).r > 20) {
          sum += image.Pixel(x, y).r;
          ++n;
        }
    return n > 0 ? sum / float(n) : 0.0f;
  };
  EXPECT_GT(mean_red(a), 110.0f);  // well above the ambient 0.25 x 255
  EXPECT_NEAR(mean_red(b), mean_red(a), 12.0f);
}

}  // namespace
}  // namespace velmora::engine::bundle
