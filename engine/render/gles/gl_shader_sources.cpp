/*
 * Holds the GLSL text of the mesh, depth, sky, UI and stroke programs. None of the strings has a
 * version line, since the code that links them puts it, and any variant defines, in front. The
 * mesh vertex shader is shared by the coloured and the depth-only programs. Attribute locations
 * and uniform names are a contract with the renderer, which sets up its vertex arrays and looks up
 * uniforms by them. UI and strokes turn the picture over for render targets with u_flip_y, while
 * the mesh and sky shaders expect the flip inside the matrices they are given.
 */
#include "engine/render/gles/gl_shader_sources.h"

namespace velmora::engine::render::gles {

// Bone palette: a RGBA32F texture, 4 texels (matrix columns) a row, one row a bone.
const char* const kMeshVertexShader = R"(
precision highp float;
precision highp int;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in uvec4 a_bone_indices;
layout(location = 5) in vec4 a_bone_weights;

uniform mat4 u_world;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_projection;
uniform vec4 u_uv_st;
#ifdef SKINNED
uniform highp sampler2D u_bones;
mat4 Bone(uint index) {
  int row = int(index);
  return mat4(texelFetch(u_bones, ivec2(0, row), 0), texelFetch(u_bones, ivec2(1, row), 0),
              texelFetch(u_bones, ivec2(2, row), 0), texelFetch(u_bones, ivec2(3, row), 0));
}
#endif

out vec3 v_world_position;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;

void main() {
  vec4 position = vec4(a_position, 1.0);
  vec3 normal = a_normal;
#ifdef SKINNED
  mat4 skin = Bone(a_bone_indices.x) * a_bone_weights.x + Bone(a_bone_indices.y) * a_bone_weights.y +
              Bone(a_bone_indices.z) * a_bone_weights.z + Bone(a_bone_indices.w) * a_bone_weights.w;
  position = skin * position;
  normal = mat3(skin) * normal;
#endif
  vec4 world = u_world * position;
  v_world_position = world.xyz;
  v_normal = u_normal_matrix * normal;
  v_uv = a_uv * u_uv_st.xy + u_uv_st.zw;
  v_color = a_color;
  gl_Position = u_view_projection * world;
}
)";

// Lights: position.w is 1 for a spot light and 0 for a directional one;
// direction.w is the cosine of the cone's half angle; color.w is the range.
const char* const kMeshFragmentShader = R"(
precision highp float;
precision highp int;
precision highp sampler2DShadow;

in vec3 v_world_position;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;

uniform vec4 u_color;
uniform sampler2D u_main_texture;
#ifdef LIT
const int kMaxLights = 4;
uniform vec3 u_camera_position;
uniform vec3 u_ambient;
uniform vec4 u_emission;
uniform float u_glossiness;
uniform bool u_double_sided;
uniform int u_light_count;
uniform vec4 u_light_position[kMaxLights];
uniform vec4 u_light_direction[kMaxLights];
uniform vec4 u_light_color[kMaxLights];
uniform int u_shadow_light;
uniform mat4 u_shadow_matrix;
uniform sampler2DShadow u_shadow_map;
uniform vec2 u_shadow_texel;
uniform float u_shadow_bias;
uniform float u_shadow_strength;

float ShadowFactor() {
  vec4 p = u_shadow_matrix * vec4(v_world_position, 1.0);
  if (p.w <= 0.0) return 1.0;
  vec3 c = p.xyz / p.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float lit = 0.0;
  for (int y = -1; y <= 1; y += 2) {
    for (int x = -1; x <= 1; x += 2) {
      vec2 offset = vec2(float(x), float(y)) * 0.5 * u_shadow_texel;
      lit += texture(u_shadow_map, vec3(c.xy + offset, c.z - u_shadow_bias));
    }
  }
  return mix(1.0, lit * 0.25, u_shadow_strength);
}
#endif

out vec4 o_color;

void main() {
  vec4 base = u_color * texture(u_main_texture, v_uv) * v_color;
#ifdef LIT
  vec3 n = normalize(v_normal);
  vec3 to_eye = normalize(u_camera_position - v_world_position);
  if (u_double_sided && dot(n, to_eye) < 0.0) n = -n;
  vec3 light = u_ambient;
  vec3 specular = vec3(0.0);
  float exponent = exp2(1.0 + 10.0 * clamp(u_glossiness, 0.0, 1.0));
  for (int i = 0; i < kMaxLights; ++i) {
    if (i >= u_light_count) break;
    vec3 to_light;
    float attenuation = 1.0;
    if (u_light_position[i].w > 0.5) {
      vec3 d = u_light_position[i].xyz - v_world_position;
      float distance = length(d);
      to_light = d / max(distance, 1e-5);
      float r = clamp(distance / u_light_color[i].w, 0.0, 1.0);
      attenuation = (1.0 - r * r) * (1.0 - r * r);
      float cos_angle = dot(-to_light, u_light_direction[i].xyz);
      float cos_outer = u_light_direction[i].w;
      float cos_inner = mix(cos_outer, 1.0, 0.2);
      attenuation *= smoothstep(cos_outer, cos_inner, cos_angle);
    } else {
      to_light = -u_light_direction[i].xyz;
    }
    if (attenuation <= 0.0) continue;  // outside the cone or the range: no light, no shadow lookups
    if (i == u_shadow_light) attenuation *= ShadowFactor();
    float diffuse = max(dot(n, to_light), 0.0);
    light += u_light_color[i].rgb * diffuse * attenuation;
    if (diffuse > 0.0) {
      vec3 h = normalize(to_light + to_eye);
      specular += u_light_color[i].rgb * attenuation * u_glossiness * 0.25 *
                  pow(max(dot(n, h), 0.0), exponent);
    }
  }
  o_color = vec4(base.rgb * light + specular + u_emission.rgb, base.a);
#else
  o_color = base;
#endif
}
)";

// Pairs with kMeshVertexShader for the shadow map. It has no outputs because the rasteriser writes
// depth by itself, and the vertex shader's varyings may go unread.
const char* const kDepthFragmentShader = R"(
precision mediump float;
void main() {}
)";

// A full-screen triangle; the sky colour follows the height of the view ray.
const char* const kSkyVertexShader = R"(
precision highp float;
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and the far plane; the difference of the two points is the view
// direction, for perspective and orthographic cameras alike. The square root makes the colour
// change fastest just above the horizon: a direction with y = 0.25 is already halfway to the top
// colour. Directions below the horizon clamp to t = 0 and show the plain horizon colour.
const char* const kSkyFragmentShader = R"(
precision highp float;
in vec2 v_ndc;
uniform mat4 u_inverse_view_projection;
uniform vec4 u_top_color;
uniform vec4 u_horizon_color;
out vec4 o_color;
void main() {
  vec4 near_point = u_inverse_view_projection * vec4(v_ndc, -1.0, 1.0);
  vec4 far_point = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
  vec3 direction = normalize(far_point.xyz / far_point.w - near_point.xyz / near_point.w);
  float t = sqrt(clamp(direction.y, 0.0, 1.0));
  o_color = mix(u_horizon_color, u_top_color, t);
}
)";

// Positions are pixels with the origin at the top left, so y is negated on its way to clip space.
// On a 200x100 target the vertex (50, 25) gives (-0.5, -0.5) and then (-0.5, 0.5), which is in the
// upper half. With u_flip_y = -1 the second negation cancels the first, as render targets store
// their top row first.
const char* const kUiVertexShader = R"(
precision highp float;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_target_size;
uniform float u_flip_y;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec2 ndc = a_position / u_target_size * 2.0 - 1.0;
  ndc.y = -ndc.y * u_flip_y;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// Multiplies the vertex colour by the texture, alpha included. Single-channel textures are set up
// by the renderer to read as white with the byte as alpha, so glyph masks and pictures share this
// one shader, and a white texture leaves the plain vertex colour.
const char* const kUiFragmentShader = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  o_color = v_color * texture(u_texture, v_uv);
}
)";

// Strokes in pixels of the target, origin bottom left; coverage from the edge
// distances (StrokeCoverage in stroke_tessellator.h).
const char* const kStrokeVertexShader = R"(
precision highp float;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_edge;
layout(location = 2) in vec4 a_color;
uniform vec2 u_target_size;
uniform float u_flip_y;
out vec4 v_edge;
out vec4 v_color;
void main() {
  vec2 ndc = a_position / u_target_size * 2.0 - 1.0;
  ndc.y *= u_flip_y;
  v_edge = a_edge;
  v_color = a_color;
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// The first factor fades across the stroke: with v_edge.y = 2 and v_edge.x = 1.75 it is 0.25, and
// from |x| = 2 outwards it is 0. The z and w factors fade the stroke in the same way by two
// further distances. Coverage scales alpha alone, so a colour with alpha 0.8 ends at 0.2 there and
// needs alpha blending to look smooth.
const char* const kStrokeFragmentShader = R"(
precision highp float;
in vec4 v_edge;
in vec4 v_color;
uniform vec4 u_color;
out vec4 o_color;
void main() {
  float coverage = clamp(v_edge.y - abs(v_edge.x), 0.0, 1.0) *
                   clamp(v_edge.z, 0.0, 1.0) * clamp(v_edge.w, 0.0, 1.0);
  vec4 color = v_color * u_color;
  o_color = vec4(color.rgb, color.a * coverage);
}
)";

}  // namespace velmora::engine::render::gles
