/*
 * Creates, binds, resolves and reads back offscreen framebuffers. The constructor picks the
 * storage once from format and sample count: a depth texture, a colour texture, or a multisampled
 * renderbuffer that shaders cannot sample. Multisampled colour therefore goes through BlitTo into
 * a single-sampled target before ReadPixels or a shader can use it. BlitTo and ReadPixels leave
 * framebuffer 0 bound, so Bind must come again before further drawing into a target.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

// Sizes below 1 become 1. A sample count of 1 or less is stored as 0, so samples_ doubles as the
// multisampling flag: 4 stays 4, 1 becomes 0.
RenderTexture::RenderTexture(int width, int height, RenderTextureFormat format, bool depth, int samples)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), samples_(samples > 1 ? samples : 0) {
  // Bound again at the end, so making a target in the middle of a pass does not redirect that
  // pass. Texture and renderbuffer bindings are not put back.
  GLint prev = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (format_ == RenderTextureFormat::Depth) {
    glGenTextures(1, &depthTexture_);
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width_, height_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling gives the result of comparing a reference depth with the stored one, passing where
    // reference <= stored. GLES 3 allows linear filtering of a depth texture only with this mode
    // on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  } else {
    // Rendering to RGBA16F depends on a GL extension; without it the completeness check below
    // fails and valid_ stays false.
    const GLenum internal = format_ == RenderTextureFormat::RGBA16F ? GL_RGBA16F : GL_RGBA8;
    if (samples_) {
      glGenRenderbuffers(1, &colorBuffer_);
      glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, internal, width_, height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    } else {
      glGenTextures(1, &colorTexture_);
      glBindTexture(GL_TEXTURE_2D, colorTexture_);
      glTexImage2D(GL_TEXTURE_2D, 0, internal, width_, height_, 0, GL_RGBA,
                   format_ == RenderTextureFormat::RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    }
    if (depth) {
      glGenRenderbuffers(1, &depthBuffer_);
      glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
      if (samples_)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
      else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    }
  }
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  valid_ = status == GL_FRAMEBUFFER_COMPLETE;
  if (!valid_) Log::Errorf("Render texture {}x{} is incomplete (0x{:x})", width_, height_, static_cast<unsigned>(status));
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
}

RenderTexture::~RenderTexture() {
  if (colorTexture_) glDeleteTextures(1, &colorTexture_);
  if (depthTexture_) glDeleteTextures(1, &depthTexture_);
  if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
  if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
}

TexturePtr RenderTexture::AsTexture() {
  if (!wrapper_) wrapper_ = Texture::Wrap(texture(), width_, height_);
  return wrapper_;
}

void RenderTexture::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

void RenderTexture::BlitTo(const RenderTexture& target, bool depth) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo_);
  const bool sameSize = width_ == target.width_ && height_ == target.height_;
  GLbitfield mask = GL_COLOR_BUFFER_BIT;
  // GL rejects a linear blit that includes depth or stencil, so these go along only at equal size.
  // From 1920x1080 to 960x540 only colour is copied, with linear filtering, even when depth was
  // asked for.
  if (depth && sameSize) mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, target.width_, target.height_, mask,
                    (sameSize || (mask & GL_DEPTH_BUFFER_BIT)) ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> RenderTexture::ReadPixels() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
  // The buffer returned here still has its full size, filled with zeros.
  if (samples_ || format_ == RenderTextureFormat::Depth) {
    Log::Error("Render texture: resolve multisampled or depth targets before reading pixels");
    return pixels;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // Rows must follow each other without padding. With an alignment of 8, a 3 pixel row of 12 bytes
  // would be padded to 16 and the read would run past raw.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(pixels.size());
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const size_t row = static_cast<size_t>(width_) * 4;
  // With height 3, output row 0 comes from raw row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < height_; ++y)
    std::copy_n(raw.begin() + static_cast<ptrdiff_t>(row * (height_ - 1 - y)), row,
                pixels.begin() + static_cast<ptrdiff_t>(row * y));
  return pixels;
}

}  // namespace Engine
