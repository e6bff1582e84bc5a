/*
 * Holds a list of strips and turns them into draw records in one of two ways. The editing methods
 * change the list and set changed_; AppendDraws uses that flag to refresh whichever cache the
 * current alignment draws from, then clears it. Flat alignment goes through BakeFlat into a single
 * mesh, while View alignment fills points_ and emits one line item per visible strip. Enabling and
 * disabling the component enlists it with RenderSystem and delists it.
 */
#include "engine/render/trail_renderer.h"

#include "engine/core/check.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_system.h"

namespace velmora::engine::render {

TrailRenderer::TrailRenderer() : material_(Material::Create("Transparent").material) {}

const TrailStrip& TrailRenderer::Strip(int index) const {
  // Static, so the reference returned for a bad index stays valid after the call.
  static const TrailStrip kNoStrip{};
  VELMORA_CHECK_OR_RETURN(index >= 0 && index < Strip_count(), kNoStrip);
  return strips_[static_cast<size_t>(index)];
}

int TrailRenderer::AddStrip(const TrailStrip& strip) {
  strips_.push_back(strip);
  changed_ = true;
  return Strip_count() - 1;
}

void TrailRenderer::SetStrip(int index, const TrailStrip& strip) {
  VELMORA_CHECK_OR_RETURN(index >= 0 && index < Strip_count());
  strips_[static_cast<size_t>(index)] = strip;
  changed_ = true;
}

void TrailRenderer::SetPoints(int index, Vec3 start, Vec3 end) {
  VELMORA_CHECK_OR_RETURN(index >= 0 && index < Strip_count());
  TrailStrip& strip = strips_[static_cast<size_t>(index)];
  // Setting the same end points again leaves changed_ alone, so it costs no new bake.
  if (strip.start == start && strip.end == end) return;
  strip.start = start;
  strip.end = end;
  changed_ = true;
}

void TrailRenderer::SetVisible(int index, bool visible) {
  VELMORA_CHECK_OR_RETURN(index >= 0 && index < Strip_count());
  TrailStrip& strip = strips_[static_cast<size_t>(index)];
  if (strip.visible == visible) return;
  strip.visible = visible;
  changed_ = true;
}

void TrailRenderer::ClearStrips() {
  strips_.clear();
  changed_ = true;
}

int TrailRenderer::Visible_count() const {
  int count = 0;
  for (const TrailStrip& strip : strips_) count += strip.visible ? 1 : 0;
  return count;
}

void TrailRenderer::Alignment(LineAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  // Both modes share one flag, so after a bake has cleared it points_ may still be out of date;
  // setting it here refreshes the cache of the new mode.
  changed_ = true;
}

void TrailRenderer::BakeFlat(Renderer& renderer, Vec3 normal) {
  ribbon_.Clear();
  LineItem line;
  line.alignment = LineAlignment::Flat;
  line.plane_normal = normal;
  Vec3 points[2];
  line.points = points;
  for (const TrailStrip& strip : strips_) {
    if (!strip.visible) continue;
    points[0] = strip.start;
    points[1] = strip.end;
    line.start_width = strip.start_width;
    line.end_width = strip.end_width;
    BuildRibbon(line, Vec3(0.0f), ribbon_);
  }
  mesh_data_.positions.assign(ribbon_.positions.begin(), ribbon_.positions.end());
  mesh_data_.normals.assign(ribbon_.normals.begin(), ribbon_.normals.end());
  mesh_data_.uvs.assign(ribbon_.uvs.begin(), ribbon_.uvs.end());
  mesh_data_.colors.assign(ribbon_.colors.begin(), ribbon_.colors.end());
  mesh_data_.indices.assign(ribbon_.indices.begin(), ribbon_.indices.end());
  ++mesh_builds_;
  // With every strip hidden the old mesh survives, and AppendDraws tests the empty index list to
  // skip it.
  if (mesh_data_.indices.empty()) return;  // kept as it was, not drawn
  if (mesh_ && mesh_.Owner() == &renderer) {
    renderer.UpdateMesh(mesh_.Get(), mesh_data_);
  } else {
    mesh_ = MeshHandle(renderer, renderer.CreateMesh(mesh_data_));
  }
}

void TrailRenderer::AppendDraws(Renderer& renderer, DrawList& out) {
  if (strips_.empty()) return;
  const int layer = Object().Layer();
  if (alignment_ == LineAlignment::Flat) {
    const Vec3 normal = Transform().Forward();
    // The normal is baked into the vertices, so turning this object needs a new bake even when no
    // strip changed.
    if (changed_ || normal != baked_normal_ || (mesh_ && mesh_.Owner() != &renderer)) {
      BakeFlat(renderer, normal);
      baked_normal_ = normal;
      changed_ = false;
    }
    if (!mesh_ || mesh_data_.indices.empty()) return;
    DrawItem& item = out.meshes.emplace_back();
    item.mesh = mesh_.Get();
    item.material = material_.get();
    // Identity, because the strips are already in world space.
    item.world = Mat4(1.0f);
    item.layer = layer;
    item.cast_shadows = false;
    item.receive_shadows = receive_shadows_;
    item.double_sided = true;
    return;
  }
  if (changed_) {
    // Hidden strips get their slots too, so strip i is always at 2 * i: strip 3 uses points 6 and
    // 7. Resizing may move the storage, so it has to come before any span is taken below, and
    // spans from an earlier call must no longer be in use.
    points_.resize(strips_.size() * 2);
    for (size_t i = 0; i < strips_.size(); ++i) {
      points_[2 * i] = strips_[i].start;
      points_[2 * i + 1] = strips_[i].end;
    }
    changed_ = false;
  }
  for (size_t i = 0; i < strips_.size(); ++i) {
    const TrailStrip& strip = strips_[i];
    if (!strip.visible) continue;
    LineItem& line = out.lines.emplace_back();
    line.points = std::span<const Vec3>(points_.data() + 2 * i, 2);
    line.start_width = strip.start_width;
    line.end_width = strip.end_width;
    line.alignment = LineAlignment::View;
    line.material = material_.get();
    line.layer = layer;
    line.receive_shadows = receive_shadows_;
  }
}

void TrailRenderer::OnEnabled() { RenderSystem::Enlist(*this); }

void TrailRenderer::OnDisabled() { RenderSystem::Delist(*this); }

}  // namespace velmora::engine::render
