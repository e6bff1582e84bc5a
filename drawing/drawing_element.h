#pragma once

// The common life of every annotation on the drawing plane: created by its
// board, activated at the first touch, shaped while the finger drags, finalized
// at release, selected and deselected, recoloured and re-widened, deleted and
// restored, and re-initialized from a snapshot by undo and redo.
//
// An element owns its handles (editing points with their screen markers) and
// answers hit tests through two kinds of collider, both computed from its
// current geometry: an editing collider (a square box round a handle, to grab
// it) and selection colliders (thin boxes along the outline, to pick the
// element or to meet the eraser). What it shows is plain data: the stroke paths
// of the 2D stroke layer, the texts laid over the picture, the handle markers.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/changing_state.h"
#include "drawing/drawing_tuning.h"
#include "drawing/element_states.h"
#include "engine/render/stroke_layer.h"

namespace orvant::velmora::modules::drawing {

using commands::ChangingProcess;
using ::velmora::engine::render::StrokePath;

class DrawingBoard;

struct EditingPoint {
  EditingMarkerType editing_marker_type = EditingMarkerType::Invisible;
  int point_index = -1;
  Vec3 local_position{0.0f};  // relative to the element's position
  // The marker's look: its extra mark (the square or circle of a snapped shape)
  // and its opacity.
  bool features_shown = false;
  float alpha = 1.0f;
};

enum class MarkerShape { Editing, Movement, Movement_circle, Movement_square };

// A handle's marker on the screen.
struct HandleMarker {
  Vec2 screen_position{0.0f};  // pixels, origin bottom left
  MarkerShape shape = MarkerShape::Editing;
  bool features_shown = false;
  float alpha = 1.0f;
  int point_index = -1;
};

// A text laid over the picture (a measured angle's value, a text element).
struct OverlayText {
  std::string text;
  Vec2 anchored_position{0.0f};  // pixels, origin bottom left: the area's bottom-left corner
  Vec2 size{0.0f};               // pixels
  int font_size = 0;             // pixels
  Vec4 color{1.0f};
  bool shows_placeholder = false;
  bool editing = false;  // its input field is open for typing
};

struct SelectionCollider {
  SelectionMode selection_mode = SelectionMode::Editing;
  Vec3 start{0.0f};  // world
  Vec3 end{0.0f};
  float width = 0.0f;         // across the segment, world units
  float length_scale = 1.0f;  // the box's length is |start-end| times this
  int section = -1;           // a curve's section, -1 otherwise
};

class DrawingElement : public commands::ChangingElement {
 public:
  DrawingElement(DrawingBoard& board, DrawingElementType type, std::string name);
  ~DrawingElement() override = default;

  DrawingElementType Element_type() const { return element_type_; }
  const std::string& Name() const { return name_; }
  std::string_view Element_name() const override { return name_; }
  DrawingBoard& Board() const { return *board_; }

  // Runs once before the element's first frame (its board calls it).
  virtual void Start() {}

  ChangingProcess Process() const { return State().process; }
  void Process(ChangingProcess process) { State().process = process; }
  Vec3 Position() const { return State().position; }

  virtual Vec4 Element_color() const { return Vec4(0.0f); }
  virtual float Line_width() const { return 0.0f; }

  std::unique_ptr<ChangingState> MakeCopyOfState() const { return State().CreateCopy(); }
  std::unique_ptr<ChangingState> MakeCopyOfState(const ChangingState& origin_state) const {
    return State().CreateCopy(origin_state);
  }

  // `position` is a world point; the element puts it onto its plane.
  virtual void ActivateElement(Vec3 position);
  virtual void ChangePosition(Vec3 /*position*/) {}
  virtual void ChangeShape(Vec3 /*position*/) {}
  virtual void SetColor(Vec4 /*color*/) {}
  virtual void SetLineWidth(float /*virtual_scale*/) {}
  virtual void FinalizeEditing(ChangingProcess final_process);
  // The eraser touched this collider of the element.
  virtual void ContactWithEraser(const SelectionCollider& /*collider*/) {}
  virtual void Select(int current_editing_point);
  virtual void Deselect();

  void Delete() override;
  void Restore() override;
  void UpdateElement() override;
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override;

  // The handle being dragged, -1 for none; setting it runs the handle hook.
  int Active_editing_point() const { return active_editing_point_; }
  void Active_editing_point(int index);
  bool Is_selected() const { return is_selected_; }
  bool Editing_points_shown() const { return markers_created_ && markers_shown_; }
  bool Outline_enabled() const { return outline_enabled_; }
  // The stroke layer's order key: later elements draw over earlier ones.
  int Render_order() const { return render_order_; }

  std::span<const EditingPoint> Editing_points() const { return editing_points_; }
  Vec3 EditingPointWorld(int index) const;

  // What the element shows now; nothing while its object is inactive.
  std::vector<StrokePath> StrokePaths(const DrawingCamera& camera) const;
  virtual std::vector<OverlayText> OverlayTexts(const DrawingCamera& /*camera*/) const {
    return {};
  }
  std::vector<HandleMarker> Markers(const DrawingCamera& camera) const;

  // Hit tests on the plane (world points). The handle whose enabled box holds
  // the point (-1 for none); whether an enabled selection collider of the mode does.
  int EditingColliderAt(Vec3 world) const;
  bool SelectionColliderAt(Vec3 world) const;
  std::vector<SelectionCollider> Selection_colliders() const;

 protected:
  virtual void OnActivateEditingPoint(int /*index*/) {}
  virtual void OnFinalizeEditing() {}
  virtual void OnSelectElement() {}
  virtual void OnDeselectElement() {}
  virtual void OnInitializeElement() {}
  // Refresh the handles' local positions from the state.
  virtual void UpdateEditingPoints() {}
  virtual std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const = 0;
  virtual void CollectSelectionColliders(std::vector<SelectionCollider>& out) const = 0;
  // Whether the handle has a box that a touch can hit.
  virtual bool EditingColliderEnabled(int /*index*/) const { return true; }

  void Element_type(DrawingElementType type) { element_type_ = type; }
  int AddEditingPoint(EditingMarkerType type, int point_index, Vec3 local_position = Vec3(0.0f));
  EditingPoint& Point(int index) { return editing_points_[static_cast<std::size_t>(index)]; }
  void ShowEditingPoints() { markers_shown_ = true; }
  void HideEditingPoints() { markers_shown_ = false; }

  // The touched world point moved onto the element's plane.
  Vec3 AdaptAccessoryPoint(Vec3 world) const;
  // The touched point relative to the element's position.
  Vec3 LocalTouchPoint(Vec3 world) const { return AdaptAccessoryPoint(world) - Position(); }
  const DrawingTuning& Tuning() const;
  float Outline_width() const { return Tuning().min_line_width * State().virtual_scale; }
  // A segment collider between two local points of the element.
  SelectionCollider SegmentCollider(Vec3 local_start, Vec3 local_end, SelectionMode mode,
                                    float length_scale = 1.0f, int section = -1) const;
  StrokePath MakeStroke(std::span<const Vec3> local_points, bool closed, Vec4 color,
                        const DrawingCamera& camera) const;

  bool outline_enabled_ = false;
  bool colliders_enabled_ = true;

 private:
  DrawingBoard* board_;
  DrawingElementType element_type_;
  std::string name_;
  int render_order_;
  std::vector<EditingPoint> editing_points_;
  int active_editing_point_ = -1;
  bool is_selected_ = false;
  bool markers_created_ = false;
  bool markers_shown_ = false;
};

// The signed angle in degrees (-180 to 180) from the right axis to `ray`
// around the viewing axis; 0 for a zero ray.
float MakeNormalizedAngleFromLocalRay(Vec3 ray);
// The signed smaller turn in degrees (-180 to 180] from the direction of one
// ray to that of another, as MakeNormalizedAngleFromLocalRay reads them.
float SignedSweep(Vec3 from_ray, Vec3 to_ray);
// The ray turned to unit length, or `fallback` when it has none.
Vec3 NormalizedOr(Vec3 ray, Vec3 fallback);

}  // namespace orvant::velmora::modules::drawing
