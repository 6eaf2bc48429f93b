#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/GL.h"
#include "engine/render/Texture.h"

namespace Engine {

enum class RenderTextureFormat { RGBA8, RGBA16F, Depth };

// An offscreen target: a framebuffer with a colour texture (or multisampled colour buffer) and
// depth. Cameras draw into one for icons and previews; the renderer draws every frame into them.
class RenderTexture {
 public:
  // samples > 1 gives a multisampled target (resolve it with BlitTo before reading).
  // Depth format: a depth texture only, compared in shaders (shadow maps).
  RenderTexture(int width, int height, RenderTextureFormat format = RenderTextureFormat::RGBA8,
                bool depth = true, int samples = 0);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  bool valid() const { return valid_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }
  RenderTextureFormat format() const { return format_; }
  GLuint framebuffer() const { return fbo_; }
  // The colour texture (the depth texture for Depth targets); 0 for multisampled targets.
  GLuint texture() const { return format_ == RenderTextureFormat::Depth ? depthTexture_ : colorTexture_; }
  // A texture handle for materials and the interface (icons).
  TexturePtr AsTexture();

  void Bind() const;
  // Copies colour (and depth when asked) into `target`, resolving multisampling.
  void BlitTo(const RenderTexture& target, bool depth = false) const;
  // RGBA8 pixels, top row first (GL reads bottom-up; this flips so images come out upright).
  std::vector<uint8_t> ReadPixels() const;

 private:
  int width_, height_;
  RenderTextureFormat format_;
  int samples_;
  bool valid_ = false;
  GLuint fbo_ = 0, colorTexture_ = 0, colorBuffer_ = 0, depthBuffer_ = 0, depthTexture_ = 0;
  TexturePtr wrapper_;
};

}  // namespace Engine
