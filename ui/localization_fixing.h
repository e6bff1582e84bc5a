#pragma once

// LocalizationFixing: puts localized texts back into their text fields every
// frame, overriding whatever other code wrote there, for fields that must always
// show their localized text.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {
class Text;
}

namespace orvant::velmora::modules::generic {

class LocalizedCaption;

struct FixedLocalizedText {
  ::velmora::engine::WeakRef<LocalizedCaption> Localized_text_behaviour;
  // Taken from the caption's object when the component is first enabled.
  ::velmora::engine::WeakRef<::velmora::engine::ui::Text> Text_field;
};

class LocalizationFixing : public ::velmora::engine::Component {
 public:
  std::vector<FixedLocalizedText> localized_texts;
  bool Is_initialized() const { return is_initialized_; }

  // Without a list the component disables itself.
  void OnEnabled() override;
  void OnUpdate() override;

 private:
  bool is_initialized_ = false;
};

}  // namespace orvant::velmora::modules::generic
