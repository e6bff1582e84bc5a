#pragma once

// A material: a shader chosen by name plus the named colour, float and texture
// properties that shader declares. Materials are CPU-side records the renderer
// reads at draw time, so changing one changes every renderer that shares it.
//
// Shader names (looked up once, when the material is made):
//   "Unlit"             colour × main texture × vertex colour, no lighting
//   "Lit"               the same lit by the view's lights (shadows from the
//                       shadow-casting light) plus ambient; specular from _Glossiness
//   "Transparent"       unlit, alpha blended, drawn after opaque geometry back to front
//   "Transparent/Lit"   lit and alpha blended
// Each name also accepts a "/Skinned" suffix ("Lit/Skinned"); it names the same
// shader, because the skinned variant is picked by the mesh: a mesh with bones
// always draws skinned.
//
// Declared properties and defaults:
//   all shaders:   _Color (1,1,1,1), main texture (0 = white)
//   Lit shaders:   _EmisColor (0,0,0,0), _Glossiness 0.5
//   Transparent:   _TintColor (1,1,1,1), multiplied with _Color
// Setting a property the shader does not declare changes nothing and returns false.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_types.h"

namespace velmora::engine::render {

using PropertyId = uint32_t;

// Stable identifier of a property name (a hash; the same in every run).
constexpr PropertyId PropertyToId(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

enum class ShaderLighting { Unlit, Lit };

struct ShaderInfo {
  std::string_view name;  // canonical name, without "/Skinned"
  ShaderLighting lighting = ShaderLighting::Unlit;
  bool transparent = false;
  bool is_error = false;  // the magenta stand-in for an unknown name
};

// The shader of `name`, or nullptr when no shader has that name.
const ShaderInfo* FindShader(std::string_view name);

// Default render queues: opaque geometry first, transparent after, in queue order.
inline constexpr int kOpaqueQueue = 2000;
inline constexpr int kTransparentQueue = 3000;

class Material;

struct MaterialResult {
  // Never null: on failure it is the error material (unlit magenta) so that a
  // broken reference is visible on screen rather than missing.
  std::shared_ptr<Material> material;
  std::string error;  // empty on success
  bool Ok() const { return error.empty(); }
};

class Material {
 public:
  // Failure text: "unknown shader: <name>".
  static MaterialResult Create(std::string_view shader_name);

  // A new material with the same shader and property values and its own identity.
  std::shared_ptr<Material> Copy() const;

  // Unique in the process; a copy never shares its original's id.
  uint64_t Id() const { return id_; }
  const ShaderInfo& Shader() const { return *shader_; }
  std::string_view Shader_name() const { return shader_->name; }
  bool Is_lit() const { return shader_->lighting == ShaderLighting::Lit; }
  bool Is_transparent() const { return shader_->transparent; }

  bool HasProperty(std::string_view name) const { return HasProperty(PropertyToId(name)); }
  bool HasProperty(PropertyId id) const;

  bool SetColor(std::string_view name, Vec4 color) { return SetColor(PropertyToId(name), color); }
  bool SetColor(PropertyId id, Vec4 color);
  // (0,0,0,0) when the shader has no such colour.
  Vec4 GetColor(std::string_view name) const { return GetColor(PropertyToId(name)); }
  Vec4 GetColor(PropertyId id) const;

  bool SetFloat(std::string_view name, float value) { return SetFloat(PropertyToId(name), value); }
  bool SetFloat(PropertyId id, float value);
  // 0 when the shader has no such float.
  float GetFloat(std::string_view name) const { return GetFloat(PropertyToId(name)); }
  float GetFloat(PropertyId id) const;

  Vec4 Color() const { return GetColor(kColor); }
  void Color(Vec4 color) { SetColor(kColor, color); }

  TextureId Main_texture() const { return main_texture_; }
  void Main_texture(TextureId texture) { main_texture_ = texture; }
  // Scale and offset applied to uvs: uv * xy + zw.
  Vec4 Main_texture_scale_offset() const { return main_texture_st_; }
  void Main_texture_scale_offset(Vec4 st) { main_texture_st_ = st; }

  // Lower queues draw first; transparent materials also sort back to front within a queue.
  int Render_queue() const { return render_queue_; }
  void Render_queue(int queue) { render_queue_ = queue; }

  // Double-sided materials draw both faces (ribbons and sprites are always double-sided).
  bool Double_sided() const { return double_sided_; }
  void Double_sided(bool value) { double_sided_ = value; }

  static constexpr PropertyId kColor = PropertyToId("_Color");
  static constexpr PropertyId kTintColor = PropertyToId("_TintColor");
  static constexpr PropertyId kEmisColor = PropertyToId("_EmisColor");
  static constexpr PropertyId kGlossiness = PropertyToId("_Glossiness");

  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

 private:
  struct ColorProperty {
    PropertyId id;
    Vec4 value;
  };
  struct FloatProperty {
    PropertyId id;
    float value;
  };
  struct Private {};

 public:
  Material(Private, const ShaderInfo& shader);

 private:
  const ShaderInfo* shader_;
  uint64_t id_;
  std::vector<ColorProperty> colors_;
  std::vector<FloatProperty> floats_;
  TextureId main_texture_ = TextureId::Null;
  Vec4 main_texture_st_{1.0f, 1.0f, 0.0f, 0.0f};
  int render_queue_ = kOpaqueQueue;
  bool double_sided_ = false;
};

}  // namespace velmora::engine::render
