#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GL.h"

namespace Engine {

// A 2D RGBA8 texture on the GPU. Rows are given top row first, as image files store them.
class Texture {
 public:
  // Null (reason logged) when the size or pixel count is wrong.
  static std::shared_ptr<Texture> FromPixels(int width, int height, const std::vector<uint8_t>& rgba);
  // A PNG or JPEG file: an asset path, or an absolute path; null with an error logged when unreadable.
  static std::shared_ptr<Texture> Load(const std::string& path);
  // Wraps a texture owned elsewhere (a render texture's colour); the wrapper does not delete it.
  static std::shared_ptr<Texture> Wrap(GLuint id, int width, int height);
  static Texture& White();

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  GLuint id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::string name;

 private:
  Texture() = default;
  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool owned_ = true;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace Engine
