/*
 * Runs the full-screen passes that turn a scene texture into the final image. Apply() extracts
 * bright areas into a quarter-size buffer, blurs them, then composites scene and bloom into the
 * output. Without a volume, or with effects off, the composite still runs with neutral settings.
 */
#include "engine/render/PostProcess.h"

#include "engine/render/PostEffectsVolume.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Shader.h"

namespace Engine {

// Core-profile OpenGL needs a bound vertex array to draw, even with no vertex attributes.
PostProcess::PostProcess() { glGenVertexArrays(1, &vao_); }
PostProcess::~PostProcess() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void PostProcess::EnsureBuffers(int width, int height, RenderTextureFormat format) {
  const int w = std::max(1, width / 4), h = std::max(1, height / 4);
  // The three buffers are created together, so checking one covers them all.
  if (bright_ && bright_->width() == w && bright_->height() == h && bright_->format() == format) return;
  bright_ = std::make_unique<RenderTexture>(w, h, format, false);
  blurA_ = std::make_unique<RenderTexture>(w, h, format, false);
  blurB_ = std::make_unique<RenderTexture>(w, h, format, false);
}

namespace {
void DrawFullscreen(GLuint vao) {
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}
void BindTexture(int unit, GLuint tex) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, tex);
}
}  // namespace

void PostProcess::Apply(GLuint sceneTexture, int width, int height, const PostEffectsVolume* volume,
                        RenderTexture& output, bool blendOver) {
  // Depth testing, culling and depth writes stay off on return, so later drawing must enable what
  // it needs.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  const bool effects = volume && QualitySettings::effects();
  const bool bloom = effects && volume->bloom && volume->bloomIntensity > 0;
  if (bloom) {
    EnsureBuffers(width, height, RenderTextureFormat::RGBA8);
    Shader* pre = Shader::Find("Internal/BloomPrefilter");
    Shader* blur = Shader::Find("Internal/Blur");
    if (pre && blur) {
      bright_->Bind();
      glUseProgram(pre->program());
      BindTexture(0, sceneTexture);
      pre->SetInt("u_Source", 0);
      pre->SetFloat("u_Threshold", volume->bloomThreshold);
      pre->SetVector("u_TexelSize", Vector2(1.0f / width, 1.0f / height));
      DrawFullscreen(vao_);
      glUseProgram(blur->program());
      blur->SetInt("u_Source", 0);
      const Vector2 texel(1.0f / bright_->width(), 1.0f / bright_->height());
      // Each pass blurs across into A, then down into B, so no texture is read while being
      // written. The second pass doubles the step: 1920 pixels wide gives 1/480, then 2/480. The
      // result ends in B.
      for (int pass = 0; pass < 2; ++pass) {
        blurA_->Bind();
        BindTexture(0, pass == 0 ? bright_->texture() : blurB_->texture());
        blur->SetVector("u_Direction", Vector2(texel.x * (1 + pass), 0));
        DrawFullscreen(vao_);
        blurB_->Bind();
        BindTexture(0, blurA_->texture());
        blur->SetVector("u_Direction", Vector2(0, texel.y * (1 + pass)));
        DrawFullscreen(vao_);
      }
    }
  }
  Shader* comp = Shader::Find("Internal/Composite");
  // Bound before the shader check, so the output is the current target even when nothing is
  // composited.
  output.Bind();
  if (!comp) return;
  if (blendOver) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so coverage builds up: 0.5 over 0.5 gives 0.75, where the colour
    // factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  glUseProgram(comp->program());
  BindTexture(0, sceneTexture);
  BindTexture(1, bloom ? blurB_->texture() : 0);
  comp->SetInt("u_Scene", 0);
  comp->SetInt("u_Bloom", 1);
  comp->SetFloat("u_BloomIntensity", bloom ? volume->bloomIntensity : 0.0f);
  comp->SetInt("u_ToneMapping", effects && volume->toneMapping ? 1 : 0);
  comp->SetFloat("u_Exposure", effects ? volume->exposure : 1.0f);
  comp->SetFloat("u_Saturation", effects ? volume->saturation : 1.0f);
  comp->SetFloat("u_Vignette", effects && volume->vignette ? volume->vignetteIntensity : 0.0f);
  DrawFullscreen(vao_);
  glDisable(GL_BLEND);
  BindTexture(1, 0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace Engine
