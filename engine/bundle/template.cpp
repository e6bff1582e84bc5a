/*
 * Finds a template node by name with a linear scan; the first match wins.
 */
#include "engine/bundle/template.h"

namespace velmora::engine::bundle {

int Template::FindNode(std::string_view node_name) const {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].name == node_name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace velmora::engine::bundle
