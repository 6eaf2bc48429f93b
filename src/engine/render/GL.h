#pragma once
// The one place that includes the OpenGL ES 3.0 headers, so desktop and phone builds agree.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

namespace Engine::GL {

// Logs any pending GL errors with `where`; returns false when there were some.
bool CheckErrors(const char* where);
// True when the current context lists the extension.
bool HasExtension(const char* name);

}  // namespace Engine::GL
