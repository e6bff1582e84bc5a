#pragma once

// Dropdown: a button showing the chosen option; a click opens a list of the
// options below it (above it when the canvas has no room below), on top of the
// rest of its canvas, with a full-window blocker behind the list that closes it
// when clicked. Choosing an option sets Value and closes the list.

#include <string>
#include <vector>

#include "engine/core/weak_ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_action.h"

namespace velmora::engine {
class SceneObject;
}

namespace velmora::engine::ui {

class Text;

class Dropdown : public Selectable, public PointerClickHandler {
 public:
  WeakRef<Text> caption_text;  // shows the chosen option
  float item_height = 32.0f;   // UI units
  float font_size = 16.0f;
  Vec4 list_color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 item_text_color{0.1f, 0.1f, 0.1f, 1.0f};

  const std::vector<std::string>& Options() const { return options_; }
  void Options(std::vector<std::string> options);
  void AddOptions(const std::vector<std::string>& options);
  void ClearOptions();

  int Value() const { return value_; }
  // Clamped to the options; notifies On_value_changed when it changes.
  void Value(int value);
  void SetValueWithoutNotify(int value);
  UiAction<int>& On_value_changed() { return on_value_changed_; }

  void Show();
  void Hide();
  bool Is_expanded() const { return list_.Get() != nullptr; }
  // The open list (null when closed), for layout and tests.
  SceneObject* List_object() const { return list_.Get(); }
  bool Opens_upwards() const { return opens_upwards_; }

  void OnPointerClick(PointerEventData& event) override;
  void OnStart() override;
  void OnDisabled() override;

 private:
  void Set(int value, bool notify);
  void RefreshCaption();

  std::vector<std::string> options_;
  int value_ = 0;
  bool opens_upwards_ = false;
  WeakRef<SceneObject> list_;
  WeakRef<SceneObject> blocker_;
  UiAction<int> on_value_changed_;
};

}  // namespace velmora::engine::ui
