#pragma once
#include <memory>

#include "engine/render/RenderTexture.h"

namespace Engine {

class PostEffectsVolume;

// The full-screen pass from the scene colour to the output: bloom (bright pass, blurred at
// quarter size), tone mapping, saturation and vignette while a volume is active; a plain copy
// otherwise.
class PostProcess {
 public:
  PostProcess();
  ~PostProcess();
  // Draws into the currently bound framebuffer (viewport already set).
  void Apply(GLuint sceneTexture, int width, int height, const PostEffectsVolume* volume, RenderTexture& output,
             bool blendOver);

 private:
  void EnsureBuffers(int width, int height, RenderTextureFormat format);
  std::unique_ptr<RenderTexture> bright_, blurA_, blurB_;
  GLuint vao_ = 0;
};

}  // namespace Engine
