#pragma once

// An OpenGL ES 3.0 context. The headless one (EGL, Mesa's surfaceless platform)
// has no window surface: a renderer on it draws target 0 into an offscreen
// framebuffer (GlesRendererOptions::offscreen_window).

#include <memory>
#include <string>

namespace velmora::engine::render {

class GlContext {
 public:
  virtual ~GlContext() = default;
  // Makes this context current on the calling thread; false when EGL refuses.
  virtual bool MakeCurrent() = 0;
  virtual bool Has_window_surface() const = 0;
  // GL_RENDERER of the context, for logs ("llvmpipe ...").
  virtual std::string Renderer_name() const = 0;
};

// A current GLES 3.0 context without a window. Null with a fixed reason in
// `error` (may be null) when no EGL display or GLES 3 context can be had.
std::unique_ptr<GlContext> CreateHeadlessGlContext(std::string* error);

}  // namespace velmora::engine::render
