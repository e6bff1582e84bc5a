#pragma once

// LocalizedCaption: keeps the Text on its object showing one localized text
// in the current language, following language changes by itself (checked
// every frame; the Text is rewritten only when the value changes).

#include "engine/core/component.h"
#include "ui/dialog_localized_kit.h"

namespace orvant::velmora::modules::generic {

class LocalizedCaption : public engine::Component {
 public:
  const LocalizedTextReference& Reference() const { return reference_; }
  // Sets the reference and shows its text at once.
  void Reference(LocalizedTextReference reference);
  void Refresh();

  void OnEnabled() override { Refresh(); }
  void OnUpdate() override { Refresh(); }

 private:
  LocalizedTextReference reference_;
};

}  // namespace orvant::velmora::modules::generic
