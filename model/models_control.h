#pragma once

// ModelsControl: the one registry of the skater model shown in the main level and
// of the element the user has chosen. It copies a model from its template and
// makes it current (destroying the previous one), gives it its two marked ground
// areas, wires the model's callbacks to the player screen's sliders and holds the
// user's visibility switches of the anatomy overlay and the trails. It loads and
// saves the user's choices that concern models — the preferred spin, the avatar,
// and the avatar, trail and anatomy colour indices — for the settings (whole
// numbers under the settings keys; a key is read only when it is stored; a stored
// spin or avatar that names no member is ignored).
//
// The current model is a Model; when it is an adaptive one (ModelAdaptive, the
// skater of a bundle), enabling models control sets it to the stored graphics
// quality in the plain Model view. The joint spheres of its anatomy overlay come
// from the model's own links (a sphere made in code where none is configured).
//
// The managers around it take part through models_control_links.h and the model's
// and settings' link interfaces; each one that is missing is skipped.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/enumerations.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_links.h"
#include "engine/bundle/instantiate.h"
#include "engine/bundle/template.h"
#include "engine/core/action_list.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/weak_ref.h"
#include "model/marked_area.h"
#include "model/model.h"
#include "model/model_altitude_control.h"
#include "model/model_links.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// What the trails do with the animation: draw what was recorded, or record.
enum class TrailEditorState { Playing = 0, Recording = 1 };

class ModelsControl : public engine::InstanceComponent<ModelsControl>,
                      public SettingsModelsLink,
                      public ModelTrailsVisibilityLink {
 public:
  // Reported when InstantiateModel gets no usable copy of its template.
  static constexpr const char* kModelCopyFailedText = "Model cannot be instantiated from template!";

  // Makes one marked area under `parent` from the level's area template.
  using MarkedAreaFactory =
      std::function<MarkedArea*(engine::World& world, engine::SceneObject& parent)>;

  // --- configured in the level ---
  engine::WeakRef<engine::SceneObject> camera_transform;
  // Spotlight mode while an element plays.
  SpotlightMode spotlight_play_mode = SpotlightMode::Follow_model;
  // The template of both marked areas; a flat sprite on the ice with a
  // MarkedArea when unset.
  MarkedAreaFactory selected_area_prefab;
  engine::Vec4 teleport_area_color{0.0f, 0.0f, 1.0f, 1.0f};
  engine::Vec4 forbidden_area_color{1.0f, 0.0f, 0.0f, 1.0f};
  // Placement references read by the cameras.
  engine::WeakRef<engine::SceneObject> place_vertical_axle_transform;
  engine::WeakRef<engine::SceneObject> place_horizontal_axle_transform;
  engine::WeakRef<engine::SceneObject> camera_best_view_transform;
  TrailEditorState trail_editor_state = TrailEditorState::Playing;
  float trail_recording_speed = 0.1f;
  // Forward shift of each new trail section, in the section's own space (metres).
  float trail_correction_step = 0.0001f;
  // Seconds between the sections of the avatars' trails.
  float trail_avatar_step = 0.01f;
  // Seconds each model that becomes current holds its first frame after a loop.
  float pause_after_animation_finish = 1.0f;
  // Hold each current model on the ground through altitude_control; switched off
  // at creation when this object carries no ModelAltitudeControl.
  bool use_altitude_stabilizer = false;
  // The one on this object when unset.
  engine::WeakRef<ModelAltitudeControl> altitude_control;
  // Adds the components a template's extras configure — the model among them —
  // once the engine has copied the template. Content instantiation sets it.
  engine::bundle::NodeExtrasHandler model_extras_handler;

  // --- properties ---
  // The model shown; null when none (or once its object was destroyed).
  Model* Current_model() const { return current_model.Get(); }
  AnimationWrapMode Current_animation_wrap_mode() const { return current_animation_wrap_mode; }
  void Current_animation_wrap_mode(AnimationWrapMode mode) { current_animation_wrap_mode = mode; }
  // The element the user has chosen: the one on this object unless the level
  // names another; created at creation when there is none.
  ModelFigureSkaterDetails* Current_model_details() const { return current_model_details.Get(); }
  void Current_model_details(ModelFigureSkaterDetails* details) { current_model_details = details; }
  engine::Transform* Main_transform() const { return main_transform; }
  // The current model's areas; null without a current model.
  MarkedArea* User_teleport_area() const;
  MarkedArea* Model_forbidden_area() const;
  TrailEditorState Trail_editor_state() const { return trail_editor_state; }
  float Trail_correction_step() const { return trail_correction_step; }

  bool Show_anatomy() const { return show_anatomy; }
  void Show_anatomy(bool value) { show_anatomy = value; }
  bool Show_hand_trails() const override { return show_hand_trails; }
  void Show_hand_trails(bool value) { show_hand_trails = value; }
  bool Show_foot_trails() const override { return show_foot_trails; }
  void Show_foot_trails(bool value) { show_foot_trails = value; }

  // --- models ---
  // Copies `model_prefab` (named like it) and makes the copy current with its
  // teleport area (under this object) and forbidden area (under the model's
  // vertical axle), both Disappeared, and its callbacks. Returns the copy's object.
  // A missing template, or a copy that fails or carries no Model on its root,
  // reports kModelCopyFailedText, returns null and changes nothing: the previous
  // model stays current with its areas and callbacks.
  engine::SceneObject* InstantiateModel(const engine::bundle::Template* model_prefab);
  // Deactivates and destroys the current model's object (with its areas), then
  // makes `model` current with the wrap mode and the pause after the end. Null
  // leaves no current model.
  void SetCurrentModel(Model* model);
  // Subscribes the player screen's slider updates to the current model's
  // callbacks, replacing any subscriptions made before.
  void AssignModelControlDefault();

  // Connect the current model's base and feet to the altitude control, or
  // disconnect them; each only with a current model whose type asks for it
  // (ModelAltitudeCheck), an altitude control and use_altitude_stabilizer on.
  void EnableModelAltitudeCorrection();
  void DisableModelAltitudeCorrection();

  // --- stored choices (SettingsModelsLink) ---
  void LoadJumpsSettings() override;
  void LoadAvatarSettings() override;
  void LoadTrailSettings() override;
  void LoadAnatomySettings() override;
  void SaveJumpsSettings() override;
  // `Auto` is stored as Dummy: a stored avatar is always a real one.
  void SaveAvatarSettings() override;
  void SaveTrailSettings() override;
  void SaveAnatomySettings() override;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateUpdate() override;

 private:
  Model* CopyModel(const engine::bundle::Template* model_prefab);
  bool Can_correct_altitude() const;
  MarkedArea* CreateArea(engine::SceneObject& parent, engine::Vec4 color, const char* name);
  void DestroyCurrentModel();
  void OnCurrentModelInitialized();
  void OnCurrentModelTracing();
  void OnCurrentModelPlaying();
  void OnCurrentModelPaused();

  engine::WeakRef<Model> current_model;
  AnimationWrapMode current_animation_wrap_mode = AnimationWrapMode::Loop;
  engine::WeakRef<ModelFigureSkaterDetails> current_model_details;
  engine::Transform* main_transform = nullptr;
  bool show_anatomy = false;
  bool show_hand_trails = false;
  bool show_foot_trails = false;
  // The current model's areas: the teleport area lives under this object and
  // goes with the model; the forbidden area lives under the model.
  engine::WeakRef<MarkedArea> user_teleport_area;
  engine::WeakRef<MarkedArea> model_forbidden_area;
  std::vector<engine::Subscription> model_subscriptions;
};

}  // namespace orvant::velmora
