#pragma once

// A camera component: draws the scene from its object's position and rotation
// (scale is ignored) into its target, in the order of its depth, through the
// World's RenderSystem.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace velmora::engine::render {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
 public:
  // Vertical field of view in degrees (perspective cameras).
  float Field_of_view() const { return field_of_view_; }
  void Field_of_view(float degrees) { field_of_view_ = degrees; }
  float Near_clip_plane() const { return near_; }
  void Near_clip_plane(float distance) { near_ = distance; }
  float Far_clip_plane() const { return far_; }
  void Far_clip_plane(float distance) { far_ = distance; }
  bool Orthographic() const { return orthographic_; }
  void Orthographic(bool value) { orthographic_ = value; }
  // Half the view's height in world units (orthographic cameras).
  float Orthographic_size() const { return orthographic_size_; }
  void Orthographic_size(float half_height) { orthographic_size_ = half_height; }
  // Normalised rectangle of the target: x, y (from the bottom), width, height.
  Vec4 Viewport_rect() const { return viewport_; }
  void Viewport_rect(Vec4 rect) { viewport_ = rect; }
  // Bit n set: objects on layer n are drawn.
  uint32_t Culling_mask() const { return culling_mask_; }
  void Culling_mask(uint32_t mask) { culling_mask_ = mask; }
  render::ClearMode Clear_mode() const { return clear_mode_; }
  void Clear_mode(render::ClearMode mode) { clear_mode_ = mode; }
  Vec4 Background_color() const { return background_; }
  void Background_color(Vec4 color) { background_ = color; }
  // Cameras draw in increasing depth; equal depths keep creation order.
  float Depth() const { return depth_; }
  void Depth(float depth) { depth_ = depth; }
  // 0 draws into the window.
  RenderTargetId Target_texture() const { return target_; }
  void Target_texture(RenderTargetId target) { target_ = target; }

  Mat4 View_matrix() const;
  Mat4 Projection_matrix(float aspect) const;
  // Width over height of the camera's rectangle on a target of `target_size` pixels.
  float Aspect(IVec2 target_size) const;

  // (x, y) in 0..1 of the viewport rectangle (y from the bottom), z the distance
  // along the view direction; z < 0 is behind the camera.
  Vec3 WorldToViewportPoint(Vec3 world, IVec2 target_size) const;
  // The ray through a viewport point (0..1, y from the bottom), starting on the near plane.
  Ray ViewportPointToRay(Vec2 viewport_point, IVec2 target_size) const;
  // The ray through a pixel of the target with the origin at its TOP-left (input coordinates).
  Ray ScreenPointToRay(Vec2 pixel, IVec2 target_size) const;

  // Draws this camera once now, into its target, whether or not the component
  // is enabled (pictures for capture). False when the World has no RenderSystem.
  bool Render();

  // Enlist with and leave the World's render system.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  float field_of_view_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  bool orthographic_ = false;
  float orthographic_size_ = 5.0f;
  Vec4 viewport_{0.0f, 0.0f, 1.0f, 1.0f};
  uint32_t culling_mask_ = 0xffffffffu;
  render::ClearMode clear_mode_ = render::ClearMode::Sky;
  Vec4 background_{0.19f, 0.3f, 0.47f, 1.0f};
  float depth_ = 0.0f;
  RenderTargetId target_ = RenderTargetId::Window;
};

}  // namespace velmora::engine::render
