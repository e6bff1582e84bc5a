/*
 * Holds the templates of a loaded bundle and finds them by a linear scan over their names. Unload
 * empties the list, and later lookups by name give nullptr.
 */
#include "engine/bundle/bundle_file.h"

namespace velmora::engine::bundle {

BundleFile::BundleFile(std::vector<std::unique_ptr<Template>> templates, int default_template)
    : templates_(std::move(templates)), default_template_(default_template) {}

BundleFile::~BundleFile() = default;

std::vector<std::string> BundleFile::Template_names() const {
  std::vector<std::string> names;
  names.reserve(templates_.size());
  for (const auto& t : templates_) names.push_back(t->name);
  return names;
}

// When two scenes share a root name, the first in scene order is returned.
const Template* BundleFile::LoadTemplate(std::string_view name) const {
  for (const auto& t : templates_) {
    if (t->name == name) return t.get();
  }
  return nullptr;
}

const Template* BundleFile::Default_template() const {
  if (templates_.empty()) return nullptr;
  return templates_[static_cast<std::size_t>(default_template_)].get();
}

void BundleFile::Unload() { templates_.clear(); }

}  // namespace velmora::engine::bundle
