#include "ui/dialog_localized_kit.h"

namespace orvant::velmora::modules::generic {

LocalizedTextSource* FindLocalizedTextSource(engine::World& world) {
  return world.FindObjectOfType<LocalizedTextSource>(true);
}

std::string ResolveLocalizedText(engine::World& world, const LocalizedTextReference& reference) {
  if (reference.Empty()) return {};
  if (const LocalizedTextSource* source = FindLocalizedTextSource(world)) return source->LocalizedValue(reference);
  return reference.id;
}

std::uint32_t ResolveNewLineCode(engine::World& world) {
  const LocalizedTextSource* source = FindLocalizedTextSource(world);
  return source != nullptr ? source->Current_new_line_code() : 10u;
}

}  // namespace orvant::velmora::modules::generic
