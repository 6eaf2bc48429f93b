/*
 * Draws a sprite as a textured quad in the current ImGui window, or a filled rectangle when the
 * sprite yields no texture and the colour is not fully transparent.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>

#include "engine/ui/UiDrawContext.h"

namespace Engine {

void UiImage::DrawSprite(UiDrawContext& ctx, UiSprite& sprite, const UiRect& rect, const Color& tint, bool preserveAspect) {
  Texture* tex = sprite.Get();
  if (!tex) return;
  UiRect r = rect;
  if (preserveAspect && tex->width() > 0 && tex->height() > 0) {
    const float aspect = static_cast<float>(tex->width()) / tex->height();
    const Vector2 size = r.size();
    Vector2 fit = size;
    // Shrinks the side that is too long and centres the result: a 200 x 100 texture in a 300 x 100
    // rectangle is drawn 200 wide with 50 free on each side.
    if (size.x / std::max(1e-3f, size.y) > aspect) fit.x = size.y * aspect;
    else fit.y = size.x / aspect;
    r.min = r.center() - fit * 0.5f;
    r.max = r.min + fit;
  }
  // uv0 belongs to the top-left corner. With flipY the top edge samples v = 1, where
  // Texture::FromPixels puts an image's top row.
  const ImVec2 uv0 = sprite.flipY ? ImVec2(0, 1) : ImVec2(0, 0);
  const ImVec2 uv1 = sprite.flipY ? ImVec2(1, 0) : ImVec2(1, 1);
  ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex->id())), ctx.TopLeft(r),
                                       ctx.BottomRight(r), uv0, uv1, ctx.Col(tint));
}

bool UiImage::Draw(UiDrawContext& ctx, const UiRect& rect) {
  if (sprite.Get()) {
    DrawSprite(ctx, sprite, rect, color, preserveAspect);
  } else if (color.a > 0) {
    ImGui::GetWindowDrawList()->AddRectFilled(ctx.TopLeft(rect), ctx.BottomRight(rect), ctx.Col(color),
                                              cornerRadius * ctx.scale);
  }
  return true;
}

ORVIK_REGISTER_COMPONENT(UiImage)

}  // namespace Engine
