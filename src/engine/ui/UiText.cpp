#include "engine/ui/UiText.h"

#include <cfloat>

#include "engine/ui/UiDrawContext.h"

namespace Engine {

void UiText::DrawLabel(UiDrawContext& ctx, const std::string& text, const UiRect& rect, float fontSize, const Color& color,
                       UiTextAlign align, bool wrap) {
  if (text.empty()) return;
  float px = fontSize * ctx.scale;
  ImFont* font = ctx.Font(px);
  const ImVec2 tl = ctx.TopLeft(rect), br = ctx.BottomRight(rect);
  const float width = br.x - tl.x;
  const float wrapWidth = wrap ? width : 0.0f;
  ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, wrapWidth, text.c_str());
  // A one-line label longer than its box (a long category name on a narrow button) is set
  // smaller rather than cut at the box's edges.
  if (!wrap && width > 0 && size.x > width) {
    px *= 0.94f * width / size.x;  // a little air at both ends
    font = ctx.Font(px);
    size = font->CalcTextSizeA(px, FLT_MAX, 0.0f, text.c_str());
  }
  float x = tl.x;
  if (align == UiTextAlign::Center) x = tl.x + (width - size.x) * 0.5f;
  if (align == UiTextAlign::Right) x = br.x - size.x;
  const float y = tl.y + (br.y - tl.y - size.y) * 0.5f;
  const ImVec4 clip(tl.x, tl.y, br.x, br.y);
  ImGui::GetWindowDrawList()->AddText(font, px, ImVec2(x, y), ctx.Col(color), text.c_str(), nullptr, wrapWidth, &clip);
}

bool UiText::Draw(UiDrawContext& ctx, const UiRect& rect) {
  DrawLabel(ctx, text, rect, fontSize, color, alignment, wrap);
  return true;
}

ORVIK_REGISTER_COMPONENT(UiText)

}  // namespace Engine
