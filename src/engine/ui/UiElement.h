#pragma once
// Base of every interface control: a rectangle placed in its parent's rectangle, as a layout
// rectangle does. Sizes and offsets are reference pixels of a 1920 x 1080 screen, scaled to the
// real screen (UiSystem::scale). Anchors and pivot are fractions of the parent (0, 0: its
// bottom-left corner), offsets go right and up:
//   the anchored area runs from lerp(parent, anchorMin) to lerp(parent, anchorMax);
//   the control is that area grown by sizeDelta, with its pivot at the area's pivot point
//   moved by anchoredPosition.
// A control's name is its object's name; a scenario `ui` step presses a control by it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/UiRect.h"

struct ImVec2;

namespace Engine {

struct UiDrawContext;

class UiElement : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{200, 100};
  // Touches on it belong to the interface (and are kept from the scene).
  bool raycastTarget = true;
  bool interactable = true;

  static void DeclareFields(auto& f) {
    f("anchorMin", &UiElement::anchorMin)("anchorMax", &UiElement::anchorMax)("pivot", &UiElement::pivot)(
        "anchoredPosition", &UiElement::anchoredPosition)("sizeDelta", &UiElement::sizeDelta)(
        "raycastTarget", &UiElement::raycastTarget)("interactable", &UiElement::interactable);
  }

  const std::string& controlName() const;
  // This control's rectangle within a parent rectangle, at the given scale.
  UiRect Place(const UiRect& parent, float scale) const;
  // Where it was drawn in the last interface frame (empty when it was not drawn).
  const UiRect& screenRect() const { return lastRect_; }
  bool drawnLastFrame() const;

  // Before drawing: a control may change what its subtree inherits (opacity, interactable).
  virtual void Enter(UiDrawContext&) {}
  // Draws into the current interface window at `rect`. Returns false to skip the children.
  virtual bool Draw(UiDrawContext& ctx, const UiRect& rect) = 0;
  // Windows of their own: panels and popups open one; the rest draw in their parent's.
  virtual bool OpensWindow() const { return false; }
  // Lays out the children itself (scroll lists): the walker then leaves them alone.
  virtual bool DrawsChildren() const { return false; }
  // A scenario or test presses the control (as a tap at its centre would).
  virtual void Press() {}

  void MarkDrawn(const UiRect& rect, int frame) {
    lastRect_ = rect;
    lastFrame_ = frame;
  }

 private:
  UiRect lastRect_;
  int lastFrame_ = -1;
};

}  // namespace Engine
