/*
 * Adds one textured rectangle for the element, turning uv_rect's origin and size into the two
 * opposite corners passed to AddRect.
 */
#include "engine/ui/raw_image.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_geometry.h"

namespace velmora::engine::ui {

void RawImage::Populate(UiGeometry& geometry, UiSystem& /*system*/) {
  geometry.AddRect(Rect_transform().Rect(),
                   Vec4(uv_rect.x, uv_rect.y, uv_rect.x + uv_rect.z, uv_rect.y + uv_rect.w),
                   Drawn_color(), texture);
}

}  // namespace velmora::engine::ui
