#pragma once
// The interface layer: Dear ImGui driven by the frame's touches and drawn by the renderer over
// the 3D frame (window and headless alike). Controls are components (UiButton, UiToggle, ...)
// under objects carrying a UiCanvas; each frame, after Update, the system walks the canvases
// in sorting order and draws every active control, so what is shown is this frame's state.
//
// Touches: the first touch that began on a control drives ImGui's pointer; the rectangles the
// controls drew last frame answer TouchInput's "is this point on the interface?".
// Style for fingers: sizes scale from a 1920 x 1080 reference, hit areas are large, and the
// font is a TrueType face from the system's fonts (ImGui's own font if none is found).
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UiRect.h"

struct ImFont;
struct ImGuiContext;

namespace Engine {

class UiElement;
class RenderSystem;

class UiSystem : public WorldSystem {
 public:
  static UiSystem& Get();

  // Creates the ImGui context and joins the frame; draws through the renderer when one
  // exists (now or later) and takes keyboard events from the window when there is one.
  void Install();
  void Shutdown();
  bool installed() const { return context_ != nullptr; }

  // Screen pixels per reference pixel: the geometric mean of the width and height ratios to
  // 1920 x 1080 (the ratio itself for a 16:9 screen).
  float scale() const { return scale_; }
  Vector2 screenSize() const { return screen_; }
  int frame() const { return frame_; }
  // The font file in use (empty for ImGui's built-in font).
  const std::string& fontPath() const { return fontPath_; }
  static std::string FindSystemFont();
  ImFont* FontNear(float pixels) const;

  // Is the screen point on a control drawn last frame?
  bool IsOverInterface(Vector2 point) const;

  // The active control with this object name (or path), drawn last frame; null when none.
  UiElement* FindControl(const std::string& nameOrPath) const;
  // The topmost touch-target control at a screen point among those drawn so far (the whole
  // last frame between frames; while a control's handler runs, the ones drawn before it, which
  // include its ancestors and everything under it). Null when none.
  UiElement* TopControlAt(Vector2 point) const;
  // Presses a control as a tap at its centre would; false (logged) when it is not on screen.
  bool Press(const std::string& nameOrPath);

  // An immediate-mode label for this frame only (debug read-outs): call it before the
  // interface frame is built (in Update; later calls show next frame). Top-left of the text at `position`, screen pixels, bottom-left origin; font size
  // in reference pixels.
  void Label(const std::string& text, Vector2 position, float fontSize = 36, Color color = Color(1, 1, 1, 1));

  void PreLateUpdate() override;  // builds this frame's interface

 private:
  void ApplyStyle();
  void BuildFonts();
  void FeedPointer();
  void DrawTree(GameObject& object, const UiRect& parent, struct UiDrawContext& ctx, const UiRect* placed = nullptr);
  void RenderOverlay();

  ImGuiContext* context_ = nullptr;
  bool glReady_ = false;
  bool sdlReady_ = false;
  int overlayId_ = 0;
  RenderSystem* overlayOwner_ = nullptr;
  int eventListener_ = 0;
  float scale_ = 1.0f;
  float fontScale_ = 0.0f;  // scale the font atlas was built for
  Vector2 screen_{1920, 1080};
  int frame_ = 0;
  std::string fontPath_;
  std::vector<ImFont*> fonts_;
  std::vector<float> fontSizes_;
  std::vector<UiRect> hitRects_, nextHitRects_;
  struct PendingLabel {
    std::string text;
    Vector2 position;
    float fontSize;
    Color color;
  };
  std::vector<PendingLabel> labels_;
  bool frameBuilt_ = false;
  bool inFrame_ = false;
  int windowSerial_ = 0;
};

}  // namespace Engine
