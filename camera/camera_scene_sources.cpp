/*
 * Builds the camera's bounding box from up to six edge objects, reading one coordinate from each.
 */
#include "camera/camera_scene_sources.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace orvant::velmora {

CameraWorldBox WorldBoxFromEdges(const engine::SceneObject* min_x, const engine::SceneObject* max_x,
                                 const engine::SceneObject* min_y, const engine::SceneObject* max_y,
                                 const engine::SceneObject* min_z,
                                 const engine::SceneObject* max_z) {
  // The sides start infinite, so an edge narrows just its own side: a lone min_x at x = -4 bounds
  // x from below at -4 and nothing else.
  CameraWorldBox box;
  if (min_x) box.min.x = min_x->Transform().Position().x;
  if (max_x) box.max.x = max_x->Transform().Position().x;
  if (min_y) box.min.y = min_y->Transform().Position().y;
  if (max_y) box.max.y = max_y->Transform().Position().y;
  if (min_z) box.min.z = min_z->Transform().Position().z;
  if (max_z) box.max.z = max_z->Transform().Position().z;
  return box;
}

}  // namespace orvant::velmora
