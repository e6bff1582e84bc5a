/*
 * Caches stroke triangles at two levels and draws them as one batch. Each renderer tessellates its
 * paths lazily and keeps the result; the layer joins those results in draw order into one geometry
 * with material ranges. A setter only clears flags, and the work happens when Batch next runs, on
 * the way to Draw. Batch rebuilds if the enlisted set, the drawn set or a renderer's flag has
 * changed, and otherwise returns the previous list with the same revision.
 */
#include "engine/render/stroke_layer.h"

#include <algorithm>
#include <atomic>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace velmora::engine::render {

namespace {

// Revisions are unique in the process, so two layers drawing with one renderer
// never pass for each other's cached geometry.
std::atomic<uint64_t> next_revision{1};

}  // namespace

void StrokeRenderer::Order_key(int32_t key) {
  if (key == order_key_) return;
  order_key_ = key;
  Changed(false);
}

int32_t StrokeRenderer::Order_key() const { return order_key_; }

void StrokeRenderer::Paths(std::vector<StrokePath> paths) {
  paths_ = std::move(paths);
  Changed(true);
}

std::span<const StrokePath> StrokeRenderer::Paths() const { return paths_; }

void StrokeRenderer::Clear() {
  if (paths_.empty()) return;
  paths_.clear();
  Changed(true);
}

void StrokeRenderer::Material(std::shared_ptr<render::Material> material) {
  if (material == material_) return;
  material_ = std::move(material);
  // The batch holds raw material pointers, so it has to be rebuilt before it is drawn again.
  Changed(false);
}

void StrokeRenderer::Changed(bool geometry) {
  // Order and material changes leave the triangles valid, so only the cheaper joining step is
  // repeated.
  if (geometry) tessellated_ = false;
  batched_ = false;
}

const StrokeGeometry& StrokeRenderer::Geometry() {
  if (!tessellated_) {
    geometry_.Clear();
    StrokeTessellator tessellator;
    tessellator.AppendAll(paths_, geometry_);
    tessellated_ = true;
    ++tessellations_;
  }
  return geometry_;
}

void StrokeRenderer::OnEnabled() { RenderSystem::Enlist(*this); }

void StrokeRenderer::OnDisabled() { RenderSystem::Delist(*this); }

void StrokeRenderer::OnDestroyed() { RenderSystem::Delist(*this); }

namespace {

// The list stays sorted by creation order, so a binary search finds both a renderer and the place
// to insert one.
auto ByCreation(std::vector<StrokeRenderer*>& list, uint64_t order) {
  return std::lower_bound(list.begin(), list.end(), order, [](const StrokeRenderer* r, uint64_t o) {
    return r->Creation_order() < o;
  });
}

}  // namespace

void StrokeLayer::Enlist(StrokeRenderer& renderer) {
  auto at = ByCreation(renderers_, renderer.Creation_order());
  if (at != renderers_.end() && *at == &renderer) return;
  renderers_.insert(at, &renderer);
  changed_ = true;
}

void StrokeLayer::Delist(StrokeRenderer& renderer) {
  auto at = ByCreation(renderers_, renderer.Creation_order());
  if (at == renderers_.end() || *at != &renderer) return;
  renderers_.erase(at);
  changed_ = true;
}

void StrokeLayer::Clear() {
  renderers_.clear();
  current_.clear();
  batched_.clear();
  sorted_.clear();
  batch_.geometry.Clear();
  batch_.commands.clear();
  batch_.revision = 0;
  changed_ = true;
}

const StrokeDrawList& StrokeLayer::Batch() {
  // Components whose destruction was asked for this frame are no longer drawn.
  current_.clear();
  bool changed = changed_;
  for (StrokeRenderer* renderer : renderers_) {
    if (engine::World::Pending_destruction(*renderer)) continue;
    current_.push_back(renderer);
    // No early exit once a change is found, because current_ has to be complete for the rebuild.
    changed = changed || !renderer->batched_;
  }
  // The comparison catches a renderer that dropped out through pending destruction while still
  // enlisted, which sets no flag. batched_ is only compared, so its pointers are not followed.
  if (changed || current_ != batched_) Rebuild();
  return batch_;
}

void StrokeLayer::Rebuild() {
  sorted_ = current_;
  // Stable, so equal keys keep creation order: keys 2, 0, 2 on A, B, C draw as B, A, C.
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const StrokeRenderer* a, const StrokeRenderer* b) {
                     return a->Order_key() < b->Order_key();
                   });
  size_t vertices = 0, indices = 0;
  for (StrokeRenderer* renderer : sorted_) {
    // Geometry() tessellates if needed, which lets the second loop read geometry_ directly.
    const StrokeGeometry& geometry = renderer->Geometry();
    vertices += geometry.vertices.size();
    indices += geometry.indices.size();
  }
  StrokeGeometry& out = batch_.geometry;
  out.Clear();
  out.vertices.reserve(vertices);
  out.indices.reserve(indices);
  batch_.commands.clear();
  for (StrokeRenderer* renderer : sorted_) {
    // Set before the empty check; otherwise a renderer without triangles would force a rebuild on
    // every call.
    renderer->batched_ = true;
    const StrokeGeometry& geometry = renderer->geometry_;
    if (geometry.indices.empty()) continue;
    const auto base = static_cast<uint32_t>(out.vertices.size());
    const auto first = static_cast<uint32_t>(out.indices.size());
    out.vertices.insert(out.vertices.end(), geometry.vertices.begin(), geometry.vertices.end());
    out.indices.resize(first + geometry.indices.size());
    uint32_t* to = out.indices.data() + first;
    // Indices are shifted past the vertices already joined: after 10 vertices, index 3 becomes 13.
    for (uint32_t index : geometry.indices) *to++ = base + index;
    const auto count = static_cast<uint32_t>(geometry.indices.size());
    const render::Material* material = renderer->material_.get();
    // Only neighbours in draw order merge, as reordering would change the blending. Materials M,
    // N, M give three commands. The merged range stays contiguous because indices are appended in
    // the same order.
    if (!batch_.commands.empty() && batch_.commands.back().material == material) {
      batch_.commands.back().index_count += count;
    } else {
      batch_.commands.push_back({material, first, count});
    }
  }
  // The counter starts at 1, since revision 0 means uncached. Relaxed ordering is enough because
  // only uniqueness matters.
  batch_.revision = next_revision.fetch_add(1, std::memory_order_relaxed);
  batched_ = current_;
  changed_ = false;
  ++batch_builds_;
}

void StrokeLayer::Draw(Renderer& renderer) {
  const StrokeDrawList& batch = Batch();
  if (batch.commands.empty()) return;
  renderer.DrawStrokes(batch);
}

}  // namespace velmora::engine::render
