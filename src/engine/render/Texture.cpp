#include "engine/render/Texture.h"

#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/core/Assets.h"
#include "engine/render/Shader.h"

namespace Engine {

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    Log::Errorf("Texture: {} bytes do not make a {}x{} RGBA image", rgba.size(), width, height);
    return nullptr;
  }
  std::shared_ptr<Texture> t(new Texture());
  t->width_ = width;
  t->height_ = height;
  // GL's first row is the bottom one: upload flipped so uv (0,0) is the image's lower left.
  std::vector<uint8_t> flipped(rgba.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.begin() + static_cast<ptrdiff_t>(row * y), row,
                flipped.begin() + static_cast<ptrdiff_t>(row * (height - 1 - y)));
  glGenTextures(1, &t->id_);
  glBindTexture(GL_TEXTURE_2D, t->id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
  // Packaged textures by asset path; absolute paths for files made at run time (icons, tools).
  std::string full = path;
  if (path.empty() || path[0] != '/') {
    const auto resolved = Assets::Resolve(path);
    if (!resolved) return nullptr;  // refused, and logged, by the asset service
    full = resolved->string();
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(full.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Errorf("Texture: cannot read {}", full);
    return nullptr;
  }
  std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  auto t = FromPixels(w, h, pixels);
  if (t) t->name = path;
  return t;
}

std::shared_ptr<Texture> Texture::Wrap(GLuint id, int width, int height) {
  std::shared_ptr<Texture> t(new Texture());
  t->id_ = id;
  t->width_ = width;
  t->height_ = height;
  t->owned_ = false;
  return t;
}

Texture& Texture::White() {
  // One per context. A run (a scenario, a test) makes its own context and the renderer going
  // away bumps the shader generation; the old texture's name means nothing in the new context
  // (or names someone else's texture), so it is dropped without being deleted.
  static std::shared_ptr<Texture> white;
  static uint64_t generation = 0;
  if (!white || generation != Shader::generation()) {
    if (white) white->owned_ = false;
    white = FromPixels(1, 1, {255, 255, 255, 255});
    generation = Shader::generation();
  }
  return *white;
}

Texture::~Texture() {
  if (owned_ && id_) glDeleteTextures(1, &id_);
}

}  // namespace Engine
