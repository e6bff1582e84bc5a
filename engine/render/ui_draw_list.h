#pragma once

// Two-dimensional geometry from the UI toolkit, in pixels of the target with the
// origin at its top-left. Commands draw in order, alpha blended, without depth.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_types.h"

namespace velmora::engine::render {

struct UiVertex {
  Vec2 position;  // pixels, origin top-left of the target
  Vec2 uv;
  Vec4 color;  // straight alpha 0..1
};

struct UiDrawCommand {
  TextureId texture = TextureId::Null;
  uint32_t first_index = 0;
  uint32_t index_count = 0;
  bool has_clip = false;
  Vec4 clip_rect{};  // x, y, width, height in pixels, top-left origin
};

struct UiDrawList {
  IVec2 target_size{};
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCommand> commands;
};

}  // namespace velmora::engine::render
