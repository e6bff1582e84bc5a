#pragma once

// A text in a rectangular frame: the user draws the frame like a rectangle (a tap
// gives the smallest one) and types into the input area laid over it. The glyphs
// are the UI's text, placed over the picture (OverlayTexts); the frame's outline
// shows only while the text is selected. A finished edit that changed the text is
// one undo step.
//
// The frame as shown is the one dragged, grown to hold the text (its fitted size:
// AdaptBordersToTextArea), so the text always lies inside its frame and a click on
// any of its letters lands inside. The handle that moves the text sits just
// outside the frame, above its middle (below it when there is no room above on the
// picture), so a click inside the text reaches the writing field.

#include <memory>
#include <string>

#include "drawing/drawing_element_rectangle.h"

namespace orvant::velmora::modules::drawing {

// The input area of a text element, in pixels of the picture.
struct DrawingAreaText {
  Vec2 size{0.0f};         // the frame as shown: the dragged frame grown to the text
  Vec2 fitted_size{0.0f};  // what the text itself needs (zero until measured)
  bool editing = false;    // the input field is open for typing
  bool value_was_changed = false;
  std::string main_text;  // what the input field holds
};

class DrawingElementText : public DrawingElementRectangle {
 public:
  DrawingElementText(DrawingBoard& board, std::string name);

  const TextState& Text_state() const { return *text_state_; }
  const DrawingAreaText& Text_area() const { return text_area_; }
  Vec4 Element_color() const override { return text_state_->Text_color; }
  // Pixels: the font scale times the base font size, truncated.
  int Font_size() const;
  // The text still holds the placeholder it was created with (typing replaces it).
  bool Shows_initial_text() const;

  void Start() override;
  void ChangePosition(Vec3 position) override;
  void ChangeShape(Vec3 position) override;
  void SetColor(Vec4 color) override;
  // A text's frame keeps the base width whatever the line-width option.
  void SetLineWidth(float /*virtual_scale*/) override { text_state_->virtual_scale = 1.0f; }
  void SetFontSize(float virtual_scale);
  void Select(int current_editing_point) override;
  void Deselect() override;
  void Delete() override;
  void Restore() override;
  void UpdateElement() override;
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override;

  // The input field's events. Typing selects an unselected text and refits the
  // frame as the text grows. Ending the edit stores the typed text; when it
  // differs from the stored one the change is recorded on the board, from this
  // element's own snapshots. Answers whether a command was recorded.
  void OnValueChanged(std::string text);
  bool OnEndEdit(std::string text);
  void ActivateEditing() { text_area_.editing = true; }

  // The area takes the frame's size on the screen (the frame grown to the text).
  void AdaptTextAreaToBorders();
  // Measures the text: each line 10 pixels plus its glyphs wide, 10 pixels plus a
  // glyph height per line high, then half as wide again and twice as high; the
  // frame as shown grows to that size.
  void AdaptBordersToTextArea();

  // The frame as shown, world units: the dragged frame grown to the fitted text.
  Vec2 Frame_size() const;
  std::array<Vec3, 4> Corners() const override;
  // Whether a pixel lies inside the frame as shown.
  bool FrameHolds(Vec2 screen, const DrawingCamera& camera) const;

  std::vector<OverlayText> OverlayTexts(const DrawingCamera& camera) const override;

 protected:
  void OnFinalizeEditing() override;
  void UpdateEditingPoints() override;
  void CollectSelectionColliders(std::vector<SelectionCollider>& out) const override;

 private:
  // Where the move handle sits, relative to the element's position.
  Vec3 MoveHandleLocal() const;

  TextState* text_state_;
  DrawingAreaText text_area_;
  bool move_handle_below_ = false;
};

}  // namespace orvant::velmora::modules::drawing
