#pragma once
// What a control needs while it draws: the screen scale, the group opacity, coordinate
// conversion to Dear ImGui's top-left space, and the list of rectangles that own touches.
#include <imgui.h>

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiRect.h"

namespace Engine {

class GameObject;

struct UiDrawContext {
  float scale = 1.0f;         // screen pixels per reference pixel
  float screenHeight = 1080;  // for the y flip
  float alpha = 1.0f;         // product of the enclosing popups' opacities
  bool interactable = true;   // false inside a non-interactable popup
  bool blocksRaycasts = true; // false inside a popup that lets touches through
  int frame = 0;
  int depth = 0;              // inside a scroll list when > 0
  std::vector<UiRect>* hitRects = nullptr;
  // Draws an object's controls (and their children) at a rectangle chosen by a layout.
  std::function<void(GameObject&, const UiRect&, const UiDrawContext&)> drawAt;

  ImVec2 ToIm(Vector2 p) const { return ImVec2(p.x, screenHeight - p.y); }
  Vector2 FromIm(ImVec2 p) const { return Vector2(p.x, screenHeight - p.y); }
  // Top-left and bottom-right corners of a rectangle in ImGui space.
  ImVec2 TopLeft(const UiRect& r) const { return ImVec2(r.min.x, screenHeight - r.max.y); }
  ImVec2 BottomRight(const UiRect& r) const { return ImVec2(r.max.x, screenHeight - r.min.y); }
  ImU32 Col(const Color& c) const {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
  }
  void AddHit(const UiRect& r) const {
    if (hitRects && blocksRaycasts) hitRects->push_back(r);
  }
  // A press inside a scroll list counts only when the finger did not drag the list.
  bool ClickAllowed() const;
  // The interface font at about `pixels` screen pixels.
  ImFont* Font(float pixels) const;
};

}  // namespace Engine
