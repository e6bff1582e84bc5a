/*
 * Finds a shader by name in a fixed table and builds a material whose property lists hold just
 * what that shader declares. The constructor fills those lists; setters and getters then search
 * them by id and never add an entry, which is why setting an undeclared property fails.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace velmora::engine::render {

namespace {

constexpr std::array<ShaderInfo, 4> kShaders = {{
    {"Unlit", ShaderLighting::Unlit, false, false},
    {"Lit", ShaderLighting::Lit, false, false},
    {"Transparent", ShaderLighting::Unlit, true, false},
    {"Transparent/Lit", ShaderLighting::Lit, true, false},
}};
constexpr ShaderInfo kErrorShader{"Error", ShaderLighting::Unlit, false, true};

constexpr std::string_view kSkinnedSuffix = "/Skinned";

// The atomic counter gives distinct ids even when several threads create materials; relaxed order
// is enough because only uniqueness matters.
uint64_t NextMaterialId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

const ShaderInfo* FindShader(std::string_view name) {
  // Cuts one suffix at most: "Lit/Skinned" becomes "Lit", while "Lit/Skinned/Skinned" matches
  // nothing. The strict size test leaves a bare "/Skinned" whole.
  if (name.size() > kSkinnedSuffix.size() && name.ends_with(kSkinnedSuffix)) {
    name.remove_suffix(kSkinnedSuffix.size());
  }
  for (const ShaderInfo& shader : kShaders) {
    // The pointer refers to the static table, so a material can hold it for its whole life.
    if (shader.name == name) return &shader;
  }
  return nullptr;
}

Material::Material(Private, const ShaderInfo& shader) : shader_(&shader), id_(NextMaterialId()) {
  colors_.push_back({kColor, shader.is_error ? Vec4(1.0f, 0.0f, 1.0f, 1.0f) : Vec4(1.0f)});
  if (shader.lighting == ShaderLighting::Lit) {
    colors_.push_back({kEmisColor, Vec4(0.0f)});
    floats_.push_back({kGlossiness, 0.5f});
  }
  if (shader.transparent) {
    colors_.push_back({kTintColor, Vec4(1.0f)});
    render_queue_ = kTransparentQueue;
  }
}

MaterialResult Material::Create(std::string_view shader_name) {
  MaterialResult result;
  const ShaderInfo* shader = FindShader(shader_name);
  if (shader == nullptr) {
    result.error = "unknown shader: " + std::string(shader_name);
    shader = &kErrorShader;
  }
  result.material = std::make_shared<Material>(Private{}, *shader);
  return result;
}

std::shared_ptr<Material> Material::Copy() const {
  // The constructor assigns a new id and default properties, which the lines below overwrite. A
  // field added to Material must be copied here too, or copies silently revert to its default.
  auto copy = std::make_shared<Material>(Private{}, *shader_);
  copy->colors_ = colors_;
  copy->floats_ = floats_;
  copy->main_texture_ = main_texture_;
  copy->main_texture_st_ = main_texture_st_;
  copy->render_queue_ = render_queue_;
  copy->double_sided_ = double_sided_;
  return copy;
}

bool Material::HasProperty(PropertyId id) const {
  return std::any_of(colors_.begin(), colors_.end(), [id](const auto& p) { return p.id == id; }) ||
         std::any_of(floats_.begin(), floats_.end(), [id](const auto& p) { return p.id == id; });
}

bool Material::SetColor(PropertyId id, Vec4 color) {
  for (auto& p : colors_) {
    if (p.id == id) {
      p.value = color;
      return true;
    }
  }
  return false;
}

Vec4 Material::GetColor(PropertyId id) const {
  for (const auto& p : colors_) {
    if (p.id == id) return p.value;
  }
  return Vec4(0.0f);
}

bool Material::SetFloat(PropertyId id, float value) {
  for (auto& p : floats_) {
    if (p.id == id) {
      p.value = value;
      return true;
    }
  }
  return false;
}

float Material::GetFloat(PropertyId id) const {
  for (const auto& p : floats_) {
    if (p.id == id) return p.value;
  }
  return 0.0f;
}

}  // namespace velmora::engine::render
