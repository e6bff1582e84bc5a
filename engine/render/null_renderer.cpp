/*
 * Does the bookkeeping of a graphics backend without drawing anything. Three maps hold the live
 * meshes, textures and render targets; create calls add to them, destroy calls remove, and updates
 * and draws are checked against them. A frame runs from BeginFrame, which empties the per-frame
 * records, through the view, UI and stroke calls to EndFrame, which publishes the statistics.
 * Clear colours and the last stroke revision outlive the frame, so ReadPixels also works between
 * frames.
 */
#include "engine/render/null_renderer.h"

#include <algorithm>

#include "engine/core/check.h"

namespace velmora::engine::render {

MeshId NullRenderer::CreateMesh(const MeshData& data) {
  VELMORA_CHECK(data.Validate().empty());
  // One counter numbers meshes, textures and targets alike, so an id's number is not shared
  // between kinds: a mesh 1 is followed by a texture 2.
  const MeshId id{next_id_++};
  meshes_[id] = data.ComputeBounds();
  return id;
}

void NullRenderer::UpdateMesh(MeshId mesh, const MeshData& data) {
  VELMORA_CHECK(meshes_.count(mesh) == 1);
  VELMORA_CHECK(data.Validate().empty());
  meshes_[mesh] = data.ComputeBounds();
}

void NullRenderer::DestroyMesh(MeshId mesh) {
  VELMORA_CHECK(meshes_.count(mesh) == 1);  // given back once
  meshes_.erase(mesh);
  ++destroy_calls_;
}

Bounds NullRenderer::MeshBounds(MeshId mesh) const {
  auto it = meshes_.find(mesh);
  return it == meshes_.end() ? Bounds{} : it->second;
}

TextureId NullRenderer::CreateTexture(int width, int height, TextureFormat, const void*,
                                      const SamplerOptions&) {
  VELMORA_CHECK(width > 0 && height > 0);
  const TextureId id{next_id_++};
  textures_[id] = {width, height};
  return id;
}

void NullRenderer::UpdateTexture(TextureId texture, int x, int y, int width, int height,
                                 const void*) {
  auto it = textures_.find(texture);
  VELMORA_CHECK_OR_RETURN(it != textures_.end());
  // The rectangle may touch the far edges but not cross them: on a texture 64 wide, x 48 with
  // width 16 ends at 64 and passes, width 17 does not.
  VELMORA_CHECK(x >= 0 && y >= 0 && x + width <= it->second.x && y + height <= it->second.y);
  ++texture_updates_;
}

void NullRenderer::DestroyTexture(TextureId texture) {
  VELMORA_CHECK(textures_.count(texture) == 1);  // given back once
  textures_.erase(texture);
  ++destroy_calls_;
}

IVec2 NullRenderer::TextureSize(TextureId texture) const {
  auto it = textures_.find(texture);
  return it == textures_.end() ? IVec2(0) : it->second;
}

RenderTargetId NullRenderer::CreateRenderTarget(int width, int height) {
  // The colour texture is an ordinary entry in textures_, so a live target counts as a live
  // texture too, and it takes its id before the target does.
  const TextureId texture = CreateTexture(width, height, TextureFormat::Rgba8, nullptr);
  const RenderTargetId id{next_id_++};
  targets_[id] = {{width, height}, texture};
  return id;
}

void NullRenderer::DestroyRenderTarget(RenderTargetId target) {
  auto it = targets_.find(target);
  VELMORA_CHECK(it != targets_.end());  // given back once
  ++destroy_calls_;
  if (it == targets_.end()) return;
  // Erased directly instead of through DestroyTexture, so that destroying a target counts as one
  // destroy call. It must come before the target is erased, as the texture id is read from that
  // entry.
  textures_.erase(it->second.texture);
  targets_.erase(it);
}

TextureId NullRenderer::RenderTargetTexture(RenderTargetId target) const {
  auto it = targets_.find(target);
  return it == targets_.end() ? TextureId::Null : it->second.texture;
}

IVec2 NullRenderer::RenderTargetSize(RenderTargetId target) const {
  // The window has no entry in targets_; its size is the one given to the latest BeginFrame.
  if (target == RenderTargetId::Window) return framebuffer_size_;
  auto it = targets_.find(target);
  return it == targets_.end() ? IVec2(0) : it->second.size;
}

void NullRenderer::BeginFrame(IVec2 framebuffer_size) {
  VELMORA_CHECK(!in_frame_);
  in_frame_ = true;
  framebuffer_size_ = framebuffer_size;
  // What was recorded stays readable after EndFrame and goes only here, when the next frame
  // begins. Totals such as uploads and destroy calls keep counting across frames.
  views_.clear();
  ui_lists_ = 0;
  strokes_.clear();
  stats_ = {};
}

void NullRenderer::RenderView(const ViewDesc& view, const DrawList& draws) {
  VELMORA_CHECK(in_frame_);
  VELMORA_CHECK(view.target == RenderTargetId::Window || targets_.count(view.target) == 1);
  RecordedView recorded;
  recorded.view = view;
  for (const DrawItem& item : draws.meshes) {
    if (!LayerInMask(item.layer, view.culling_mask)) continue;
    // Checked after culling, so an item on a layer this view leaves out may name an unknown mesh.
    VELMORA_CHECK(meshes_.count(item.mesh) == 1);
    DrawItem copy = item;
    // The span refers to memory the item does not own, and the record is kept after this call,
    // when that memory may have changed or gone.
    copy.bones = {};
    recorded.meshes.push_back(copy);
  }
  for (const LineItem& line : draws.lines) {
    if (!LayerInMask(line.layer, view.culling_mask)) continue;
    recorded.line_materials.push_back(line.material);
    ++recorded.lines;
  }
  for (const SpriteItem& sprite : draws.sprites) {
    if (!LayerInMask(sprite.layer, view.culling_mask)) continue;
    recorded.sprite_materials.push_back(sprite.material);
    ++recorded.sprites;
  }
  if (view.clear_mode == ClearMode::Solid_color || view.clear_mode == ClearMode::Sky) {
    // A sky is reduced to its horizon colour, since a target holds one flat colour here. Other
    // clear modes leave the colour of an earlier view in place.
    const Vec4 color =
        view.clear_mode == ClearMode::Sky ? view.sky_horizon_color : view.clear_color;
    if (view.target == RenderTargetId::Window) {
      window_clear_ = color;
    } else {
      targets_[view.target].clear_color = color;
    }
  }
  ++stats_.views;
  stats_.draw_calls +=
      static_cast<uint32_t>(recorded.meshes.size() + recorded.lines + recorded.sprites);
  views_.push_back(std::move(recorded));
}

void NullRenderer::DrawUi(const UiDrawList& list, RenderTargetId target) {
  VELMORA_CHECK(in_frame_);
  VELMORA_CHECK(target == RenderTargetId::Window || targets_.count(target) == 1);
  for (const UiDrawCommand& command : list.commands) {
    VELMORA_CHECK(static_cast<uint64_t>(command.first_index) + command.index_count <=
                  list.indices.size());
  }
  stats_.draw_calls += static_cast<uint32_t>(list.commands.size());
  ++ui_lists_;
}

void NullRenderer::DrawStrokes(const StrokeDrawList& list, RenderTargetId target) {
  VELMORA_CHECK(in_frame_);
  VELMORA_CHECK(target == RenderTargetId::Window || targets_.count(target) == 1);
  const StrokeGeometry& geometry = list.geometry;
  for (const StrokeDrawCommand& command : list.commands) {
    VELMORA_CHECK(static_cast<uint64_t>(command.first_index) + command.index_count <=
                  geometry.indices.size());
    stats_.triangles += command.index_count / 3;
  }
  // Revision 0 counts as an upload each time. Otherwise only a change from the list drawn just
  // before counts: revisions 5, 5, 6 give two uploads, and 5, 6, 5 give three, because a single
  // revision is remembered, across frames as well.
  if (list.revision == 0 || list.revision != stroke_revision_) {
    // What an upload would read: every index names a vertex.
    uint32_t highest = 0;
    for (uint32_t index : geometry.indices) highest = std::max(highest, index);
    // With no indices highest stays 0, which would fail against an empty vertex array, so that
    // case is let through first.
    VELMORA_CHECK(geometry.indices.empty() || highest < geometry.vertices.size());
    ++stroke_uploads_;
    stroke_revision_ = list.revision;
  }
  stats_.draw_calls += static_cast<uint32_t>(list.commands.size());
  strokes_.push_back(
      {target, list.commands, geometry.vertices.size(), geometry.indices.size(), list.revision});
}

void NullRenderer::EndFrame() {
  VELMORA_CHECK(in_frame_);
  in_frame_ = false;
  ++frames_;
  // Copied at the end so that Last_frame_stats keeps describing the last finished frame while a
  // new one is being counted.
  last_stats_ = stats_;
}

Image NullRenderer::ReadPixels(RenderTargetId target) {
  const IVec2 size = RenderTargetSize(target);
  Vec4 color = window_clear_;
  if (target != RenderTargetId::Window) {
    auto it = targets_.find(target);
    if (it != targets_.end()) color = it->second.clear_color;
  }
  Image image;
  image.width = size.x;
  image.height = size.y;
  // An unknown target has size 0 by 0, which leaves the image without pixels.
  image.pixels.resize(static_cast<size_t>(size.x) * size.y * 4);
  // Adding a half makes the cast below round to nearest: 0.5 becomes 128 and 1.0 becomes 255.5,
  // cut to 255. The clamp comes first to keep the value within a byte.
  const Vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = static_cast<uint8_t>(c.r);
    image.pixels[i + 1] = static_cast<uint8_t>(c.g);
    image.pixels[i + 2] = static_cast<uint8_t>(c.b);
    image.pixels[i + 3] = static_cast<uint8_t>(c.a);
  }
  return image;
}

}  // namespace velmora::engine::render
