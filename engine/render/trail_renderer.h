#pragma once

// TrailRenderer: one drawable for a whole trail made of many short straight
// strips (the sections a body part lays down). Strips are plain data held here,
// in world space; showing, hiding or moving one changes a flag or two points,
// no scene object.
//
// Flat strips (lying in the plane facing this object's forward, +Z, axis) are
// baked into one mesh of the render system's renderer, rebuilt in place
// (Renderer::UpdateMesh) only in a frame after the strips changed, and drawn as
// one double-sided item. View strips turn to face each camera, so they go to
// the renderer as line items, one a visible strip, pointing into this
// component; the renderer builds them into its per-view ribbon buffer.

#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/renderer.h"
#include "engine/render/resource_handle.h"
#include "engine/render/ribbon_builder.h"

namespace velmora::engine::render {

struct TrailStrip {
  Vec3 start{0.0f};  // world
  Vec3 end{0.0f};
  float start_width = 0.1f;  // world units
  float end_width = 0.1f;
  bool visible = true;
};

class TrailRenderer : public Component {
 public:
  // Starts with its own "Transparent" material.
  TrailRenderer();

  int Strip_count() const { return static_cast<int>(strips_.size()); }
  // Contract for the index arguments: 0 <= index < Strip_count().
  const TrailStrip& Strip(int index) const;
  const std::vector<TrailStrip>& Strips() const { return strips_; }
  // The new strip's index.
  int AddStrip(const TrailStrip& strip);
  void SetStrip(int index, const TrailStrip& strip);
  void SetPoints(int index, Vec3 start, Vec3 end);
  void SetVisible(int index, bool visible);
  void ClearStrips();
  int Visible_count() const;

  LineAlignment Alignment() const { return alignment_; }
  void Alignment(LineAlignment alignment);
  const std::shared_ptr<render::Material>& Material() const { return material_; }
  void Material(std::shared_ptr<render::Material> material) { material_ = std::move(material); }
  bool Receive_shadows() const { return receive_shadows_; }
  void Receive_shadows(bool value) { receive_shadows_ = value; }

  // Appends this frame's draw records to `out`, baking Flat strips into this
  // component's mesh of `renderer` first when they changed. Line spans point
  // into this component. `renderer` must outlive this component.
  void AppendDraws(Renderer& renderer, DrawList& out);
  // Mesh rebuilds so far (tests, statistics).
  int Mesh_builds() const { return mesh_builds_; }

  // Enlist with and leave the World's render system.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void BakeFlat(Renderer& renderer, Vec3 normal);

  std::vector<TrailStrip> strips_;
  std::vector<Vec3> points_;  // two a strip, for View line items
  LineAlignment alignment_ = LineAlignment::View;
  std::shared_ptr<render::Material> material_;
  bool receive_shadows_ = false;
  bool changed_ = true;
  int mesh_builds_ = 0;
  Vec3 baked_normal_{0.0f};
  MeshHandle mesh_;
  RibbonGeometry ribbon_;
  MeshData mesh_data_;
};

}  // namespace velmora::engine::render
