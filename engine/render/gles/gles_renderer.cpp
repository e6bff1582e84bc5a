/*
 * Draws views, UI lists and strokes with OpenGL ES 3 into the window or into render targets. GL
 * objects live in tables inside State, keyed by ids from one counter, and the methods look them up
 * by id. Between BeginFrame and EndFrame, RenderView first fills the shadow map, then binds its
 * target, clears, draws the sky, uploads ribbons and sprites, and draws everything sorted. Render
 * targets are stored top row first, so a flip runs through matrices, winding, viewports and
 * scissors. The GL context has to be current for every method that touches GL, the destructor
 * included.
 */
#include "engine/render/gles/gles_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/check.h"
#include "engine/render/gles/gl_shader_sources.h"
#include "engine/render/ribbon_builder.h"

namespace velmora::engine::render {

namespace {

// These numbers repeat the layout locations in kMeshVertexShader; changing one side alone feeds
// the wrong data to the shader.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kNormalAttribute = 1;
constexpr GLuint kUvAttribute = 2;
constexpr GLuint kColorAttribute = 3;
constexpr GLuint kBoneIndexAttribute = 4;
constexpr GLuint kBoneWeightAttribute = 5;

// Each kind of texture keeps its own unit, so the shadow map stays bound while materials and bone
// palettes change.
constexpr GLint kMainTextureUnit = 0;
constexpr GLint kShadowMapUnit = 1;
constexpr GLint kBonesUnit = 2;

// Program variants of the mesh shader.
constexpr int kVariantLit = 1;
// The variant constants are bits that add up to an index into State::programs: lit and skinned
// together is 1 + 2 = 3, a skinned depth program 4 + 2 = 6.
constexpr int kVariantSkinned = 2;
constexpr int kVariantDepth = 4;
// All combinations of the three bits. Depth with lit (5 and 7) is never built, and those slots
// keep program 0.
constexpr int kVariantCount = 8;

// Plain data without a destructor, so it can be copied into the table; the GL objects are freed by
// State::DeleteMesh. The has_ flags tell the draw code which arrays are disabled and need a
// constant value instead.
struct GlMesh {
  GLuint vao = 0;
  std::array<GLuint, 7>
      buffers{};  // positions, normals, uvs, colours, bone indices, weights, indices
  std::array<size_t, 7> capacity{};  // bytes each buffer holds now
  int uploads = 0;                   // CreateMesh's upload and every UpdateMesh
  GLenum index_type = GL_UNSIGNED_INT;
  std::vector<SubMesh> ranges;
  bool has_normals = false;
  bool has_colors = false;
  bool has_bones = false;
  Bounds bounds;
};

// The sampler options are kept because UpdateTexture must know whether there are smaller levels to
// rebuild.
struct GlTexture {
  GLuint name = 0;
  IVec2 size{0};
  TextureFormat format = TextureFormat::Rgba8;
  SamplerOptions sampler;
  RenderTargetId owner =
      RenderTargetId::Null;  // a render target's colour texture goes with its target
};

// The colour texture is an ordinary entry of State::textures, which lets materials sample it by
// id. Only the framebuffer and the depth buffer are held here directly.
struct GlTarget {
  GLuint framebuffer = 0;
  GLuint depth = 0;
  TextureId texture = TextureId::Null;
  IVec2 size{0};
};

// Uniform locations of one variant. A location of -1 means the linked program has no such uniform;
// GL ignores writes to it, and light_count >= 0 serves as the test for a lit program.
struct MeshProgram {
  GLuint program = 0;
  uint64_t view_serial = 0;  // the view whose per-view uniforms are loaded
  GLint world = -1, normal_matrix = -1, view_projection = -1, uv_st = -1, bones = -1;
  GLint color = -1, main_texture = -1, camera_position = -1, ambient = -1, emission = -1;
  GLint glossiness = -1, double_sided = -1, light_count = -1, light_position = -1;
  GLint light_direction = -1, light_color = -1, shadow_light = -1, shadow_matrix = -1;
  GLint shadow_map = -1, shadow_texel = -1, shadow_bias = -1, shadow_strength = -1;
};

// Where a view or UI list draws.
struct BoundTarget {
  GLuint framebuffer = 0;
  IVec2 size{0};
  bool flip_y = false;  // render targets are stored top row first
};

// A range of the per-view dynamic geometry (ribbons and sprites).
struct DynamicRange {
  uint32_t first_index = 0;
  uint32_t index_count = 0;
  const Material* material = nullptr;
  TextureId texture = TextureId::Null;  // 0: the material's main texture
  bool receive_shadows = false;
};

// One entry of the sorted draw order. It refers to its source by index, so sorting moves only
// these small records and not the items themselves.
struct Draw {
  bool dynamic = false;
  uint32_t index = 0;  // into DrawList::meshes or the dynamic ranges
  const Material* material = nullptr;
  int queue = 0;
  bool transparent = false;
  // Measured along the camera's forward axis, not as a straight line to the camera; larger is
  // further away.
  float distance = 0.0f;
};

// Returns 0 on failure with the driver's message in `log`, having deleted the shader object, so
// the caller has nothing to free.
GLuint CompileShader(GLenum type, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char buffer[2048] = {};
    // One byte less than the buffer is offered, and the buffer starts zeroed, so the text is
    // terminated in any case.
    glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
    *log = buffer;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Returns 0 with a reason in `error` on failure, which must not be null here; Create sees to that.
GLuint LinkProgram(const std::string& defines, const char* vertex, const char* fragment,
                   std::string* error) {
  // GLSL accepts the version line only at the very start, so it comes before the defines, and the
  // defines before the source they steer.
  const std::string header = "#version 300 es\n" + defines;
  std::string log;
  GLuint vs = CompileShader(GL_VERTEX_SHADER, header + vertex, &log);
  if (vs == 0) {
    *error = "vertex shader does not compile: " + log;
    return 0;
  }
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, header + fragment, &log);
  if (fs == 0) {
    glDeleteShader(vs);
    *error = "fragment shader does not compile: " + log;
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion and go away with the program, so nobody has to
  // keep track of them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char buffer[2048] = {};
    glGetProgramInfoLog(program, sizeof(buffer) - 1, nullptr, buffer);
    *error = std::string("shader program does not link: ") + buffer;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Replaces the whole store of the buffer. Binding an element array buffer also changes the vertex
// array that is bound at the time, so callers bind the right one first.
void UploadBuffer(GLenum target, GLuint buffer, size_t bytes, const void* data, GLenum usage) {
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
}

// Attribute pointers refer to the buffer's name and not to its store, so they stay valid after an
// upload of another size.
template <class T>
void UploadArray(GLuint buffer, const std::vector<T>& data, GLenum usage) {
  UploadBuffer(GL_ARRAY_BUFFER, buffer, data.size() * sizeof(T), data.data(), usage);
}

// A mesh buffer's new contents: written in place when they fit, otherwise the
// buffer grows. A mesh updated after its creation is drawn from dynamic storage.
void RefillBuffer(GLenum target, GLuint buffer, size_t& capacity, size_t bytes, const void* data,
                  bool dynamic) {
  glBindBuffer(target, buffer);
  // With a capacity of 1200 bytes, 900 new bytes are written in place and the capacity stays 1200,
  // while 1500 bytes allocate a new store. Empty data takes the second path and leaves a store of
  // size zero.
  if (bytes <= capacity && bytes > 0) {
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    return;
  }
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data,
               dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  capacity = bytes;
}

template <class T>
void RefillArray(GLuint buffer, size_t& capacity, const std::vector<T>& data, bool dynamic) {
  RefillBuffer(GL_ARRAY_BUFFER, buffer, capacity, data.size() * sizeof(T), data.data(), dynamic);
}

// The pointer call records the buffer bound at that moment in the current vertex array, hence the
// bind just before it. Stride 0 means tightly packed elements.
void FloatAttribute(GLuint location, GLuint buffer, int components) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// True when the box cannot touch the clip volume of `clip_from_local`.
bool OutsideClip(const Mat4& clip_from_local, const Bounds& bounds) {
  std::array<Vec4, 8> corners;
  for (int i = 0; i < 8; ++i) {
    // The three lowest bits of i choose minimum or maximum for x, y and z: i = 5 is (max.x, min.y,
    // max.z).
    const Vec3 p((i & 1) ? bounds.max.x : bounds.min.x, (i & 2) ? bounds.max.y : bounds.min.y,
                 (i & 4) ? bounds.max.z : bounds.min.z);
    corners[i] = clip_from_local * Vec4(p, 1.0f);
  }
  // The box is out only when all eight corners lie beyond the same plane. A box that is outside
  // but crosses several planes is still drawn, which costs time and never loses a visible object.
  // Comparing with w before any division keeps the test right for corners behind the camera.
  for (int axis = 0; axis < 3; ++axis) {
    bool all_below = true, all_above = true;
    for (const Vec4& c : corners) {
      all_below = all_below && c[axis] < -c.w;
      all_above = all_above && c[axis] > c.w;
    }
    if (all_below || all_above) return true;
  }
  return false;
}

// The tint applies to transparent materials alone, and its alpha multiplies into the opacity.
Vec4 EffectiveColor(const Material& material) {
  Vec4 color = material.Color();
  if (material.Is_transparent()) color *= material.GetColor(Material::kTintColor);
  return color;
}

}  // namespace

// All GL objects and settings of the renderer. It has no destructor of its own; ~GlesRenderer
// deletes the objects.
struct GlesRenderer::State {
  GlesRendererOptions options;
  // Shared by meshes, textures and targets. It starts at 1 because 0 stands for no texture and for
  // the window.
  uint32_t next_id = 1;
  std::unordered_map<MeshId, GlMesh> meshes;
  std::unordered_map<TextureId, GlTexture> textures;
  std::unordered_map<RenderTargetId, GlTarget> targets;

  std::array<MeshProgram, kVariantCount> programs{};
  GLuint sky_program = 0;
  GLint sky_inverse_view_projection = -1, sky_top = -1, sky_horizon = -1;
  GLuint sky_vao = 0;
  GLuint ui_program = 0;
  GLint ui_target_size = -1, ui_flip_y = -1, ui_texture = -1;
  GLuint ui_vao = 0, ui_vertices = 0, ui_indices = 0;
  GLuint stroke_program = 0;
  GLint stroke_target_size = -1, stroke_flip_y = -1, stroke_color = -1;
  GLuint stroke_vao = 0, stroke_vertices = 0, stroke_indices = 0;
  uint64_t stroke_revision = 0;  // of the geometry in the stroke buffers; 0: none kept

  GLuint white_texture = 0;
  GLuint bones_texture = 0;
  GLuint shadow_framebuffer = 0, shadow_texture = 0;
  int shadow_size = 0;

  // Used only with options.offscreen_window, where drawing to the window has to land in a
  // framebuffer of our own.
  GLuint window_framebuffer = 0, window_color = 0, window_depth = 0;
  IVec2 window_size{0};

  GLuint dynamic_vao = 0;
  std::array<GLuint, 5> dynamic_buffers{};  // positions, normals, uvs, colours, indices

  IVec2 framebuffer_size{0};
  bool in_frame = false;
  // Raised at the start of each RenderView. Programs start at 0, so the first view already differs
  // and loads its uniforms.
  uint64_t view_serial = 0;
  FrameStats stats;
  // A copy made by EndFrame, so a reader in the middle of the next frame still gets complete
  // numbers.
  FrameStats last_stats;
  // Stands in for a null material, so an item without one is still drawn.
  std::shared_ptr<Material> error_material;

  // Per-view scratch, kept to reuse its memory.
  RibbonGeometry dynamic;
  std::vector<DynamicRange> dynamic_ranges;
  std::vector<Draw> draws;
  // The Create, Update and Destroy methods do not touch these scratch lists; their contents are
  // meaningful only within the RenderView call that filled them.
  std::vector<Mat4> bone_scratch;

  uint32_t NewId() { return next_id++; }
  template <class Id>
  Id NewIdOf() {
    return Id{NewId()};
  }
  BoundTarget Bind(RenderTargetId target);
  void EnsureWindowFramebuffer();
  void EnsureShadowMap(int size);
  void UploadBones(std::span<const Mat4> bones);
  void DrawMeshItem(const MeshProgram& program, const GlMesh& mesh, const DrawItem& item,
                    bool flip_y);
  void ShadowPass(const ViewDesc& view, const DrawList& draws, const Mat4& light_view_projection);
  void LoadViewUniforms(MeshProgram& program, const ViewDesc& view, const Vec3& camera_position,
                        int shadow_light, const Mat4& shadow_matrix);
  // `shadow_strength`: 0 for geometry that receives no shadows.
  void LoadMaterial(const MeshProgram& program, const Material& material, TextureId texture,
                    float shadow_strength, Vec4 color);
  void BuildDynamic(const ViewDesc& view, const DrawList& draws, Vec3 camera_position);
  void DeleteMesh(GlMesh& mesh);
};

// Binds the framebuffer of `target` and returns its size and orientation. Callers set viewport and
// scissor themselves, because both remain as the previous target left them.
BoundTarget GlesRenderer::State::Bind(RenderTargetId target) {
  BoundTarget bound;
  const auto it = target == RenderTargetId::Window ? targets.end() : targets.find(target);
  // A target given back already draws into the window rather than nowhere.
  VELMORA_CHECK(target == RenderTargetId::Window || it != targets.end());
  if (it == targets.end()) {
    if (options.offscreen_window) EnsureWindowFramebuffer();
    // Framebuffer 0 is the context's own surface, which a headless context may not have.
    bound.framebuffer = options.offscreen_window ? window_framebuffer : 0;
    bound.size = framebuffer_size;
  } else {
    bound.framebuffer = it->second.framebuffer;
    bound.size = it->second.size;
    bound.flip_y = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, bound.framebuffer);
  return bound;
}

void GlesRenderer::State::EnsureWindowFramebuffer() {
  // Storage is renewed only when the frame size changes, and the earlier picture is lost then. The
  // object names stay the same.
  if (window_framebuffer != 0 && window_size == framebuffer_size) return;
  if (window_framebuffer == 0) {
    glGenFramebuffers(1, &window_framebuffer);
    glGenRenderbuffers(1, &window_color);
    glGenRenderbuffers(1, &window_depth);
  }
  // A framebuffer with a zero-sized attachment is incomplete, so a window of 0x0 gets storage of
  // 1x1.
  window_size = glm::max(framebuffer_size, IVec2(1));
  glBindRenderbuffer(GL_RENDERBUFFER, window_color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, window_size.x, window_size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, window_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, window_size.x, window_size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, window_framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, window_color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            window_depth);
}

// Leaves the shadow framebuffer bound and the shadow unit active; callers bind their own target
// afterwards.
void GlesRenderer::State::EnsureShadowMap(int size) {
  if (shadow_texture != 0 && shadow_size == size) return;
  if (shadow_texture == 0) {
    glGenTextures(1, &shadow_texture);
    glGenFramebuffers(1, &shadow_framebuffer);
  }
  shadow_size = size;
  glActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
  glBindTexture(GL_TEXTURE_2D, shadow_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a lookup returns the result of a test and not the depth: 1 when the given
  // depth is at most the stored one, which means lit. The shader's sampler2DShadow needs this
  // mode.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture, 0);
  // The framebuffer holds depth only, so colour drawing and reading are turned off for it.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

// One matrix is 16 floats in column order, which fills exactly one row of 4 RGBA texels, so row n
// is bone n as the shader's Bone() reads it. The texture takes the height of each palette and is
// overwritten for every skinned draw. The bones unit is left active; LoadMaterial selects its own
// unit again.
void GlesRenderer::State::UploadBones(std::span<const Mat4> bones) {
  glActiveTexture(GL_TEXTURE0 + kBonesUnit);
  glBindTexture(GL_TEXTURE_2D, bones_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, static_cast<GLsizei>(bones.size()), 0, GL_RGBA,
               GL_FLOAT, bones.data());
}

// Frees the GL objects only; the table entry is left to the caller.
void GlesRenderer::State::DeleteMesh(GlMesh& mesh) {
  glDeleteVertexArrays(1, &mesh.vao);
  glDeleteBuffers(static_cast<GLsizei>(mesh.buffers.size()), mesh.buffers.data());
}

// Loads what is the same for all draws of a view. Uniforms belong to the program that is in use,
// so glUseProgram has to come first.
void GlesRenderer::State::LoadViewUniforms(MeshProgram& program, const ViewDesc& view,
                                           const Vec3& camera_position, int shadow_light,
                                           const Mat4& shadow_matrix) {
  // Values stay in a program between draws, so each program needs them once per view, however
  // often the sorted draws switch back to it.
  if (program.view_serial == view_serial) return;
  program.view_serial = view_serial;
  if (program.light_count < 0) return;  // unlit
  glUniform3fv(program.camera_position, 1, &camera_position.x);
  glUniform3fv(program.ambient, 1, &view.ambient_color.x);
  // Lights beyond kMaxLights are dropped in list order. The arrays go up whole, and the shader
  // stops at light_count before it reaches the zeros.
  const int count = std::min<int>(static_cast<int>(view.lights.size()), kMaxLights);
  std::array<Vec4, kMaxLights> positions{}, directions{}, colors{};
  for (int i = 0; i < count; ++i) {
    const LightDesc& light = view.lights[i];
    const bool spot = light.type == LightType::Spot;
    positions[i] = Vec4(light.position, spot ? 1.0f : 0.0f);
    // Normalising a zero vector would give NaN, so such a light points along the forward axis.
    // RenderView uses the same rule for the shadow map, which keeps light and shadow in line.
    const Vec3 direction =
        glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : axis::kForward;
    // A spot angle of 60 degrees stores cos(30), about 0.866. The shader compares cosines and
    // needs no inverse trigonometry per pixel.
    directions[i] = Vec4(direction, std::cos(0.5f * light.spot_angle * kDegToRad));
    // The shader divides the distance by this range, so it is kept above zero.
    colors[i] = Vec4(light.color * light.intensity, std::max(light.range, 1e-3f));
  }
  glUniform1i(program.light_count, count);
  glUniform4fv(program.light_position, kMaxLights, &positions[0].x);
  glUniform4fv(program.light_direction, kMaxLights, &directions[0].x);
  glUniform4fv(program.light_color, kMaxLights, &colors[0].x);
  // Without a shadow light this is -1, which matches no index in the shader's loop, and the shadow
  // map is never looked up.
  glUniform1i(program.shadow_light, shadow_light);
  glUniformMatrix4fv(program.shadow_matrix, 1, GL_FALSE, &shadow_matrix[0][0]);
  // The width of one shadow texel in texture coordinates, 1/1024 for a map of 1024. The shadow
  // pass of this view has already set shadow_size.
  const float texel = shadow_size > 0 ? 1.0f / shadow_size : 1.0f;
  glUniform2f(program.shadow_texel, texel, texel);
  glUniform1f(program.shadow_bias, view.shadows.bias);
}

// Loads what changes from draw to draw, into the program in use. It writes double_sided from the
// material alone, so a caller that wants to override it must do so afterwards.
void GlesRenderer::State::LoadMaterial(const MeshProgram& program, const Material& material,
                                       TextureId texture, float shadow_strength, Vec4 color) {
  glUniform4fv(program.color, 1, &color.x);
  const Vec4 st = material.Main_texture_scale_offset();
  glUniform4fv(program.uv_st, 1, &st.x);
  // Sprites may bring a texture of their own; Null means the one of the material.
  if (texture == TextureId::Null) texture = material.Main_texture();
  auto it = textures.find(texture);
  glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
  // An id that is not in the table samples white, which leaves the colour unchanged.
  glBindTexture(GL_TEXTURE_2D, it != textures.end() ? it->second.name : white_texture);
  if (program.light_count >= 0) {
    const Vec4 emission = material.GetColor(Material::kEmisColor);
    glUniform4fv(program.emission, 1, &emission.x);
    glUniform1f(program.glossiness, material.GetFloat(Material::kGlossiness));
    glUniform1i(program.double_sided, material.Double_sided() ? 1 : 0);
    glUniform1f(program.shadow_strength, shadow_strength);
  }
}

// Shared by the view and the shadow pass. The caller has chosen the program and loaded its
// view-projection.
void GlesRenderer::State::DrawMeshItem(const MeshProgram& program, const GlMesh& mesh,
                                       const DrawItem& item, bool flip_y) {
  glUniformMatrix4fv(program.world, 1, GL_FALSE, &item.world[0][0]);
  if (program.normal_matrix >= 0) {
    // The inverse transpose keeps normals at right angles to surfaces under uneven scale:
    // stretching x by 2 multiplies a normal's x by 0.5. Programs that do not use normals may lack
    // the uniform and skip the inversion.
    const Mat3 normal_matrix = glm::transpose(glm::inverse(Mat3(item.world)));
    glUniformMatrix3fv(program.normal_matrix, 1, GL_FALSE, &normal_matrix[0][0]);
  }
  // Clockwise is the front; a mirror and the top-row-first storage of render
  // targets each reverse what the rasteriser sees.
  const bool mirrored = glm::determinant(Mat3(item.world)) < 0.0f;
  // A mirror or a flip alone turns the winding round; both together cancel out, and clockwise is
  // the front again.
  glFrontFace(mirrored != flip_y ? GL_CCW : GL_CW);
  glBindVertexArray(mesh.vao);
  // A disabled array reads the current value of its attribute. That value belongs to the context
  // and not to the vertex array, so it is set before each draw: normals up, colours white.
  if (!mesh.has_normals) glVertexAttrib3f(kNormalAttribute, 0.0f, 1.0f, 0.0f);
  if (!mesh.has_colors) glVertexAttrib4f(kColorAttribute, 1.0f, 1.0f, 1.0f, 1.0f);
  // A submesh number past the end draws the last range.
  const SubMesh range = mesh.ranges[std::min<size_t>(item.submesh, mesh.ranges.size() - 1)];
  // GL wants the offset in bytes: first index 300 is byte 600 with 16-bit indices and 1200 with
  // 32-bit ones.
  const size_t index_size = mesh.index_type == GL_UNSIGNED_SHORT ? 2 : 4;
  glDrawElements(
      GL_TRIANGLES, static_cast<GLsizei>(range.index_count), mesh.index_type,
      reinterpret_cast<const void*>(static_cast<uintptr_t>(range.first_index * index_size)));
  // Shadow draws come through here too, so they count in draw_calls as well as in
  // shadow_draw_calls.
  ++stats.draw_calls;
  stats.triangles += range.index_count / 3;
}

// Draws the depth of all casters as the light sees them. It changes framebuffer, viewport and
// several switches, so it has to finish before RenderView binds its own target.
void GlesRenderer::State::ShadowPass(const ViewDesc& view, const DrawList& draws,
                                     const Mat4& light_view_projection) {
  EnsureShadowMap(std::clamp(view.shadows.map_size, 16, 4096));
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer);
  glViewport(0, 0, shadow_size, shadow_size);
  // A clear obeys both the scissor and the depth mask, so these are set before glClear to make
  // sure the whole map is reset.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // Both sides of a triangle cast shadows, so open or single-sided meshes do not let light
  // through.
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushes the stored depth away from the light, more so on slanted surfaces, so that a surface
  // does not shadow itself in stripes. The shader's bias comes on top of this.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  for (const DrawItem& item : draws.meshes) {
    if (!item.cast_shadows || !LayerInMask(item.layer, view.culling_mask)) continue;
    // Transparent materials cast no shadow, while an item without a material does.
    if (item.material != nullptr && item.material->Is_transparent()) continue;
    auto it = meshes.find(item.mesh);
    if (it == meshes.end()) continue;
    const GlMesh& mesh = it->second;
    const bool skinned = mesh.has_bones && !item.bones.empty();
    // The bounds describe the mesh before posing, and bones can move vertices out of them, so
    // skinned items are never culled.
    if (!skinned && OutsideClip(light_view_projection * item.world, mesh.bounds)) continue;
    const MeshProgram& program = programs[kVariantDepth | (skinned ? kVariantSkinned : 0)];
    glUseProgram(program.program);
    // The depth programs do not go through LoadViewUniforms, so the light's matrix is loaded with
    // each draw.
    glUniformMatrix4fv(program.view_projection, 1, GL_FALSE, &light_view_projection[0][0]);
    if (skinned) UploadBones(item.bones);
    DrawMeshItem(program, mesh, item, false);
    ++stats.shadow_draw_calls;
  }
  // Left on, the offset would also shift the depth of the visible geometry.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Gathers ribbons and sprites of the view in world space, in one set of buffers, and records which
// indices belong to which material. RenderView sorts the ranges together with the meshes.
void GlesRenderer::State::BuildDynamic(const ViewDesc& view, const DrawList& draws,
                                       Vec3 camera_position) {
  dynamic.Clear();
  dynamic_ranges.clear();
  for (const LineItem& line : draws.lines) {
    if (!LayerInMask(line.layer, view.culling_mask)) continue;
    const uint32_t first = static_cast<uint32_t>(dynamic.indices.size());
    BuildRibbon(line, camera_position, dynamic);
    // BuildRibbon appends, so the difference in length is this line's share. A line that yields no
    // triangles gets no range.
    const uint32_t count = static_cast<uint32_t>(dynamic.indices.size()) - first;
    if (count == 0) continue;
    // Lines that follow one another with the same material and shadows are drawn
    // together: a trail of many short sections costs one draw, not one a section.
    if (!dynamic_ranges.empty()) {
      DynamicRange& last = dynamic_ranges.back();
      if (last.material == line.material && last.texture == TextureId::Null &&
          last.receive_shadows == line.receive_shadows &&
          last.first_index + last.index_count == first) {
        // Two matching lines of 30 and 12 indices become one range from 0 with 42 indices. It is
        // then sorted as a whole, by its first vertex.
        last.index_count += count;
        continue;
      }
    }
    dynamic_ranges.push_back({first, count, line.material, TextureId::Null, line.receive_shadows});
  }
  for (const SpriteItem& sprite : draws.sprites) {
    if (!LayerInMask(sprite.layer, view.culling_mask)) continue;
    const uint32_t base = static_cast<uint32_t>(dynamic.positions.size());
    // A sprite faces against its local z axis, so the normal is the negated third column of the
    // matrix, normalised because that column carries the scale.
    const Vec3 normal = glm::normalize(-Vec3(sprite.world[2]));
    for (int corner = 0; corner < 4; ++corner) {
      // Corners run bottom left, bottom right, top right, top left.
      const Vec2 f((corner == 1 || corner == 2) ? 1.0f : 0.0f, corner >= 2 ? 1.0f : 0.0f);
      // The pivot is a fraction of the size and lands on the object's origin: with pivot (0.5,
      // 0.5) and size (2, 1) the first corner is (-1, -0.5).
      const Vec2 local = (f - sprite.pivot) * sprite.size;
      dynamic.positions.push_back(Vec3(sprite.world * Vec4(local, 0.0f, 1.0f)));
      dynamic.normals.push_back(normal);
      // Texture rows run top first: the bottom edge samples v = y + height.
      dynamic.uvs.emplace_back(sprite.uv_rect.x + f.x * sprite.uv_rect.z,
                               sprite.uv_rect.y + (1.0f - f.y) * sprite.uv_rect.w);
      dynamic.colors.push_back(sprite.color);
    }
    const uint32_t first = static_cast<uint32_t>(dynamic.indices.size());
    dynamic.indices.insert(dynamic.indices.end(),
                           {base, base + 2, base + 1, base, base + 3, base + 2});
    // Each sprite keeps a range of its own, so transparent sprites can be sorted one by one.
    // Sprites receive no shadows.
    dynamic_ranges.push_back({first, 6, sprite.material, sprite.texture, false});
  }
  // Without indices there are no ranges either, so the old contents of the buffers are not drawn.
  if (dynamic.indices.empty()) return;
  // Bound before the uploads, because the index buffer's binding is stored in the vertex array.
  glBindVertexArray(dynamic_vao);
  UploadArray(dynamic_buffers[0], dynamic.positions, GL_STREAM_DRAW);
  UploadArray(dynamic_buffers[1], dynamic.normals, GL_STREAM_DRAW);
  UploadArray(dynamic_buffers[2], dynamic.uvs, GL_STREAM_DRAW);
  UploadArray(dynamic_buffers[3], dynamic.colors, GL_STREAM_DRAW);
  UploadBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamic_buffers[4], dynamic.indices.size() * 4,
               dynamic.indices.data(), GL_STREAM_DRAW);
}

GlesRenderer::GlesRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Builds all programs and shared buffers up front, so a driver that rejects a shader shows here
// and not in the middle of a frame. The caller must have made a context current. Null comes with a
// reason in `error`.
std::unique_ptr<GlesRenderer> GlesRenderer::Create(const GlesRendererOptions& options,
                                                   std::string* error) {
  std::string local_error;
  // With a local string in its place, the code below can write a reason without asking for null
  // each time.
  if (error == nullptr) error = &local_error;
  // GL answers null when no context is current on this thread.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version == nullptr) {
    *error = "no current GL context";
    return nullptr;
  }
  GLint major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  // The text check turns away desktop GL, which also reports a major version of 3 or more but
  // names itself differently.
  if (major < 3 || std::strstr(version, "OpenGL ES") == nullptr) {
    *error = std::string("OpenGL ES 3.0 is required, the context is ") + version;
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->options = options;
  state->error_material = Material::Create("Error").material;

  for (int variant = 0; variant < kVariantCount; ++variant) {
    // A depth program computes no light, so the two bits together would only give a duplicate.
    if ((variant & kVariantDepth) != 0 && (variant & kVariantLit) != 0) continue;
    std::string defines;
    if (variant & kVariantLit) defines += "#define LIT 1\n";
    if (variant & kVariantSkinned) defines += "#define SKINNED 1\n";
    const char* fragment =
        (variant & kVariantDepth) != 0 ? gles::kDepthFragmentShader : gles::kMeshFragmentShader;
    GLuint name = LinkProgram(defines, gles::kMeshVertexShader, fragment, error);
    if (name == 0) return nullptr;
    MeshProgram& p = state->programs[variant];
    p.program = name;
    // Uniforms that the variant does not declare, or that the linker removed, come back as -1.
    auto at = [name](const char* uniform) { return glGetUniformLocation(name, uniform); };
    p.world = at("u_world");
    p.normal_matrix = at("u_normal_matrix");
    p.view_projection = at("u_view_projection");
    p.uv_st = at("u_uv_st");
    p.bones = at("u_bones");
    p.color = at("u_color");
    p.main_texture = at("u_main_texture");
    p.camera_position = at("u_camera_position");
    p.ambient = at("u_ambient");
    p.emission = at("u_emission");
    p.glossiness = at("u_glossiness");
    p.double_sided = at("u_double_sided");
    p.light_count = at("u_light_count");
    p.light_position = at("u_light_position");
    p.light_direction = at("u_light_direction");
    p.light_color = at("u_light_color");
    p.shadow_light = at("u_shadow_light");
    p.shadow_matrix = at("u_shadow_matrix");
    p.shadow_map = at("u_shadow_map");
    p.shadow_texel = at("u_shadow_texel");
    p.shadow_bias = at("u_shadow_bias");
    p.shadow_strength = at("u_shadow_strength");
    // Sampler units never change, so they are set once here. Left at the default, all samplers
    // would point to unit 0, and GL refuses to draw when samplers of different types share a unit.
    glUseProgram(name);
    if (p.main_texture >= 0) glUniform1i(p.main_texture, kMainTextureUnit);
    if (p.shadow_map >= 0) glUniform1i(p.shadow_map, kShadowMapUnit);
    if (p.bones >= 0) glUniform1i(p.bones, kBonesUnit);
  }
  state->sky_program = LinkProgram("", gles::kSkyVertexShader, gles::kSkyFragmentShader, error);
  if (state->sky_program == 0) return nullptr;
  state->sky_inverse_view_projection =
      glGetUniformLocation(state->sky_program, "u_inverse_view_projection");
  state->sky_top = glGetUniformLocation(state->sky_program, "u_top_color");
  state->sky_horizon = glGetUniformLocation(state->sky_program, "u_horizon_color");
  state->ui_program = LinkProgram("", gles::kUiVertexShader, gles::kUiFragmentShader, error);
  if (state->ui_program == 0) return nullptr;
  state->ui_target_size = glGetUniformLocation(state->ui_program, "u_target_size");
  state->ui_flip_y = glGetUniformLocation(state->ui_program, "u_flip_y");
  state->ui_texture = glGetUniformLocation(state->ui_program, "u_texture");
  glUseProgram(state->ui_program);
  glUniform1i(state->ui_texture, 0);

  // Stays empty: the sky shader makes its three corners from gl_VertexID, but a vertex array is
  // still bound for the draw.
  glGenVertexArrays(1, &state->sky_vao);

  glGenVertexArrays(1, &state->ui_vao);
  glGenBuffers(1, &state->ui_vertices);
  glGenBuffers(1, &state->ui_indices);
  // The vertex array remembers the index buffer and the attribute pointers set while it is bound,
  // so DrawUi has to bind only this one object and refill the buffers.
  glBindVertexArray(state->ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, state->ui_vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->ui_indices);
  // UI vertices are interleaved, one struct after another; offsetof finds each field, so
  // reordering UiVertex needs no change here.
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, color)));

  state->stroke_program =
      LinkProgram("", gles::kStrokeVertexShader, gles::kStrokeFragmentShader, error);
  if (state->stroke_program == 0) return nullptr;
  state->stroke_target_size = glGetUniformLocation(state->stroke_program, "u_target_size");
  state->stroke_flip_y = glGetUniformLocation(state->stroke_program, "u_flip_y");
  state->stroke_color = glGetUniformLocation(state->stroke_program, "u_color");
  glGenVertexArrays(1, &state->stroke_vao);
  glGenBuffers(1, &state->stroke_vertices);
  glGenBuffers(1, &state->stroke_indices);
  glBindVertexArray(state->stroke_vao);
  glBindBuffer(GL_ARRAY_BUFFER, state->stroke_vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->stroke_indices);
  {
    const GLsizei stroke_stride = sizeof(StrokeVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stroke_stride,
                          reinterpret_cast<const void*>(offsetof(StrokeVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stroke_stride,
                          reinterpret_cast<const void*>(offsetof(StrokeVertex, edge)));
    glEnableVertexAttribArray(2);
    // Four bytes scaled to 0..1 (255 becomes 1.0), unlike the UI colours, which are floats.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stroke_stride,
                          reinterpret_cast<const void*>(offsetof(StrokeVertex, color)));
  }

  glGenVertexArrays(1, &state->dynamic_vao);
  glGenBuffers(static_cast<GLsizei>(state->dynamic_buffers.size()), state->dynamic_buffers.data());
  // Uses the attribute numbers of the mesh shader, as ribbons and sprites are drawn with its
  // unskinned variants.
  glBindVertexArray(state->dynamic_vao);
  FloatAttribute(kPositionAttribute, state->dynamic_buffers[0], 3);
  FloatAttribute(kNormalAttribute, state->dynamic_buffers[1], 3);
  FloatAttribute(kUvAttribute, state->dynamic_buffers[2], 2);
  FloatAttribute(kColorAttribute, state->dynamic_buffers[3], 4);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->dynamic_buffers[4]);
  // Unbound so that a later index buffer binding does not end up in this vertex array.
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &state->white_texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, state->white_texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &state->bones_texture);
  glActiveTexture(GL_TEXTURE0 + kBonesUnit);
  glBindTexture(GL_TEXTURE_2D, state->bones_texture);
  // GL's default filter expects smaller levels, and without them the texture would count as
  // incomplete. Float textures of this format are not filterable either, so nearest is needed both
  // ways.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const Mat4 identity(1.0f);
  // A single identity bone gives the texture valid contents before the first skinned mesh arrives.
  state->UploadBones(std::span<const Mat4>(&identity, 1));
  // Lit programs have a shadow sampler even in views without shadows, so a small depth texture
  // exists from the start.
  state->EnsureShadowMap(16);
  // Creating the shadow map left its framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glActiveTexture(GL_TEXTURE0);

  // GL keeps an error until it is read, so one question covers all the calls above. An error left
  // over from before Create would count too.
  if (glGetError() != GL_NO_ERROR) {
    *error = "GL reported an error while the renderer was set up";
    return nullptr;
  }
  return std::unique_ptr<GlesRenderer>(new GlesRenderer(std::move(state)));
}

// The texture table includes the colour textures of render targets, so the loop over targets frees
// just their framebuffers and depth buffers.
GlesRenderer::~GlesRenderer() {
  State& s = *state_;
  for (auto& [id, mesh] : s.meshes) s.DeleteMesh(mesh);
  for (auto& [id, texture] : s.textures) glDeleteTextures(1, &texture.name);
  for (auto& [id, target] : s.targets) {
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteRenderbuffers(1, &target.depth);
  }
  for (MeshProgram& program : s.programs) {
    // The slots for depth with lit were never filled.
    if (program.program != 0) glDeleteProgram(program.program);
  }
  glDeleteProgram(s.sky_program);
  glDeleteProgram(s.ui_program);
  glDeleteVertexArrays(1, &s.sky_vao);
  glDeleteVertexArrays(1, &s.ui_vao);
  glDeleteBuffers(1, &s.ui_vertices);
  glDeleteBuffers(1, &s.ui_indices);
  glDeleteProgram(s.stroke_program);
  glDeleteVertexArrays(1, &s.stroke_vao);
  glDeleteBuffers(1, &s.stroke_vertices);
  glDeleteBuffers(1, &s.stroke_indices);
  glDeleteVertexArrays(1, &s.dynamic_vao);
  glDeleteBuffers(static_cast<GLsizei>(s.dynamic_buffers.size()), s.dynamic_buffers.data());
  glDeleteTextures(1, &s.white_texture);
  glDeleteTextures(1, &s.bones_texture);
  glDeleteTextures(1, &s.shadow_texture);
  glDeleteFramebuffers(1, &s.shadow_framebuffer);
  // The offscreen window buffers are made on first use and may not exist.
  if (s.window_framebuffer != 0) {
    glDeleteFramebuffers(1, &s.window_framebuffer);
    glDeleteRenderbuffers(1, &s.window_color);
    glDeleteRenderbuffers(1, &s.window_depth);
  }
}

MeshId GlesRenderer::CreateMesh(const MeshData& data) {
  GlMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(static_cast<GLsizei>(mesh.buffers.size()), mesh.buffers.data());
  // The entry goes into the table before the upload because UpdateMesh finds the mesh by its id.
  const MeshId id = state_->NewIdOf<MeshId>();
  state_->meshes.emplace(id, mesh);
  UpdateMesh(id, data);
  return id;
}

// Replaces the whole mesh, and the id stays valid. Data that fails validation, or an unknown id,
// changes nothing.
void GlesRenderer::UpdateMesh(MeshId id, const MeshData& data) {
  VELMORA_CHECK_OR_RETURN(data.Validate().empty());
  auto it = state_->meshes.find(id);
  VELMORA_CHECK_OR_RETURN(it != state_->meshes.end());
  GlMesh& mesh = it->second;
  mesh.has_normals = !data.normals.empty();
  mesh.has_colors = !data.colors.empty();
  mesh.has_bones = data.Has_bones();
  mesh.bounds = data.ComputeBounds();
  mesh.ranges = data.Ranges();
  // False for the upload from CreateMesh and true from then on, so stores allocated by later
  // updates are marked as changing often.
  const bool dynamic = mesh.uploads++ > 0;
  // Everything below, the index buffer included, is recorded in this vertex array.
  glBindVertexArray(mesh.vao);
  RefillArray(mesh.buffers[0], mesh.capacity[0], data.positions, dynamic);
  FloatAttribute(kPositionAttribute, mesh.buffers[0], 3);
  if (mesh.has_normals) {
    RefillArray(mesh.buffers[1], mesh.capacity[1], data.normals, dynamic);
    FloatAttribute(kNormalAttribute, mesh.buffers[1], 3);
  } else {
    // An earlier version of the mesh may have had normals; a pointer left enabled would go on
    // reading that old data. The same holds for the other optional arrays.
    glDisableVertexAttribArray(kNormalAttribute);
  }
  if (!data.uvs.empty()) {
    RefillArray(mesh.buffers[2], mesh.capacity[2], data.uvs, dynamic);
    FloatAttribute(kUvAttribute, mesh.buffers[2], 2);
  } else {
    glDisableVertexAttribArray(kUvAttribute);
  }
  if (mesh.has_colors) {
    RefillArray(mesh.buffers[3], mesh.capacity[3], data.colors, dynamic);
    FloatAttribute(kColorAttribute, mesh.buffers[3], 4);
  } else {
    glDisableVertexAttribArray(kColorAttribute);
  }
  if (mesh.has_bones) {
    RefillArray(mesh.buffers[4], mesh.capacity[4], data.bone_indices, dynamic);
    glEnableVertexAttribArray(kBoneIndexAttribute);
    glVertexAttribIPointer(kBoneIndexAttribute, 4, GL_UNSIGNED_SHORT, 0, nullptr);
    RefillArray(mesh.buffers[5], mesh.capacity[5], data.bone_weights, dynamic);
    FloatAttribute(kBoneWeightAttribute, mesh.buffers[5], 4);
  } else {
    glDisableVertexAttribArray(kBoneIndexAttribute);
    glDisableVertexAttribArray(kBoneWeightAttribute);
  }
  // With 65536 vertices the highest index is 65535, which just fits into 16 bits; one vertex more
  // needs 32-bit indices.
  const bool small = data.allow_16_bit_indices && data.positions.size() <= 65536;
  if (small) {
    std::vector<uint16_t> indices(data.indices.begin(), data.indices.end());
    RefillBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[6], mesh.capacity[6], indices.size() * 2,
                 indices.data(), dynamic);
    // DrawMeshItem derives type and byte offsets from this, so it has to change together with the
    // buffer's contents. An update may cross the limit in either direction.
    mesh.index_type = GL_UNSIGNED_SHORT;
  } else {
    RefillBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[6], mesh.capacity[6],
                 data.indices.size() * 4, data.indices.data(), dynamic);
    mesh.index_type = GL_UNSIGNED_INT;
  }
  glBindVertexArray(0);
}

// An unknown id is ignored, so destroying a mesh twice does no harm.
void GlesRenderer::DestroyMesh(MeshId id) {
  auto it = state_->meshes.find(id);
  if (it == state_->meshes.end()) return;
  state_->DeleteMesh(it->second);
  state_->meshes.erase(it);
}

// An unknown id gives default bounds.
Bounds GlesRenderer::MeshBounds(MeshId id) const {
  auto it = state_->meshes.find(id);
  return it == state_->meshes.end() ? Bounds{} : it->second.bounds;
}

namespace {

// Levels 1… of the bound texture from level 0's `pixels` (tightly packed, `channels`
// bytes a pixel): each texel the mean of the (up to) four texels it covers.
void UploadMipChain(int width, int height, int channels, const uint8_t* pixels) {
  std::vector<uint8_t> level(pixels, pixels + static_cast<std::size_t>(width) *
                                                  static_cast<std::size_t>(height) *
                                                  static_cast<std::size_t>(channels));
  std::vector<uint8_t> next;
  const GLenum format = channels == 1 ? GL_RED : GL_RGBA;
  // Runs until both sides are 1, as GL counts a texture as complete only with the full chain: 8x2
  // gives 4x1, 2x1 and 1x1.
  for (int index = 1; width > 1 || height > 1; ++index) {
    const int w = std::max(1, width / 2);
    const int h = std::max(1, height / 2);
    next.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                    static_cast<std::size_t>(channels),
                0);
    for (int y = 0; y < h; ++y) {
      // Once a side is down to 1, both rows or columns are the same one and simply count twice in
      // the mean.
      const int y0 = std::min(2 * y, height - 1);
      const int y1 = std::min(2 * y + 1, height - 1);
      for (int x = 0; x < w; ++x) {
        const int x0 = std::min(2 * x, width - 1);
        const int x1 = std::min(2 * x + 1, width - 1);
        for (int c = 0; c < channels; ++c) {
          const auto at = [&](int px, int py) {
            return static_cast<int>(
                level[(static_cast<std::size_t>(py) * width + px) * channels + c]);
          };
          const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
          // Adding 2 rounds to the nearest value instead of down: 10, 11, 11 and 11 add up to 43,
          // and 45 / 4 gives 11.
          next[(static_cast<std::size_t>(y) * w + x) * channels + c] =
              static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    glTexImage2D(GL_TEXTURE_2D, index, channels == 1 ? GL_R8 : GL_RGBA8, w, h, 0, format,
                 GL_UNSIGNED_BYTE, next.data());
    // The new level is the source of the next one, and the old memory is used again.
    level.swap(next);
    width = w;
    height = h;
  }
}

}  // namespace

TextureId GlesRenderer::CreateTexture(int width, int height, TextureFormat format,
                                      const void* pixels, const SamplerOptions& sampler) {
  VELMORA_CHECK(width > 0 && height > 0);
  GlTexture texture;
  texture.size = {width, height};
  texture.format = format;
  texture.sampler = sampler;
  glGenTextures(1, &texture.name);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture.name);
  // By default GL expects rows to start on multiples of 4 bytes; single-channel rows of, say, 5
  // pixels are packed tightly and would be read askew.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool r8 = format == TextureFormat::R8;
  // Null pixels allocate storage with undefined contents, which is how CreateRenderTarget uses it.
  glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, width, height, 0, r8 ? GL_RED : GL_RGBA,
               GL_UNSIGNED_BYTE, pixels);
  if (r8) {
    // Coverage: white with the byte as alpha, so every shader treats it as a mask.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  }
  const GLint mag = sampler.linear ? GL_LINEAR : GL_NEAREST;
  // Smaller levels matter only when shrinking, so only this filter has mipmap forms. Choosing one
  // obliges the code below to fill the whole chain.
  const GLint min = sampler.mipmaps
                        ? (sampler.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                        : mag;
  const GLint wrap = sampler.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (sampler.mipmaps) {
    // The chain is filtered here from the given pixels: the driver's own mipmap
    // generation may first compile a program, which costs more than the filtering.
    if (pixels != nullptr) {
      UploadMipChain(width, height, r8 ? 1 : 4, static_cast<const uint8_t*>(pixels));
    } else {
      // Nothing to filter yet, but the call allocates the smaller levels and so makes the texture
      // complete.
      glGenerateMipmap(GL_TEXTURE_2D);
    }
  }
  const TextureId id = state_->NewIdOf<TextureId>();
  state_->textures.emplace(id, texture);
  return id;
}

// Overwrites a rectangle in place; size and format stay as created. The pixels must have the
// texture's own format, packed tightly.
void GlesRenderer::UpdateTexture(TextureId id, int x, int y, int width, int height,
                                 const void* pixels) {
  auto it = state_->textures.find(id);
  VELMORA_CHECK_OR_RETURN(it != state_->textures.end());
  const GlTexture& texture = it->second;
  VELMORA_CHECK_OR_RETURN(x >= 0 && y >= 0 && width >= 0 && height >= 0 &&
                          x + width <= texture.size.x && y + height <= texture.size.y);
  // An empty rectangle inside the texture is valid and costs nothing, not even new smaller levels.
  if (width == 0 || height == 0) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height,
                  texture.format == TextureFormat::R8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // The smaller levels still show the old pixels, so the whole chain is rebuilt, even after a
  // change of one pixel.
  if (texture.sampler.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlesRenderer::DestroyTexture(TextureId id) {
  auto it = state_->textures.find(id);
  if (it == state_->textures.end()) return;
  VELMORA_CHECK(it->second.owner ==
                RenderTargetId::Null);  // a render target's texture goes with its target
  glDeleteTextures(1, &it->second.name);
  state_->textures.erase(it);
}

// An unknown id gives a size of 0x0.
IVec2 GlesRenderer::TextureSize(TextureId id) const {
  auto it = state_->textures.find(id);
  return it == state_->textures.end() ? IVec2(0) : it->second.size;
}

// A colour texture and a depth buffer behind one framebuffer. The texture gets its own id and can
// be sampled like any other.
RenderTargetId GlesRenderer::CreateRenderTarget(int width, int height) {
  VELMORA_CHECK(width > 0 && height > 0);
  GlTarget target;
  target.size = {width, height};
  target.texture = CreateTexture(width, height, TextureFormat::Rgba8, nullptr);
  const RenderTargetId id = state_->NewIdOf<RenderTargetId>();
  GlTexture& texture = state_->textures[target.texture];
  // Marks the texture as belonging to the target, which DestroyTexture checks.
  texture.owner = id;
  glGenRenderbuffers(1, &target.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            target.depth);
  VELMORA_CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE);
  // Drawing methods bind what they need through Bind; this just avoids leaving the new target
  // bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  state_->targets.emplace(id, target);
  return id;
}

void GlesRenderer::DestroyRenderTarget(RenderTargetId id) {
  auto it = state_->targets.find(id);
  if (it == state_->targets.end()) return;
  glDeleteFramebuffers(1, &it->second.framebuffer);
  glDeleteRenderbuffers(1, &it->second.depth);
  // Removed here directly, since DestroyTexture insists that a texture has no owner.
  auto texture = state_->textures.find(it->second.texture);
  if (texture != state_->textures.end()) {
    glDeleteTextures(1, &texture->second.name);
    state_->textures.erase(texture);
  }
  state_->targets.erase(it);
}

TextureId GlesRenderer::RenderTargetTexture(RenderTargetId id) const {
  auto it = state_->targets.find(id);
  return it == state_->targets.end() ? TextureId::Null : it->second.texture;
}

// The window's size is the one given to the latest BeginFrame; an unknown target gives 0x0.
IVec2 GlesRenderer::RenderTargetSize(RenderTargetId id) const {
  if (id == RenderTargetId::Window) return state_->framebuffer_size;
  auto it = state_->targets.find(id);
  return it == state_->targets.end() ? IVec2(0) : it->second.size;
}

// Starts a frame; frames do not nest. The size given here is what Bind uses for the window until
// the next frame.
void GlesRenderer::BeginFrame(IVec2 framebuffer_size) {
  VELMORA_CHECK(!state_->in_frame);
  state_->in_frame = true;
  state_->framebuffer_size = framebuffer_size;
  state_->stats = {};
}

// Draws one camera's picture. The order of the steps matters: the shadow map first, because it
// uses another framebuffer, then target, clear and sky, then the sorted geometry over it.
void GlesRenderer::RenderView(const ViewDesc& view, const DrawList& draws) {
  State& s = *state_;
  VELMORA_CHECK(s.in_frame);
  // Makes the uniforms loaded for the previous view stale in every program at once.
  ++s.view_serial;
  ++s.stats.views;
  // The inverse of the view matrix places the camera in the world: its fourth column is the
  // position, its third the direction of view.
  const Mat4 camera = glm::inverse(view.view);
  const Vec3 camera_position = Vec3(camera[3]);
  const Vec3 camera_forward = glm::normalize(Vec3(camera[2]));

  // The shadow-casting light and its view-projection.
  const int light_count = std::min<int>(static_cast<int>(view.lights.size()), kMaxLights);
  // There is a single shadow map, so the first light that asks for shadows gets it. Lights past
  // the limit are not considered, as the shader does not see them.
  int shadow_light = -1;
  if (view.shadows.enabled) {
    for (int i = 0; i < light_count; ++i) {
      if (view.lights[i].shadows) {
        shadow_light = i;
        break;
      }
    }
  }
  Mat4 light_view_projection(1.0f);
  if (shadow_light >= 0) {
    const LightDesc& light = view.lights[shadow_light];
    const Vec3 direction =
        glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : axis::kForward;
    if (light.type == LightType::Spot) {
      // The projection is two degrees wider than the cone, so 60 becomes 62 and lookups at the rim
      // stay inside the map. The near plane grows with the range: 10 gives 0.05, while 2 would
      // give 0.01 and is raised to 0.02.
      const float range = std::max(light.range, 0.1f);
      light_view_projection =
          PerspectiveProjection(std::clamp(light.spot_angle + 2.0f, 1.0f, 170.0f), 1.0f,
                                std::max(range * 0.005f, 0.02f), range) *
          ViewMatrix(light.position, LookRotation(direction));
    } else {
      // A directional light covers a box near the camera. With extent 20 the box is centred 10
      // units ahead of the camera and 40 wide, and the light's eye sits 40 units back with a depth
      // of 80, so the centre lies in the middle of that depth.
      const float extent = std::max(view.shadows.directional_extent, 0.1f);
      const Vec3 focus = camera_position + camera_forward * extent * 0.5f;
      light_view_projection =
          OrthographicProjection(extent, 1.0f, 0.0f, extent * 4.0f) *
          ViewMatrix(focus - direction * extent * 2.0f, LookRotation(direction));
    }
    s.ShadowPass(view, draws, light_view_projection);
  }
  // Turns clip coordinates of -1..1 into texture coordinates and depth of 0..1, so that -1 becomes
  // 0 and 0 becomes 0.5.
  const Mat4 texture_from_clip =
      glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  const Mat4 shadow_matrix = texture_from_clip * light_view_projection;
  const float shadow_strength = glm::clamp(view.shadows.strength, 0.0f, 1.0f);

  const BoundTarget target = s.Bind(view.target);
  const Vec4 vp = glm::clamp(view.viewport, 0.0f, 1.0f);
  const int x = static_cast<int>(std::lround(vp.x * target.size.x));
  const int bottom = static_cast<int>(std::lround(vp.y * target.size.y));
  const int width = static_cast<int>(std::lround(vp.z * target.size.x));
  const int height = static_cast<int>(std::lround(vp.w * target.size.y));
  // The camera's rectangle counts from the bottom, but a render target stores its top row first.
  // With height 100, bottom 50 and height 25, the rectangle starts at 100 - 50 - 25 = 25.
  const int y = target.flip_y ? target.size.y - bottom - height : bottom;
  if (width <= 0 || height <= 0) return;
  glViewport(x, y, width, height);
  // A clear ignores the viewport but obeys the scissor, so this keeps one camera's clear out of
  // the rectangles of the others.
  glScissor(x, y, width, height);
  glEnable(GL_SCISSOR_TEST);
  // The clear below is also subject to the write masks, so they are opened first.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  switch (view.clear_mode) {
    case ClearMode::Solid_color:
      glClearColor(view.clear_color.r, view.clear_color.g, view.clear_color.b, view.clear_color.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::Sky:
    case ClearMode::Depth_only:
      // For the sky, colour needs no clear because the sky triangle covers the whole rectangle.
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::Nothing:
      break;
  }
  // Mirrors the picture vertically for render targets. The mirror reverses the winding, which
  // DrawMeshItem evens out through its flip_y.
  const Mat4 flip = glm::scale(Mat4(1.0f), Vec3(1.0f, target.flip_y ? -1.0f : 1.0f, 1.0f));
  const Mat4 view_projection = flip * view.projection * view.view;

  if (view.clear_mode == ClearMode::Sky) {
    // With the depth test off GL writes no depth either, so everything drawn later lands in front
    // of the sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(s.sky_program);
    // Inverts the matrix with the flip in it, so that the direction found for a pixel is right on
    // flipped targets too.
    const Mat4 inverse = glm::inverse(view_projection);
    glUniformMatrix4fv(s.sky_inverse_view_projection, 1, GL_FALSE, &inverse[0][0]);
    glUniform4fv(s.sky_top, 1, &view.sky_top_color.x);
    glUniform4fv(s.sky_horizon, 1, &view.sky_horizon_color.x);
    glBindVertexArray(s.sky_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  s.BuildDynamic(view, draws, camera_position);

  // Sort: render queue, then transparent geometry back to front.
  s.draws.clear();
  for (uint32_t i = 0; i < draws.meshes.size(); ++i) {
    const DrawItem& item = draws.meshes[i];
    if (!LayerInMask(item.layer, view.culling_mask)) continue;
    auto it = s.meshes.find(item.mesh);
    if (it == s.meshes.end()) continue;
    const bool skinned = it->second.has_bones && !item.bones.empty();
    // Culls against the view as it is drawn, flip included; mirrored y planes only change places.
    if (!skinned && OutsideClip(view_projection * item.world, it->second.bounds)) continue;
    const Material* material = item.material != nullptr ? item.material : s.error_material.get();
    // The sort uses the centre of the bounds, brought into world space.
    const Vec3 center = Vec3(item.world * Vec4(it->second.bounds.Center(), 1.0f));
    s.draws.push_back({false, i, material, material->Render_queue(), material->Is_transparent(),
                       glm::dot(center - camera_position, camera_forward)});
  }
  for (uint32_t i = 0; i < s.dynamic_ranges.size(); ++i) {
    const DynamicRange& range = s.dynamic_ranges[i];
    const Material* material = range.material != nullptr ? range.material : s.error_material.get();
    // A dynamic range has no bounds, so the first vertex it draws stands for its distance.
    const Vec3 center = s.dynamic.positions[s.dynamic.indices[range.first_index]];
    s.draws.push_back({true, i, material, material->Render_queue(), material->Is_transparent(),
                       glm::dot(center - camera_position, camera_forward)});
  }
  std::stable_sort(s.draws.begin(), s.draws.end(), [](const Draw& a, const Draw& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.transparent && b.transparent) return a.distance > b.distance;
    return false;
  });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Bound once for the whole loop: materials use unit 0 and bones unit 2, so nothing below
  // replaces it.
  glActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
  glBindTexture(GL_TEXTURE_2D, s.shadow_texture);
  for (const Draw& draw : s.draws) {
    const Material& material = *draw.material;
    if (draw.transparent) {
      glEnable(GL_BLEND);
      // Alpha gets its own factors so that the target's opacity adds up properly. Half-transparent
      // over opaque gives 0.5 + 0.5 * 1 = 1; with the colour factors it would be 0.5 * 0.5 + 0.5 =
      // 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // Transparent surfaces are hidden by nearer opaque ones but do not hide one another, so
      // those behind them are not cut out.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    if (draw.dynamic) {
      const DynamicRange& range = s.dynamic_ranges[draw.index];
      MeshProgram& program = s.programs[material.Is_lit() ? kVariantLit : 0];
      glUseProgram(program.program);
      glUniformMatrix4fv(program.view_projection, 1, GL_FALSE, &view_projection[0][0]);
      s.LoadViewUniforms(program, view, camera_position, shadow_light, shadow_matrix);
      s.LoadMaterial(program, material, range.texture,
                     range.receive_shadows ? shadow_strength : 0.0f, EffectiveColor(material));
      // Ribbons and sprites are seen from both sides, so the shader has to turn the normal towards
      // the eye. This comes after LoadMaterial, which writes the material's own value.
      if (program.double_sided >= 0) glUniform1i(program.double_sided, 1);
      // BuildDynamic has already put these vertices into world space, so world and normal matrices
      // are identities.
      const Mat4 identity(1.0f);
      glUniformMatrix4fv(program.world, 1, GL_FALSE, &identity[0][0]);
      if (program.normal_matrix >= 0) {
        const Mat3 identity3(1.0f);
        glUniformMatrix3fv(program.normal_matrix, 1, GL_FALSE, &identity3[0][0]);
      }
      // With culling off, the winding and the flip of the target do not matter here, and
      // glFrontFace need not be set.
      glDisable(GL_CULL_FACE);
      glBindVertexArray(s.dynamic_vao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.index_count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(range.first_index) * 4));
      ++s.stats.draw_calls;
      s.stats.triangles += range.index_count / 3;
      continue;
    }
    const DrawItem& item = draws.meshes[draw.index];
    // The entry exists, because the collecting loop kept only items whose mesh was in the table.
    const GlMesh& mesh = s.meshes.at(item.mesh);
    const bool skinned = mesh.has_bones && !item.bones.empty();
    MeshProgram& program =
        s.programs[(material.Is_lit() ? kVariantLit : 0) | (skinned ? kVariantSkinned : 0)];
    glUseProgram(program.program);
    glUniformMatrix4fv(program.view_projection, 1, GL_FALSE, &view_projection[0][0]);
    s.LoadViewUniforms(program, view, camera_position, shadow_light, shadow_matrix);
    s.LoadMaterial(program, material, TextureId::Null,
                   item.receive_shadows ? shadow_strength : 0.0f, EffectiveColor(material));
    // All skinned items share one bone texture, so the palette goes up just before its own draw.
    if (skinned) s.UploadBones(item.bones);
    // The item can ask for both sides even when its material does not; the override has to follow
    // LoadMaterial.
    if (item.double_sided && program.double_sided >= 0) glUniform1i(program.double_sided, 1);
    if (material.Double_sided() || item.double_sided) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    }
    s.DrawMeshItem(program, mesh, item, target.flip_y);
  }
  // A closed depth mask would make the next depth clear do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

// Draws the commands of the list in order, without depth, so later ones cover earlier ones.
void GlesRenderer::DrawUi(const UiDrawList& list, RenderTargetId target_id) {
  State& s = *state_;
  VELMORA_CHECK(s.in_frame);
  if (list.commands.empty() || list.indices.empty()) return;
  const BoundTarget target = s.Bind(target_id);
  glViewport(0, 0, target.size.x, target.size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(s.ui_program);
  // A list may be laid out for another size than the target's and is then stretched to fit.
  // Without a size of its own its units are the target's pixels.
  const Vec2 size =
      list.target_size.x > 0 && list.target_size.y > 0 ? Vec2(list.target_size) : Vec2(target.size);
  glUniform2f(s.ui_target_size, size.x, size.y);
  glUniform1f(s.ui_flip_y, target.flip_y ? -1.0f : 1.0f);
  glBindVertexArray(s.ui_vao);
  UploadBuffer(GL_ARRAY_BUFFER, s.ui_vertices, list.vertices.size() * sizeof(UiVertex),
               list.vertices.data(), GL_STREAM_DRAW);
  UploadBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ui_indices, list.indices.size() * 4, list.indices.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  // Pixels of the list map onto the target's pixels by this scale.
  const Vec2 scale = Vec2(target.size) / size;
  for (const UiDrawCommand& command : list.commands) {
    // Added in 64 bits so that the sum cannot wrap: 4294967290 + 10 would come out as 4 in 32 bits
    // and pass the test.
    const bool in_list =
        static_cast<uint64_t>(command.first_index) + command.index_count <= list.indices.size();
    VELMORA_CHECK(in_list);
    if (!in_list || command.index_count == 0) continue;
    if (command.has_clip) {
      const Vec4 r = command.clip_rect;
      // The clip rectangle is rounded outwards, so no partly covered pixel is lost. At scale 1, x
      // = 10.4 with width 5.2 runs from 10 to 16 and gives a width of 6.
      const int cx = static_cast<int>(std::floor(r.x * scale.x));
      const int cw = std::max(0, static_cast<int>(std::ceil((r.x + r.z) * scale.x)) - cx);
      const int top = static_cast<int>(std::floor(r.y * scale.y));
      const int ch = std::max(0, static_cast<int>(std::ceil((r.y + r.w) * scale.y)) - top);
      glEnable(GL_SCISSOR_TEST);
      // GL counts the window's rows from the bottom: with height 100, top 10 and height 20 the
      // scissor starts at 70. Render targets keep their top row first and take `top` as it is.
      glScissor(cx, target.flip_y ? top : target.size.y - top - ch, cw, ch);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    auto it = s.textures.find(command.texture);
    // Commands without a known texture sample white and show their plain vertex colours.
    glBindTexture(GL_TEXTURE_2D, it != s.textures.end() ? it->second.name : s.white_texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.index_count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(command.first_index) * 4));
    ++s.stats.draw_calls;
    s.stats.triangles += command.index_count / 3;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Draws antialiased strokes in pixels of the target. Blending is what makes the shader's coverage
// show as soft edges.
void GlesRenderer::DrawStrokes(const StrokeDrawList& list, RenderTargetId target_id) {
  State& s = *state_;
  VELMORA_CHECK(s.in_frame);
  const StrokeGeometry& geometry = list.geometry;
  if (list.commands.empty() || geometry.indices.empty()) return;
  const BoundTarget target = s.Bind(target_id);
  glViewport(0, 0, target.size.x, target.size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(s.stroke_program);
  glUniform2f(s.stroke_target_size, static_cast<float>(target.size.x),
              static_cast<float>(target.size.y));
  glUniform1f(s.stroke_flip_y, target.flip_y ? -1.0f : 1.0f);
  glBindVertexArray(s.stroke_vao);
  // A list with a revision that is already in the buffers is drawn without an upload, so whoever
  // changes the geometry has to change the revision too. Revision 0 is uploaded each time.
  if (list.revision == 0 || list.revision != s.stroke_revision) {
    UploadBuffer(GL_ARRAY_BUFFER, s.stroke_vertices,
                 geometry.vertices.size() * sizeof(StrokeVertex), geometry.vertices.data(),
                 GL_DYNAMIC_DRAW);
    UploadBuffer(GL_ELEMENT_ARRAY_BUFFER, s.stroke_indices, geometry.indices.size() * 4,
                 geometry.indices.data(), GL_DYNAMIC_DRAW);
    s.stroke_revision = list.revision;
  }
  // The material colour is a uniform, so it can change from frame to frame while the geometry
  // stays in the buffers.
  for (const StrokeDrawCommand& command : list.commands) {
    const bool in_list =
        static_cast<uint64_t>(command.first_index) + command.index_count <= geometry.indices.size();
    VELMORA_CHECK(in_list);
    if (!in_list || command.index_count == 0) continue;
    // A null material leaves the vertex colours as they are.
    const Vec4 color = command.material != nullptr ? EffectiveColor(*command.material) : Vec4(1.0f);
    glUniform4f(s.stroke_color, color.r, color.g, color.b, color.a);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.index_count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(command.first_index) * 4));
    ++s.stats.draw_calls;
    s.stats.triangles += command.index_count / 3;
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Closes the frame and publishes its statistics. The flush hands the commands to the driver
// without waiting for them; no buffers are swapped here.
void GlesRenderer::EndFrame() {
  VELMORA_CHECK(state_->in_frame);
  state_->in_frame = false;
  state_->last_stats = state_->stats;
  glFlush();
}

FrameStats GlesRenderer::Last_frame_stats() const { return state_->last_stats; }

// Returns the target's pixels as RGBA, top row first. GL completes the drawing before it before
// the read returns, so this can stall. It may be called outside a frame, and the window then has
// the size of the latest BeginFrame.
Image GlesRenderer::ReadPixels(RenderTargetId target_id) {
  State& s = *state_;
  const BoundTarget target = s.Bind(target_id);
  Image image;
  image.width = target.size.x;
  image.height = target.size.y;
  // An empty target comes back as an image without pixels.
  if (image.Empty()) return image;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  if (!target.flip_y) {
    // The window's rows run bottom first; images run top first.
    const size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3, and the
    // middle row stays.
    for (int y = 0; y < image.height / 2; ++y) {
      uint8_t* a = &image.pixels[y * row];
      uint8_t* b = &image.pixels[(image.height - 1 - y) * row];
      std::memcpy(swap.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, swap.data(), row);
    }
  }
  return image;
}

// Waits until the GPU has carried out all commands, whereas the flush in EndFrame only sends them
// off.
void GlesRenderer::Finish() { glFinish(); }

}  // namespace velmora::engine::render
