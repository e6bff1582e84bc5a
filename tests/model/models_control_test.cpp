/*
 * Drives ModelsControl inside a small world and checks both the choices it stores and the model it
 * holds as current. The stored-choice tests build a LevelRun over a settings file, change choices,
 * save them through SettingsControl and build another run to see what comes back. The model tests
 * copy a template, let the extras handler add the model component, and follow the current model,
 * its two areas and its callbacks. Fakes of the link interfaces answer or record what the control
 * asks of colours, sliders, content and environment. Objects given to World::Destroy are gone
 * after a frame, so tests hold weak references and step the world before checking them.
 */
#include "model/models_control.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/settings_changes.h"
#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/bundle/extras_value.h"
#include "engine/bundle/template.h"
#include "engine/core/world.h"
#include "engine/platform/key_value_store.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "model/marked_area.h"
#include "model/model.h"
#include "model/model_adaptive.h"
#include "model/model_altitude_control.h"
#include "model/models_control_links.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
namespace bundle = ::velmora::engine::bundle;

// A fixed step of about 0.0167 s handed to World::Frame, so tests advance by counted frames and
// not by elapsed time.
constexpr float kFrame = 1.0f / 60.0f;

// Takes one flag, not a combination: each caller here wants the single store key that belongs to
// one kind of change.
std::string_view Key(SettingsChanges change) { return SettingsKeyName(change); }

// --- stored choices ---

class FakeAvatarColors : public engine::Component, public ModelsAvatarColorsLink {
 public:
  // Hands out a copy, so a changed index has to come in through the setter below or be written to
  // the public vector.
  std::vector<StoredColorChoice> Avatar_color_choices() const override { return groups; }
  // at() throws for a group past the end, so a control that walks too far stops the test instead
  // of writing outside the vector.
  void Avatar_color_index(std::size_t group, int32_t index) override {
    groups.at(group).color_index = index;
  }
  // The text is the key the colour is stored under and the number is the colour in use. Order
  // matters to the tests: groups[2] is the woman's colour.
  std::vector<StoredColorChoice> groups{{"Dummy Color", 0}, {"Man Color", 0}, {"Woman Color", 0}};
};

// Trails and anatomy are separate lists with their own numbering, so kit 1 means a different entry
// in each of them.
class FakeColorKits : public engine::Component, public ModelsColorKitsLink {
 public:
  std::vector<StoredColorChoice> Trail_color_choices() const override { return trails; }
  void Trail_color_index(std::size_t kit, int32_t index) override {
    trails.at(kit).color_index = index;
  }
  std::vector<StoredColorChoice> Anatomy_color_choices() const override { return anatomy; }
  void Anatomy_color_index(std::size_t kit, int32_t index) override {
    anatomy.at(kit).color_index = index;
  }
  // The right wrist's kit has no key: its colour is never stored.
  std::vector<StoredColorChoice> trails{
      {"Trail LWrist", 0}, {"", 0}, {"Trail LAnkle", 0}, {"Trail RAnkle", 0}};
  // The starting indexes differ on purpose of the checks: a load that reset missing keys to one
  // common value, or mixed up the kits, would no longer leave 0, 1, 2.
  std::vector<StoredColorChoice> anatomy{
      {"Anatomy Central", 0}, {"Anatomy Left", 1}, {"Anatomy Right", 2}};
};

// One run of the main level over a settings file: the store, the settings and
// models control with the colour owners, loaded as the level does at creation.
struct LevelRun {
  // The scope is opened on the world before the body creates anything in it.
  explicit LevelRun(const std::filesystem::path& file) : scope(world) {
    store = SettingsStore::Create(world, file);
    settings = world.CreateObject("Settings")->AddComponent<SettingsControl>();
    control = world.CreateObject("Models Control")->AddComponent<ModelsControl>();
    avatars = world.CreateObject("Assets")->AddComponent<FakeAvatarColors>();
    kits = world.CreateObject("Properties")->AddComponent<FakeColorKits>();
    // Loading comes last because the stored indexes are written into the colour owners, which
    // therefore have to be in the world already.
    settings->LoadAllSettings();
  }
  // Dereferences without a check, so it relies on the control having its details from the moment
  // it is added.
  ModelFigureSkaterDetails& Details() const { return *control->Current_model_details(); }

  // Declared before the scope, since members are destroyed in reverse order: the scope refers to
  // the world and has to end first.
  engine::World world;
  engine::World::Scope scope;
  // These pointers are borrowed from the world's objects and must not be used after the run has
  // ended.
  SettingsStore* store = nullptr;
  SettingsControl* settings = nullptr;
  ModelsControl* control = nullptr;
  FakeAvatarColors* avatars = nullptr;
  FakeColorKits* kits = nullptr;
};

// Gives each test a folder of its own, so several runs can open the same file one after another
// without seeing another test's values.
class ModelsControlStoredChoices : public ::testing::Test {
 protected:
  // The process id and the test name keep test processes running side by side apart. Process ids
  // come round again, so a folder left by an interrupted run is removed before the new one is
  // made.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("velmora_models_control_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Gives the path and creates nothing, so the first run of a test starts without a settings file
  // unless the test has written one.
  std::filesystem::path File() const { return folder_ / "settings.kv"; }

  std::filesystem::path folder_;
};

// Loading from a missing file must leave the owners' own starting values in place, and loading
// alone must not write keys. Otherwise a default would look like a choice of the user in later
// runs.
TEST_F(ModelsControlStoredChoices, FirstStartKeepsTheDefaultsAndStoresNothing) {
  LevelRun run(File());
  EXPECT_EQ(run.Details().Spin(), FigureSkatingSpin::Counterclockwise);
  EXPECT_EQ(run.Details().Avatar(), AvatarType::Dummy);
  for (const StoredColorChoice& group : run.avatars->groups) EXPECT_EQ(group.color_index, 0);
  for (const StoredColorChoice& kit : run.kits->trails) EXPECT_EQ(kit.color_index, 0);
  EXPECT_EQ(run.kits->anatomy[0].color_index, 0);
  EXPECT_EQ(run.kits->anatomy[1].color_index, 1);
  EXPECT_EQ(run.kits->anatomy[2].color_index, 2);
  EXPECT_FALSE(run.store->Has_key(Key(SettingsChanges::VELMORA_Jumps_prefered_spin)));
  EXPECT_FALSE(run.store->Has_key(Key(SettingsChanges::VELMORA_Avatar)));
  EXPECT_FALSE(run.store->Has_key("Trail LWrist"));
}

TEST_F(ModelsControlStoredChoices, SavedChoicesComeBackInTheNextRun) {
  {
    // The block ends this run, with its world and store, before the second one opens the same
    // file. What the second run knows can then have come through the file alone.
    LevelRun first(File());
    first.Details().Spin(FigureSkatingSpin::Clockwise);
    first.Details().Avatar(AvatarType::Woman);
    // Written straight into the fake, past the setter, so saving has to ask the owner for its
    // current choices.
    first.avatars->groups[2].color_index = 4;
    first.kits->trails[0].color_index = 3;
    first.kits->trails[1].color_index = 5;  // no key: lost with the run
    first.kits->trails[3].color_index = 6;
    first.kits->anatomy[1].color_index = 2;
    // The colours were changed without telling the settings, so the test raises the change flags
    // itself before it saves.
    first.settings->AddChange(SettingsChanges::VELMORA_Jumps_prefered_spin |
                              SettingsChanges::VELMORA_Avatar | SettingsChanges::VELMORA_Trails |
                              SettingsChanges::VELMORA_Anatomy);
    first.settings->SaveAllSettings();
    EXPECT_FALSE(first.settings->Have_changes());
    // Asserted, because without a written file the comparisons of the second run would say nothing
    // about loading.
    ASSERT_TRUE(first.store->Flush());
  }
  LevelRun second(File());
  EXPECT_EQ(second.Details().Spin(), FigureSkatingSpin::Clockwise);
  EXPECT_EQ(second.Details().Avatar(), AvatarType::Woman);
  // An untouched group stays at 0 while groups[2] comes back as 4, which shows that each group is
  // read under its own key.
  EXPECT_EQ(second.avatars->groups[0].color_index, 0);
  EXPECT_EQ(second.avatars->groups[2].color_index, 4);
  EXPECT_EQ(second.kits->trails[0].color_index, 3);
  EXPECT_EQ(second.kits->trails[1].color_index, 0);
  EXPECT_EQ(second.kits->trails[2].color_index, 0);
  EXPECT_EQ(second.kits->trails[3].color_index, 6);
  EXPECT_EQ(second.kits->anatomy[1].color_index, 2);
}

// A save that cleared a neighbour's flag would make that other change look stored while it is not.
TEST_F(ModelsControlStoredChoices, EachSaveClearsOnlyItsOwnChangeFlag) {
  LevelRun run(File());
  const SettingsChanges all = SettingsChanges::VELMORA_Jumps_prefered_spin |
                              SettingsChanges::VELMORA_Avatar | SettingsChanges::VELMORA_Trails |
                              SettingsChanges::VELMORA_Anatomy;
  // Pairs a save method with the one flag it may clear. The member pointer lets a single loop body
  // run all four.
  struct Case {
    void (ModelsControl::*save)();
    SettingsChanges change;
  };
  for (const Case& c :
       {Case{&ModelsControl::SaveJumpsSettings, SettingsChanges::VELMORA_Jumps_prefered_spin},
        Case{&ModelsControl::SaveAvatarSettings, SettingsChanges::VELMORA_Avatar},
        Case{&ModelsControl::SaveTrailSettings, SettingsChanges::VELMORA_Trails},
        Case{&ModelsControl::SaveAnatomySettings, SettingsChanges::VELMORA_Anatomy}}) {
    // Puts back the same four flags for each case, so a flag cleared by an earlier save cannot
    // hide a wrong result in a later one.
    run.settings->RemoveAllChanges();
    run.settings->AddChange(all);
    (run.control->*c.save)();
    // After SaveAvatarSettings, for example, the spin, trails and anatomy flags must still be set.
    EXPECT_EQ(run.settings->Settings_changes(), all & ~c.change) << SettingsKeyName(c.change);
  }
}

TEST_F(ModelsControlStoredChoices, AutoAvatarIsStoredAsDummy) {
  LevelRun run(File());
  run.Details().Avatar(AvatarType::Auto);
  run.control->SaveAvatarSettings();
  ASSERT_TRUE(run.store->Has_key(Key(SettingsChanges::VELMORA_Avatar)));
  // The fallback -7 differs from the expected 0, so a value that could not be read is not mistaken
  // for the stored dummy avatar.
  EXPECT_EQ(run.store->GetInt(Key(SettingsChanges::VELMORA_Avatar), -7), 0);
}

TEST_F(ModelsControlStoredChoices, StoredValuesThatNameNoChoiceAreIgnored) {
  {
    // Writes the file below the level of ModelsControl, which makes it possible to store numbers
    // that match no choice. The block closes this store before the level opens the same path.
    engine::platform::KeyValueStore file(File());
    file.SetInt(Key(SettingsChanges::VELMORA_Jumps_prefered_spin), 7);
    file.SetInt(Key(SettingsChanges::VELMORA_Avatar), 42);
    ASSERT_TRUE(file.Flush());
  }
  LevelRun run(File());
  // An unknown number is dropped and not cast to the enum, so the details keep what they had
  // before loading.
  EXPECT_EQ(run.Details().Spin(), FigureSkatingSpin::Counterclockwise);
  EXPECT_EQ(run.Details().Avatar(), AvatarType::Dummy);
}

// --- the current model ---

class FakeSliders : public engine::Component, public ModelsPlayerSlidersLink {
 public:
  // Calls are kept as text in one list, which lets a test compare kind, arguments and order at
  // once. std::to_string prints six decimals, so 0 becomes 0.000000, and the expected text is
  // built the same way.
  void SetLinearSliderRange(float min_value, float max_value) override {
    calls.push_back("range " + std::to_string(min_value) + " " + std::to_string(max_value));
  }
  void UpdateLinearSlider(bool force_changes) override {
    // Forced and plain updates get different texts, because which of the two is made depends on
    // the callback.
    calls.push_back(force_changes ? "linear forced" : "linear");
  }
  bool Has_frames_slider() const override { return has_frames_slider; }
  void UpdateFramesSlider() override { calls.push_back("frames"); }
  bool Frames_strip_is_moving() const override { return strip_moving; }

  std::vector<std::string> calls;
  // This and the next flag are the answers the callbacks ask for. Tests flip them between calls to
  // reach the other branches.
  bool has_frames_slider = true;
  bool strip_moving = false;
};

class FakeContent : public engine::Component, public ModelsContentLink {
 public:
  // Notes the name while the object is sure to be there. The object itself lasts until a frame is
  // run, so a test can still look at the replaced model right after the call.
  void DestroyModel(Model& model) override {
    destroyed.push_back(model.Object().Name());
    World().Destroy(&model.Object());
  }
  std::vector<std::string> destroyed;
};

class FakeEnvironment : public engine::Component, public ModelsEnvironmentLink {
 public:
  // The weak reference turns an ice object that was not set, or has been destroyed, into a null
  // transform.
  engine::Transform* Ice_collider_transform() const override {
    engine::SceneObject* ice = ice_object.Get();
    return ice ? &ice->Transform() : nullptr;
  }
  engine::WeakRef<engine::SceneObject> ice_object;
};

// A skater template: a root with a child; the root's extras make it a model.
bundle::Template SkaterTemplate(std::string name) {
  bundle::Template skater;
  skater.name = name;
  bundle::TemplateNode root;
  root.name = "Root";
  // Children and parent are indexes into skater.nodes: 1 is the hips and their parent 0 is the
  // root. Both directions have to agree with the order in which the nodes are listed below.
  root.children = {1};
  // The handlers in these tests ignore the text. What counts is that the root has extras at all,
  // since the handler adds the model when it is called for them.
  root.extras = std::make_shared<const bundle::ExtrasValue>(bundle::ExtrasValue::String("model"));
  bundle::TemplateNode hips;
  hips.name = "Hips";
  hips.parent = 0;
  hips.position = engine::Vec3(0.0f, 1.0f, 0.0f);
  // The nodes are copied into the list here, so later changes to root or hips would not reach the
  // template.
  skater.nodes = {root, hips};
  return skater;
}

class ModelsControlModels : public ::testing::Test {
 protected:
  // Copying a template needs a render system in the world, so it is created before the control is
  // used.
  ModelsControlModels() : scope_(world_) {
    world_.CreateObject("Render System")->AddComponent<engine::render::RenderSystem>(renderer_);
    control_ = world_.CreateObject("Models Control")->AddComponent<ModelsControl>();
    // Called while a template is being copied. A test that wants another kind of model replaces it
    // before instantiating.
    control_->model_extras_handler = [](engine::SceneObject& object, const bundle::ExtrasValue&) {
      object.AddComponent<Model>();
    };
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.Frame(kFrame);
  }
  // Null can mean that the copy failed or that the copied object has no Model. A component derived
  // from Model is found too, which the adaptive test relies on.
  Model* Instantiate(const bundle::Template& source) {
    engine::SceneObject* object = control_->InstantiateModel(&source);
    return object ? object->GetComponent<Model>() : nullptr;
  }

  // Declared before the world so that it is destroyed after it: the render system inside the world
  // was given this renderer.
  engine::render::NullRenderer renderer_;
  engine::World world_;
  engine::World::Scope scope_;
  ModelsControl* control_ = nullptr;
};

TEST_F(ModelsControlModels, InstantiatedModelBecomesCurrentWithItsAreas) {
  // The wrap mode and the pause are set before there is a model, so the copy can have them only if
  // the control passes them on.
  control_->Current_animation_wrap_mode(AnimationWrapMode::Once);
  control_->pause_after_animation_finish = 0.5f;
  const bundle::Template source = SkaterTemplate("Woman Lutz 3");
  Model* model = Instantiate(source);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(control_->Current_model(), model);
  EXPECT_EQ(model->Object().Name(), "Woman Lutz 3");
  EXPECT_EQ(model->Animation_wrap_mode(), AnimationWrapMode::Once);
  EXPECT_FLOAT_EQ(model->Pause_after_animation_finish(), 0.5f);

  MarkedArea* teleport = control_->User_teleport_area();
  ASSERT_NE(teleport, nullptr);
  EXPECT_EQ(teleport->Object().Name(), "User Teleport Area");
  // The teleport area hangs under the control and outlives a model unless it is removed on
  // purpose. The forbidden area hangs under the model's own axle and goes with it.
  EXPECT_EQ(teleport->Transform().Parent(), &control_->Transform());
  EXPECT_EQ(teleport->Area_type(), MarkedAreaType::Disappeared);
  EXPECT_EQ(teleport->Starting_color(), engine::Vec4(0.0f, 0.0f, 1.0f, 1.0f));

  MarkedArea* forbidden = control_->Model_forbidden_area();
  ASSERT_NE(forbidden, nullptr);
  EXPECT_EQ(forbidden->Object().Name(), "Model Forbidden Area");
  EXPECT_EQ(forbidden->Transform().Parent(), model->Model_vertical_axle_transform());
  EXPECT_EQ(forbidden->Starting_color(), engine::Vec4(1.0f, 0.0f, 0.0f, 1.0f));

  // One listener on each event; a second one would run the slider updates twice.
  EXPECT_EQ(model->OnModelInitialized.Count(), 1u);
  EXPECT_EQ(model->OnModelPlaying.Count(), 1u);

  // Both areas hide until someone shows them.
  Frames(1);
  EXPECT_FALSE(teleport->Object().Active_self());
  EXPECT_FALSE(forbidden->Object().Active_self());
}

TEST_F(ModelsControlModels, SecondModelReplacesTheFirstAndTakesTheAreas) {
  auto* content = world_.CreateObject("Content")->AddComponent<FakeContent>();
  const bundle::Template first_source = SkaterTemplate("First");
  const bundle::Template second_source = SkaterTemplate("Second");
  // Weak references, because the test asks later whether these objects are gone, which a plain
  // pointer could not tell.
  engine::WeakRef<Model> first = Instantiate(first_source);
  engine::WeakRef<MarkedArea> first_teleport = control_->User_teleport_area();
  engine::WeakRef<MarkedArea> first_forbidden = control_->Model_forbidden_area();
  ASSERT_TRUE(first && first_teleport && first_forbidden);

  Model* second = Instantiate(second_source);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(control_->Current_model(), second);
  // The old model is handed to the content owner exactly once and is not destroyed past it.
  EXPECT_EQ(content->destroyed, std::vector<std::string>{"First"});
  // The old model was put away before the new areas were made.
  EXPECT_FALSE(first->Object().Active_self());
  EXPECT_NE(control_->User_teleport_area(), first_teleport.Get());
  EXPECT_EQ(control_->Model_forbidden_area()->Transform().Parent(),
            second->Model_vertical_axle_transform());

  // The destruction asked for during the swap has been carried out after this frame.
  Frames(1);
  EXPECT_FALSE(first);
  EXPECT_FALSE(first_teleport);
  EXPECT_FALSE(first_forbidden);
  // Counted by name among the control's children, which would also reveal a surplus area that none
  // of the references above points to.
  std::size_t teleport_areas = 0;
  for (engine::Transform* child : control_->Transform().Children()) {
    teleport_areas += child->Object().Name() == "User Teleport Area" ? 1 : 0;
  }
  EXPECT_EQ(teleport_areas, 1u);
}

TEST_F(ModelsControlModels, FailedCopyReturnsNoneAndChangesNothing) {
  const bundle::Template good = SkaterTemplate("Good");
  Model* model = Instantiate(good);
  ASSERT_NE(model, nullptr);
  engine::WeakRef<MarkedArea> teleport = control_->User_teleport_area();
  engine::WeakRef<MarkedArea> forbidden = control_->Model_forbidden_area();
  // Lets the first copy settle, so that the object count taken next is a steady base for the
  // comparisons.
  Frames(1);
  const std::size_t objects = world_.Object_count();

  bundle::Template empty;
  empty.name = "Empty";
  bundle::Template not_a_model = SkaterTemplate("Plain");
  // With no extras the copy gets no model component. This case fails after objects have been made,
  // so they have to be removed again.
  not_a_model.nodes[0].extras = nullptr;
  struct Case {
    const char* what;
    const bundle::Template* source;
  };
  for (const Case& c : {Case{"no template", nullptr}, Case{"no nodes", &empty},
                        Case{"no model on the copy", &not_a_model}}) {
    EXPECT_EQ(control_->InstantiateModel(c.source), nullptr) << c.what;
    // The new copy must prove good before the old model is put away; otherwise a bad template
    // would leave the user with no model.
    EXPECT_EQ(control_->Current_model(), model) << c.what;
    EXPECT_EQ(control_->User_teleport_area(), teleport.Get()) << c.what;
    EXPECT_EQ(control_->Model_forbidden_area(), forbidden.Get()) << c.what;
    EXPECT_TRUE(model->Object().Active_self()) << c.what;
    // Still one listener on each of the four events: a failed attempt neither detaches the current
    // model nor attaches to it again.
    EXPECT_EQ(model->OnModelInitialized.Count(), 1u) << c.what;
    EXPECT_EQ(model->OnModelTracing.Count(), 1u) << c.what;
    EXPECT_EQ(model->OnModelPlaying.Count(), 1u) << c.what;
    EXPECT_EQ(model->OnModelPaused.Count(), 1u) << c.what;
    // Gives the leftovers of a failed copy a frame to disappear before the objects are counted.
    Frames(1);
    EXPECT_EQ(world_.Object_count(), objects) << c.what;
  }
}

// Does without the fixture, whose constructor adds a render system. The template is of the kind
// that copies well elsewhere, so the lack of a renderer is what makes this copy fail.
TEST(ModelsControlCopy, WithoutARendererTheCopyFails) {
  engine::World world;
  engine::World::Scope scope(world);
  auto* control = world.CreateObject("Models Control")->AddComponent<ModelsControl>();
  control->model_extras_handler = [](engine::SceneObject& object, const bundle::ExtrasValue&) {
    object.AddComponent<Model>();
  };
  const bundle::Template source = SkaterTemplate("Skater");
  EXPECT_EQ(control->InstantiateModel(&source), nullptr);
  EXPECT_EQ(control->Current_model(), nullptr);
}

TEST_F(ModelsControlModels, DestroyedModelLeavesNoCurrentAndTakesItsTeleportArea) {
  const bundle::Template source = SkaterTemplate("Skater");
  Model* model = Instantiate(source);
  ASSERT_NE(model, nullptr);
  engine::WeakRef<MarkedArea> teleport = control_->User_teleport_area();
  // Destroys the model behind the control's back, without replacing it or disabling the control,
  // so the control has to find out by itself.
  world_.Destroy(&model->Object());
  Frames(1);
  EXPECT_EQ(control_->Current_model(), nullptr);
  EXPECT_EQ(control_->User_teleport_area(), nullptr);
  EXPECT_EQ(control_->Model_forbidden_area(), nullptr);
  // The control has let go of the area after the first frame, but the area is an object under the
  // control and gets another frame to be destroyed.
  Frames(1);
  EXPECT_FALSE(teleport);
}

TEST_F(ModelsControlModels, DisablingPutsTheCurrentModelAwayAndEnablingConfiguresTheNext) {
  auto* content = world_.CreateObject("Content")->AddComponent<FakeContent>();
  const bundle::Template source = SkaterTemplate("Skater");
  engine::WeakRef<Model> model = Instantiate(source);
  // Disabling puts the model away through the content owner at once, while the object itself goes
  // with the next frame.
  control_->SetEnabled(false);
  EXPECT_EQ(control_->Current_model(), nullptr);
  EXPECT_EQ(content->destroyed, std::vector<std::string>{"Skater"});
  Frames(1);
  EXPECT_FALSE(model);

  const bundle::Template next_source = SkaterTemplate("Next");
  Model* next = Instantiate(next_source);
  ASSERT_NE(next, nullptr);
  // The model is hidden and the control's values are changed after the copy, while the control is
  // still disabled. Enabling then has to show the model and apply the values anew.
  next->Object().SetActive(false);
  control_->Current_animation_wrap_mode(AnimationWrapMode::Once);
  control_->pause_after_animation_finish = 0.25f;
  control_->SetEnabled(true);
  EXPECT_TRUE(next->Object().Active_self());
  EXPECT_EQ(next->Animation_wrap_mode(), AnimationWrapMode::Once);
  EXPECT_FLOAT_EQ(next->Pause_after_animation_finish(), 0.25f);
}

// Enabling models control shows its current adaptive model's skin again at the
// settings' quality, whatever visibility it was left in.
TEST_F(ModelsControlModels, EnablingGivesTheAdaptiveModelItsSkinAtTheSettingsQuality) {
  // Replaces the fixture's handler before the copy is made, so the root gets an adaptive model in
  // place of a plain one.
  control_->model_extras_handler = [](engine::SceneObject& object, const bundle::ExtrasValue&) {
    object.AddComponent<ModelAdaptive>();
  };
  // Disabled before the copy, so that the later enabling is the step that brings the skin back.
  control_->SetEnabled(false);
  const bundle::Template source = SkaterTemplate("Adaptive");
  auto* model = dynamic_cast<ModelAdaptive*>(Instantiate(source));
  ASSERT_NE(model, nullptr);
  model->SetQuality(GraphicsQualityLevel::Low, VisibilityType::Anatomy, false);
  // Makes sure the model really shows something other than its skin; without that the last check
  // could pass with nothing done.
  ASSERT_EQ(model->Current_visibility(), VisibilityType::Anatomy);
  control_->SetEnabled(true);
  EXPECT_EQ(model->Current_visibility(), VisibilityType::Model);
}

TEST_F(ModelsControlModels, CallbacksDriveThePlayerScreensSliders) {
  const bundle::Template source = SkaterTemplate("Skater");
  Model* model = Instantiate(source);
  ASSERT_NE(model, nullptr);
  // Without a player screen the callbacks do nothing.
  model->OnModelInitialized.Invoke();
  model->OnModelPlaying.Invoke();

  // Created after the callbacks were attached, so they have to look for the player screen when
  // they run and not when they are assigned.
  auto* sliders = world_.CreateObject("Player")->AddComponent<FakeSliders>();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> calls;
  };
  // The cases run in order on one model and one fake, and each keeps what earlier ones changed:
  // from the fifth on there is no frames slider, and in the last the strip is moving. Reordering
  // them changes the expected calls.
  const std::vector<Case> cases = {
      {"initialized",
       [&] { model->OnModelInitialized.Invoke(); },
       {"range " + std::to_string(0.0f) + " " + std::to_string(model->Total_animation_time()),
        "linear forced"}},
      {"tracing by the frames slider",
       [&] {
         // The state says which slider the user is dragging. The frames slider is then left alone
         // and just the linear one follows.
         model->StartLoading(ModelAnimationState::Tracing_by_frames_slider);
         model->OnModelTracing.Invoke();
       },
       {"linear forced"}},
      {"tracing by the linear slider",
       [&] {
         // Here the linear slider is the source, and the frames slider is updated as well to keep
         // up with it.
         model->StartLoading(ModelAnimationState::Tracing_by_linear_slider);
         model->OnModelTracing.Invoke();
       },
       {"linear forced", "frames"}},
      {"playing", [&] { model->OnModelPlaying.Invoke(); }, {"linear", "frames"}},
      {"playing without frames slider",
       [&] {
         sliders->has_frames_slider = false;
         model->OnModelPlaying.Invoke();
       },
       {"linear"}},
      {"paused, strip still", [&] { model->OnModelPaused.Invoke(); }, {}},
      {"paused, strip moving",
       [&] {
         // A pause moves the linear slider only while the strip is still in motion; with the strip
         // at rest the case before expects no call.
         sliders->strip_moving = true;
         model->OnModelPaused.Invoke();
       },
       {"linear forced"}},
  };
  for (const Case& c : cases) {
    // Drops the calls of the case before, so the comparison sees what this one caused.
    sliders->calls.clear();
    c.act();
    EXPECT_EQ(sliders->calls, c.calls) << c.what;
  }
}

TEST_F(ModelsControlModels, AssigningTheCallbacksAgainDoesNotDoubleThem) {
  const bundle::Template source = SkaterTemplate("Skater");
  Model* model = Instantiate(source);
  ASSERT_NE(model, nullptr);
  // Instantiating has already assigned the callbacks, so this is the second time. The count stays
  // at 1 only if old listeners are taken off or recognised.
  control_->AssignModelControlDefault();
  EXPECT_EQ(model->OnModelPlaying.Count(), 1u);
}

TEST_F(ModelsControlModels, ForbiddenAreaStaysUnderTheSkaterOnTheIce) {
  auto* environment = world_.CreateObject("Environment")->AddComponent<FakeEnvironment>();
  engine::SceneObject* ice = world_.CreateObject("Ice");
  // The ice lies at -0.25 and the model is raised to 0.5 below, so an area that took its height
  // from the model would be told apart.
  ice->Transform().Position(engine::Vec3(0.0f, -0.25f, 0.0f));
  environment->ice_object = ice;
  const bundle::Template source = SkaterTemplate("Skater");
  Model* model = Instantiate(source);
  ASSERT_NE(model, nullptr);
  model->Transform().Position(engine::Vec3(2.0f, 0.5f, 3.0f));
  Frames(1);
  const engine::Vec3 axle = model->Model_vertical_axle_transform()->Position();
  const engine::Vec3 area = control_->Model_forbidden_area()->Area_transform()->Position();
  // Across the ice the area follows the axle, and its height comes from the ice: with these
  // numbers y is -0.25.
  EXPECT_FLOAT_EQ(area.x, axle.x);
  EXPECT_FLOAT_EQ(area.y, -0.25f);
  EXPECT_FLOAT_EQ(area.z, axle.z);
}

// A model type that asks to be held on the ground.
class GroundedModel : public Model, public ModelAltitudeCheck {};

TEST(ModelsControlAltitude, OnlyAModelThatAsksForItIsHeldOnTheGround) {
  engine::World world;
  engine::World::Scope scope(world);
  engine::SceneObject* object = world.CreateObject("Models Control");
  // Kept inactive until both components and the flag are in place, so the control finds them when
  // it starts.
  object->SetActive(false);
  auto* altitude = object->AddComponent<ModelAltitudeControl>();
  auto* control = object->AddComponent<ModelsControl>();
  control->use_altitude_stabilizer = true;
  object->SetActive(true);
  // The stabilizer is asked for, but with no current model there is nothing to hold.
  EXPECT_FALSE(altitude->Enabled());

  struct Case {
    const char* what;
    Model* model;
    bool held;
  };
  engine::SceneObject* plain = world.CreateObject("Plain");
  engine::SceneObject* grounded = world.CreateObject("Grounded");
  for (const Case& c : {Case{"plain model", plain->AddComponent<Model>(), false},
                        Case{"grounded model", grounded->AddComponent<GroundedModel>(), true}}) {
    // The model is swapped while the control is disabled, and enabling then decides anew. The
    // plain model comes first and the grounded one second, so the altitude control goes from off
    // to on.
    control->SetEnabled(false);
    control->SetCurrentModel(c.model);
    control->SetEnabled(true);
    EXPECT_EQ(altitude->Enabled(), c.held) << c.what;
    EXPECT_EQ(altitude->Model_transform(), c.held ? &c.model->Object() : nullptr) << c.what;
  }
  // The grounded model was the last case, so there is something to release here: the altitude
  // control must be off and hold no reference to the model.
  control->SetEnabled(false);
  EXPECT_FALSE(altitude->Enabled());
  EXPECT_EQ(altitude->Model_transform(), nullptr);
}

TEST(ModelsControlAltitude, WithoutAnAltitudeControlTheStabilizerIsSwitchedOff) {
  engine::World world;
  engine::World::Scope scope(world);
  engine::SceneObject* object = world.CreateObject("Models Control");
  object->SetActive(false);
  auto* control = object->AddComponent<ModelsControl>();
  control->use_altitude_stabilizer = true;
  object->SetActive(true);
  // Activation finds no altitude control on the object and clears the flag, so later code can go
  // by the flag alone.
  EXPECT_FALSE(control->use_altitude_stabilizer);
}

}  // namespace
}  // namespace orvant::velmora
