/*
 * Error and extension queries on the current GL context, which must exist before either is called.
 */
#include "engine/render/GL.h"

#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace Engine::GL {

bool CheckErrors(const char* where) {
  bool ok = true;
  // Each glGetError call hands back and clears one flag, so it is called until none remain.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    Log::Errorf("GL error 0x{:x} in {}", static_cast<unsigned>(e), where);
    ok = false;
  }
  return ok;
}

bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    // Compares whole names, so a longer name with the same start does not match.
    if (ext && std::strcmp(ext, name) == 0) return true;
  }
  return false;
}

}  // namespace Engine::GL
