#pragma once
// A picture for a control: a texture set in code (icons rendered from models) or an image file
// among the assets, loaded the first time it is drawn.
#include <string>

#include "engine/render/Texture.h"

namespace Engine {

class UiSprite {
 public:
  TexturePtr texture;
  std::string path;      // asset path, loaded on first use when no texture is set
  bool flipY = false;    // bottom row first: render-texture pictures, and files once loaded

  // The texture to draw, or null (a missing file is logged once).
  Texture* Get();
  void Set(TexturePtr t, bool bottomRowFirst = false) {
    texture = std::move(t);
    flipY = bottomRowFirst;
  }

 private:
  std::string failed_;
};

}  // namespace Engine
