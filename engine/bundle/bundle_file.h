#pragma once

// BundleFile: the templates of one loaded bundle, one a glTF scene, found by the
// name of the scene's root node.
//
// Ownership: the file owns its templates and, through them, the GPU meshes made
// on first instantiation. Instances hold shared ownership of the meshes they
// draw, so a bundle may be unloaded (or destroyed) right after instantiation and
// its instances keep working; a mesh goes back to its renderer when the last
// template or instance using it is gone. The renderer must outlive both.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/template.h"

namespace velmora::engine::bundle {

class BundleFile {
 public:
  explicit BundleFile(std::vector<std::unique_ptr<Template>> templates, int default_template);
  ~BundleFile();
  BundleFile(const BundleFile&) = delete;
  BundleFile& operator=(const BundleFile&) = delete;

  // Names of the templates in scene order (empty after Unload).
  std::vector<std::string> Template_names() const;
  // The template whose root node is called `name`; nullptr when none (or unloaded).
  // The pointer stays valid until Unload or destruction.
  const Template* LoadTemplate(std::string_view name) const;
  // The glTF default scene's template (the first scene when none is marked);
  // nullptr when the file has no scene or was unloaded.
  const Template* Default_template() const;
  std::size_t Template_count() const { return templates_.size(); }
  const Template& TemplateAt(std::size_t index) const { return *templates_[index]; }

  // Releases the templates and this file's share of their GPU meshes.
  void Unload();
  bool Is_loaded() const { return !templates_.empty(); }

 private:
  std::vector<std::unique_ptr<Template>> templates_;
  int default_template_ = 0;
};

}  // namespace velmora::engine::bundle
