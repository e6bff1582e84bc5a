/*
 * Builds a camera's matrices, converts points between world, viewport and pixel space, and hands
 * drawing to the World's RenderSystem. Both directions of conversion go through Aspect, so they
 * follow the proportions of the viewport rectangle, not of the whole target. Enabling and
 * disabling the component decide whether the RenderSystem has it enlisted.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace velmora::engine::render {

Mat4 Camera::View_matrix() const {
  const engine::Transform& t = Transform();
  return ViewMatrix(t.Position(), t.Rotation());
}

Mat4 Camera::Projection_matrix(float aspect) const {
  if (orthographic_) return OrthographicProjection(orthographic_size_, aspect, near_, far_);
  return PerspectiveProjection(field_of_view_, aspect, near_, far_);
}

float Camera::Aspect(IVec2 target_size) const {
  // Each side counts as at least one pixel, so an empty target gives 1 and not 0/0. The left half
  // of 1920x1080 gives 960/1080, about 0.89.
  const float width = std::max(1.0f, viewport_.z * static_cast<float>(target_size.x));
  const float height = std::max(1.0f, viewport_.w * static_cast<float>(target_size.y));
  return width / height;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world, IVec2 target_size) const {
  const Vec4 view = View_matrix() * Vec4(world, 1.0f);
  const Vec4 clip = Projection_matrix(Aspect(target_size)) * view;
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Ray Camera::ViewportPointToRay(Vec2 viewport_point, IVec2 target_size) const {
  const Mat4 inverse = glm::inverse(Projection_matrix(Aspect(target_size)) * View_matrix());
  const Vec2 ndc = viewport_point * 2.0f - 1.0f;
  const Vec4 near_point = inverse * Vec4(ndc, -1.0f, 1.0f);
  const Vec4 far_point = inverse * Vec4(ndc, 1.0f, 1.0f);
  const Vec3 a = Vec3(near_point) / near_point.w;
  const Vec3 b = Vec3(far_point) / far_point.w;
  return {a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(Vec2 pixel, IVec2 target_size) const {
  const Vec2 size = glm::max(Vec2(target_size), Vec2(1.0f));
  // Pixel rows count down while viewport y counts up: row 25 of 100 becomes 0.75.
  const Vec2 in_target(pixel.x / size.x, 1.0f - pixel.y / size.y);
  const Vec2 in_viewport = (in_target - Vec2(viewport_.x, viewport_.y)) /
                           glm::max(Vec2(viewport_.z, viewport_.w), Vec2(1e-6f));
  return ViewportPointToRay(in_viewport, target_size);
}

bool Camera::Render() {
  RenderSystem* system = World().Instances().Get<RenderSystem>();
  if (system == nullptr) return false;
  system->RenderCamera(*this);
  return true;
}

void Camera::OnEnabled() { RenderSystem::Enlist(*this); }

void Camera::OnDisabled() { RenderSystem::Delist(*this); }

}  // namespace velmora::engine::render
