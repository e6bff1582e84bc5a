#pragma once

// SkinningPaletteJob: the matrices a skinned mesh is drawn with. Palette entry i
// is model[joint_of_entry[i]] × inverse_bind[i]: it takes a vertex from the
// mesh's bind space to the joint's current model-space placement. At the bind
// pose every entry is the identity.

#include <span>

#include "engine/core/math.h"

namespace velmora::engine::animation {

struct SkinningPaletteJob {
  std::span<const Mat4> model;         // model-space joint matrices (LocalToModelJob)
  std::span<const Mat4> inverse_bind;  // one per palette entry, from the mesh
  // Joint index of each palette entry; empty means entry i uses joint i.
  std::span<const int> joint_of_entry;
  std::span<Mat4> output;  // at least inverse_bind.size() entries

  // Every referenced joint exists in `model`, the remap (when given) has one index
  // per entry and the output is large enough.
  bool Validate() const;
  bool Run() const;
};

// Inverse bind matrices from model-space bind matrices, for content that gives
// the bind pose rather than its inverse.
void InvertBindMatrices(std::span<const Mat4> bind_model, std::span<Mat4> inverse_bind);

}  // namespace velmora::engine::animation
