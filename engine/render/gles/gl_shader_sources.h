#pragma once

// GLSL ES 3.00 sources of the GLES backend (private to engine/render/gles).
// The mesh shaders are compiled per variant with SKINNED, LIT and DEPTH_ONLY
// defines inserted after the version line.

namespace velmora::engine::render::gles {

extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
extern const char* const kDepthFragmentShader;
extern const char* const kSkyVertexShader;
extern const char* const kSkyFragmentShader;
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;
extern const char* const kStrokeVertexShader;
extern const char* const kStrokeFragmentShader;

}  // namespace velmora::engine::render::gles
