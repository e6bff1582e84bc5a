/*
 * Creates an OpenGL ES 3 context that needs no window, trying Mesa's surfaceless platform first
 * and the default display with a small pbuffer second. Both attempts run through CreateOn, which
 * initialises the display, picks a configuration, creates the context and makes it current before
 * handing it out. The returned object owns the context and its surface, but not the display
 * connection. A step that fails in CreateOn gives null and a fixed text for the caller.
 */
#include "engine/render/gles/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>

namespace velmora::engine::render {

namespace {

// Owns the context and, on the pbuffer path, the surface. On the surfaceless path surface_ is
// EGL_NO_SURFACE, and MakeCurrent then binds the context with no surface at all.
class EglHeadlessContext final : public GlContext {
 public:
  EglHeadlessContext(EGLDisplay display, EGLContext context, EGLSurface surface)
      : display_(display), context_(context), surface_(surface) {}
  ~EglHeadlessContext() override {
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    eglDestroyContext(display_, context_);
    // The display stays initialised for the life of the process: terminating it
    // unloads the driver (which leaks inside Mesa) and a later context would
    // only load it again.
  }
  bool MakeCurrent() override {
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
  }
  bool Has_window_surface() const override { return false; }
  std::string Renderer_name() const override {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name != nullptr ? name : "";
  }

 private:
  EGLDisplay display_;
  EGLContext context_;
  EGLSurface surface_;
};

// Matches whole words of a space-separated list. A plain substring search would take "EGL_foo_bar"
// as proof of "EGL_foo"; here the character before and the one after the match must be a space or
// an end of the list. A null list has no extensions.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
  }
  return false;
}

void SetError(std::string* error, const char* text) {
  if (error != nullptr) *error = text;
}

// Context on `display`; `pbuffer` asks for a 16x16 pbuffer surface where the
// display cannot go surfaceless.
std::unique_ptr<GlContext> CreateOn(EGLDisplay display, bool pbuffer, std::string* error) {
  EGLint major = 0, minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
    SetError(error, "EGL display cannot be initialised");
    return nullptr;
  }
  if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
    eglTerminate(display);
    SetError(error, "EGL has no OpenGL ES");
    return nullptr;
  }
  // The surface type is given even when it is 0, because EGL otherwise assumes a window-capable
  // configuration, which a surfaceless display need not offer.
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE,
                                      EGL_OPENGL_ES3_BIT,
                                      EGL_SURFACE_TYPE,
                                      pbuffer ? EGL_PBUFFER_BIT : 0,
                                      EGL_RED_SIZE,
                                      8,
                                      EGL_GREEN_SIZE,
                                      8,
                                      EGL_BLUE_SIZE,
                                      8,
                                      EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (eglChooseConfig(display, config_attributes, &config, 1, &count) != EGL_TRUE || count < 1) {
    eglTerminate(display);
    SetError(error, "EGL has no OpenGL ES 3 configuration");
    return nullptr;
  }
  const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                       EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    SetError(error, "EGL cannot create an OpenGL ES 3.0 context");
    return nullptr;
  }
  EGLSurface surface = EGL_NO_SURFACE;
  if (pbuffer) {
    const EGLint surface_attributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surface_attributes);
    if (surface == EGL_NO_SURFACE) {
      eglDestroyContext(display, context);
      eglTerminate(display);
      SetError(error, "EGL cannot create a pbuffer surface");
      return nullptr;
    }
  }
  auto result = std::make_unique<EglHeadlessContext>(display, context, surface);
  // From here the unique_ptr owns the context and surface, so a refusal frees both when `result`
  // goes out of scope.
  if (!result->MakeCurrent()) {
    SetError(error, "EGL cannot make the OpenGL ES context current");
    return nullptr;
  }
  return result;
}

}  // namespace

std::unique_ptr<GlContext> CreateHeadlessGlContext(std::string* error) {
  // Asking without a display gives the client extensions, which are known before any display is
  // opened. EGL may answer null; HasExtension takes that as none.
  const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(client_extensions, "EGL_MESA_platform_surfaceless")) {
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display != nullptr) {
      EGLDisplay display =
          get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (display != EGL_NO_DISPLAY) {
        // This reason is dropped: a failure here only leads on to the default display, whose own
        // error is the one reported.
        std::string surfaceless_error;
        if (auto context = CreateOn(display, false, &surfaceless_error)) return context;
      }
    }
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY) {
    SetError(error, "no EGL display");
    return nullptr;
  }
  return CreateOn(display, true, error);
}

}  // namespace velmora::engine::render
