#pragma once
#include <memory>
#include <string>

namespace Engine {

// An OpenGL ES 3.0 context without any window: EGL's surfaceless platform (Mesa llvmpipe on
// CI machines). Everything is drawn into framebuffer objects, exactly as in window mode.
class HeadlessContext {
 public:
  // Null (with the reason logged) when no EGL device can give a GLES 3 context.
  static std::unique_ptr<HeadlessContext> Create();
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  bool MakeCurrent();
  const std::string& rendererName() const { return renderer_; }

 private:
  HeadlessContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::string renderer_;
};

}  // namespace Engine
