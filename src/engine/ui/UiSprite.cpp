#include "engine/ui/UiSprite.h"

namespace Engine {

Texture* UiSprite::Get() {
  if (!texture && !path.empty() && failed_ != path) {
    texture = Texture::Load(path);  // logs when the file cannot be read
    if (!texture) failed_ = path;
    // A loaded file is uploaded bottom row first, as every GL texture is.
    flipY = texture != nullptr;
  }
  return texture.get();
}

}  // namespace Engine
