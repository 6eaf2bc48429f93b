#pragma once
// A picture (an icon, a background) tinted by color; a plain coloured rectangle without one.
#include "engine/ui/UiElement.h"
#include "engine/ui/UiSprite.h"

namespace Engine {

class UiImage : public UiElement {
  ORVIK_COMPONENT(UiImage)
 public:
  UiSprite sprite;
  Color color{1, 1, 1, 1};
  bool preserveAspect = true;
  float cornerRadius = 0;  // reference pixels, for plain rectangles

  static void DeclareFields(auto& f) {
    UiElement::DeclareFields(f);
    f.template Property<std::string>(
        "sprite", [](const UiImage& i) { return i.sprite.path; }, [](UiImage& i, std::string p) { i.sprite.path = p; });
    f("color", &UiImage::color)("preserveAspect", &UiImage::preserveAspect)("cornerRadius", &UiImage::cornerRadius);
  }

  bool Draw(UiDrawContext& ctx, const UiRect& rect) override;
  // Draws a sprite into a rectangle (shared with buttons and toggles).
  static void DrawSprite(UiDrawContext& ctx, UiSprite& sprite, const UiRect& rect, const Color& tint, bool preserveAspect);
};

}  // namespace Engine
