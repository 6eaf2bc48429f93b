#pragma once
// A popup: a panel whose whole subtree shares an opacity, and can be made non-interactive or
// let touches through (as a canvas group does). Usually stretched over the screen with a dim
// colour, its content panel inside.
#include "engine/ui/UiPanel.h"

namespace Engine {

class UiPopup : public UiPanel {
  ORVIK_COMPONENT(UiPopup)
 public:
  UiPopup() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    color = Color(0, 0, 0, 0.55f);
    cornerRadius = 0;
  }
  float alpha = 1.0f;  // opacity of the popup and everything in it
  bool blocksRaycasts = true;

  static void DeclareFields(auto& f) {
    UiPanel::DeclareFields(f);
    f("alpha", &UiPopup::alpha)("blocksRaycasts", &UiPopup::blocksRaycasts);
  }

  void Show() { gameObject()->SetActive(true); }
  void Hide() { gameObject()->SetActive(false); }
  bool isShown() const { return gameObject()->activeInHierarchy(); }
  // Fades the opacity to `target` over `seconds` of real time.
  Tween FadeTo(float target, float seconds);

  void Enter(UiDrawContext& ctx) override;
};

}  // namespace Engine
