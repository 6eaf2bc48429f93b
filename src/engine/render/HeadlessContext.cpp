/*
 * Brings up an OpenGL ES 3 context on EGL's surfaceless platform. Create goes through display,
 * initialisation, API, config and context in that order, since each step needs the one before, and
 * logs the reason when one fails. Once the display and context are handed to the object, its
 * destructor undoes them in reverse. In address sanitizer builds the driver's libraries are also
 * pinned in memory.
 */
#include "engine/render/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#if defined(__SANITIZE_ADDRESS__)
// Set by whichever way the compiler reports the address sanitizer. The __has_feature test below is
// nested because compilers without it could not parse it in a combined condition.
#define ORVIK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVIK_LEAK_CHECKED 1
#endif
#endif

#if ORVIK_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>
#endif

#include "engine/core/Log.h"
#include "engine/render/GL.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace Engine {

namespace {

EGLDisplay OpenSurfacelessDisplay() {
  // EGL 1.5 entry point first, then the extension one older loaders offer.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYPROC>(eglGetProcAddress("eglGetPlatformDisplay"));
  // A missing entry point and a failed call both fall through to the extension version.
  if (getPlatformDisplay) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY) return d;
  }
  auto getPlatformDisplayExt =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplayExt) {
    EGLDisplay d = getPlatformDisplayExt(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY) return d;
  }
  return EGL_NO_DISPLAY;
}

#if ORVIK_LEAK_CHECKED
// LeakSanitizer looks for leaks at exit, after eglTerminate has unloaded the driver; frames in
// an unloaded library have no module name, so the sanitizer suppressions for the driver's own
// allocations could not match them. Pinned, its libraries stay mapped until the process ends.
void PinDriverLibraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        // The main program is listed with an empty name, which matches none of the parts.
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        for (std::string_view part : {"_dri.so", "libgallium", "libLLVM", "mesa", "libglapi"})
          if (name.find(part) != std::string_view::npos) {
            // The names are copied out and opened after the walk, so the loader is not called back
            // into while it lists its libraries.
            static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            break;
          }
        // Zero continues the walk; any other value would end it.
        return 0;
      },
      &names);
  // RTLD_NOLOAD finds only what is already mapped, and RTLD_NODELETE keeps it there. The handles
  // are dropped, as nothing is ever to be closed.
  for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::Create() {
  EGLDisplay display = OpenSurfacelessDisplay();
  if (display == EGL_NO_DISPLAY) {
    Log::Error("EGL: no surfaceless display (is Mesa's EGL installed?)");
    return nullptr;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    Log::Errorf("EGL: initialise failed (0x{:x})", static_cast<unsigned>(eglGetError()));
    return nullptr;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    Log::Error("EGL: OpenGL ES is not available");
    // From here until the object takes over, each failure path must terminate the display itself.
    eglTerminate(display);
    return nullptr;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig succeeds even when nothing matches, so the count has to be checked too.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
    // Surfaceless contexts need no surface type; some drivers list configs only that way.
    const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    if (!eglChooseConfig(display, anyAttribs, &config, 1, &count) || count == 0) {
      Log::Error("EGL: no GLES 3 config");
      eglTerminate(display);
      return nullptr;
    }
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    Log::Errorf("EGL: cannot create a GLES 3 context (0x{:x})", static_cast<unsigned>(eglGetError()));
    eglTerminate(display);
    return nullptr;
  }
#if ORVIK_LEAK_CHECKED
  // Comes after context creation, when the driver is loaded; the walk would not see libraries
  // mapped later.
  PinDriverLibraries();
#endif
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<HeadlessContext> out(new HeadlessContext());
  out->display_ = display;
  out->context_ = context;
  if (!out->MakeCurrent()) {
    Log::Error("EGL: cannot make the context current without a surface");
    // The destructor of out releases the context and the display here.
    return nullptr;
  }
  // glGetString needs a current context, so this follows MakeCurrent; a null result must not reach
  // std::string.
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  out->renderer_ = name ? name : "unknown";
  return out;
}

// Binds the context to the calling thread. With no surface there is no default framebuffer to draw
// into, so callers must bind their own framebuffer object.
bool HeadlessContext::MakeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

HeadlessContext::~HeadlessContext() {
  if (!display_) return;
  // Unbound first, because destroying a context that is still current only marks it for deletion.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display_, static_cast<EGLContext>(context_));
  eglTerminate(display_);
  eglReleaseThread();  // the driver's per-thread state, else it outlives us
}

}  // namespace Engine
