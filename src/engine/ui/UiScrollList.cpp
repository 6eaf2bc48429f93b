#include "engine/ui/UiScrollList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/UiDrawContext.h"

namespace Engine {

bool UiScrollList::Draw(UiDrawContext& ctx, const UiRect& rect) {
  const ImVec2 tl = ctx.TopLeft(rect), br = ctx.BottomRight(rect);
  if (color.a > 0) ImGui::GetWindowDrawList()->AddRectFilled(tl, br, ctx.Col(color), 12 * ctx.scale);
  ImGui::SetCursorScreenPos(tl);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground;
  if (horizontal) flags |= ImGuiWindowFlags_HorizontalScrollbar;
  ImGui::BeginChild("##list", ImVec2(br.x - tl.x, br.y - tl.y), false, flags);
  if (pendingScroll_ >= 0) {
    horizontal ? ImGui::SetScrollX(pendingScroll_) : ImGui::SetScrollY(pendingScroll_);
    pendingScroll_ = -1;
  }
  // Finger scrolling: once a press over the list has dragged past the click threshold.
  const ImGuiIO& io = ImGui::GetIO();
  const float threshold = 12.0f * ctx.scale;
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && ImGui::IsMouseDragging(0, threshold)) {
    if (horizontal) ImGui::SetScrollX(ImGui::GetScrollX() - io.MouseDelta.x);
    else ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseDelta.y);
  }
  scroll_ = horizontal ? ImGui::GetScrollX() : ImGui::GetScrollY();

  UiDrawContext inner = ctx;
  inner.depth = ctx.depth + 1;
  const float pad = padding * ctx.scale, gap = spacing * ctx.scale;
  float along = pad;
  const ImVec2 origin = ImGui::GetCursorScreenPos();  // already moved by the scroll
  // A row's click handler may add rows: lay out the rows there were when the frame began.
  std::vector<Ref<GameObject>> rows;
  for (auto& c : gameObject()->children()) rows.emplace_back(c.get());
  for (auto& child : rows) {
    if (!child || !child->activeInHierarchy()) continue;
    auto* first = child->GetComponent<UiElement>();
    if (!first) continue;
    const Vector2 size = first->sizeDelta * ctx.scale;
    UiRect r;
    if (horizontal) {
      const float x = origin.x + along;
      r.min = Vector2(x, rect.min.y + pad);
      r.max = Vector2(x + size.x, rect.max.y - pad);
      along += size.x + gap;
    } else {
      const float yTop = origin.y + along;  // ImGui space, grows downwards
      r.min = Vector2(rect.min.x + pad, ctx.screenHeight - (yTop + size.y));
      r.max = Vector2(rect.max.x - pad, ctx.screenHeight - yTop);
      along += size.y + gap;
    }
    if (ctx.drawAt) ctx.drawAt(*child, r, inner);
  }
  along += pad - gap;
  // Tell the child window how long its content is, so it scrolls that far.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(horizontal ? ImVec2(std::max(0.0f, along), 1.0f) : ImVec2(1.0f, std::max(0.0f, along)));
  maxScroll_ = horizontal ? ImGui::GetScrollMaxX() : ImGui::GetScrollMaxY();
  ImGui::EndChild();
  return true;
}

ORVIK_REGISTER_COMPONENT(UiScrollList)

}  // namespace Engine
