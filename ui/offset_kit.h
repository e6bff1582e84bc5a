#pragma once

// Plain records of the quality and colour screens: per-avatar offsets of a
// colour button's trail and image (OffsetKit), and one renderer with its
// shadow settings and the opaque and transparent materials a quality standard
// swaps in (SpecificRenderer).

#include <memory>
#include <vector>

#include "core/enumerations.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct OffsetKit {
  AvatarType Avatar_type = AvatarType::Dummy;
  engine::Vec3 Trail_offset{0.0f};
  engine::Vec2 Image_offset{0.0f};
};

struct SpecificRenderer {
  engine::WeakRef<engine::render::MeshRenderer> Specific_renderer;
  bool Cast_shadows = true;
  bool Recieve_shadows = true;
  std::vector<std::shared_ptr<engine::render::Material>> Opaque_materials;
  std::vector<std::shared_ptr<engine::render::Material>> Transparent_materials;

  // The opaque materials exist and are not empty.
  bool Is_enabled() const { return !Opaque_materials.empty(); }
};

}  // namespace orvant::velmora
