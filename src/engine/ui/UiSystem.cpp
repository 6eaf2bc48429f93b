/*
 * Runs one ImGui frame per game frame and hands its draw data to the renderer's overlay callback.
 * PreLateUpdate settles the screen size and scale, feeds the pointer, then walks the enabled
 * canvases with DrawTree, which places each element, draws it and records it. The record of drawn
 * controls serves lookups by name or point, while the hit rectangles become visible to TouchInput
 * only once the frame is complete. Handlers run in the middle of the walk and may change the
 * object tree, so the walk goes over copied lists of Refs and tests each before use. Install must
 * come first; Shutdown undoes it and leaves the system ready for another Install.
 */
#include "engine/ui/UiSystem.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/TouchInput.h"
#include "engine/render/GL.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiElement.h"

namespace Engine {

namespace {

constexpr float kRefWidth = 1920, kRefHeight = 1080;
// Font sizes built into the atlas, in reference pixels; text picks the nearest.
constexpr float kFontSizes[] = {20, 28, 36, 48, 64, 88};
// Must equal one of kFontSizes, or BuildFonts sets no default font.
constexpr float kBodyFont = 36;
constexpr int kUiFinger = 9;  // presses from scenarios use a finger of their own

// Click handlers may add or move objects while the tree is walked: walk a copy.
std::vector<Ref<GameObject>> ChildrenOf(const GameObject& o) {
  std::vector<Ref<GameObject>> out;
  out.reserve(o.children().size());
  for (auto& c : o.children()) out.emplace_back(c.get());
  return out;
}

// Controls in drawing order, emptied when a frame starts and filled during the walk, so a handler
// sees only what has been drawn so far.
std::vector<Ref<UiElement>>& Drawn() {
  static std::vector<Ref<UiElement>> drawn;
  return drawn;
}

}  // namespace

bool UiDrawContext::ClickAllowed() const {
  if (depth == 0) return true;
  const float threshold = 12.0f * scale;
  return ImGui::GetIO().MouseDragMaxDistanceSqr[0] <= threshold * threshold;
}

ImFont* UiDrawContext::Font(float pixels) const { return UiSystem::Get().FontNear(pixels); }

UiSystem& UiSystem::Get() {
  static UiSystem system;
  return system;
}

std::string UiSystem::FindSystemFont() {
  // Plain, readable sans faces first; then any TrueType face on the system.
  const char* preferred[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
      "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
  };
  // The error_code overloads keep a missing or unreadable directory from throwing; an error during
  // the scan just ends it with what was found so far.
  std::error_code ec;
  for (const char* p : preferred)
    if (std::filesystem::is_regular_file(p, ec)) return p;
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    if (!std::filesystem::is_directory(root, ec)) continue;
    std::string sans, any;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
      const auto& path = it->path();
      if (path.extension() != ".ttf") continue;
      const std::string name = path.filename().string();
      // The alphabetically first name wins, so the choice does not hang on the order in which the
      // directory is listed.
      if (any.empty() || name < std::filesystem::path(any).filename().string()) any = path.string();
      // The shortest matching name tends to be the regular face: "DejaVuSans.ttf" (14 characters)
      // beats "DejaVuSans-Bold.ttf" (19).
      if (name.find("Sans") != std::string::npos && name.find("Mono") == std::string::npos &&
          (sans.empty() || name.size() < std::filesystem::path(sans).filename().string().size()))
        sans = path.string();
    }
    if (!sans.empty()) return sans;
    if (!any.empty()) return any;
  }
  return {};
}

// Does nothing when already installed. No GL call is made for the interface here: PreLateUpdate
// starts that backend once a renderer exists, so this may run before there is one.
void UiSystem::Install() {
  if (context_) return;
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_IsTouchScreen;
  fontPath_ = FindSystemFont();
  if (fontPath_.empty()) Log::Warning("Interface: no TrueType font found; using the built-in font");
  order = 100;  // after the game's own late work
  World::Get().AddSystem(this);
  TouchInput::Get().SetInterfaceHitTest([this](Vector2 p) { return IsOverInterface(p); });
  if (Window* w = Window::Current()) {
    sdlReady_ = ImGui_ImplSDL2_InitForOpenGL(w->sdlWindow(), w->glContext());
    // The pointer comes from the touch list; the window gives keys, text and the wheel.
    eventListener_ = Window::AddEventListener([](const SDL_Event& e) {
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_MOUSEWHEEL)
        ImGui_ImplSDL2_ProcessEvent(&e);
    });
  }
}

// The backends keep their state in the ImGui context, so they are shut down before it is
// destroyed, and an open frame is ended before that. The hit test and the listener are removed
// too, as they would otherwise go on calling into a system without a context.
void UiSystem::Shutdown() {
  if (!context_) return;
  // Only a renderer that is still the current one is known to be alive.
  if (overlayId_ && overlayOwner_ && overlayOwner_ == RenderSystem::Get()) overlayOwner_->RemoveOverlay(overlayId_);
  overlayId_ = 0;
  overlayOwner_ = nullptr;
  if (eventListener_) Window::RemoveEventListener(eventListener_);
  eventListener_ = 0;
  if (inFrame_) ImGui::EndFrame();
  inFrame_ = false;
  if (glReady_) ImGui_ImplOpenGL3_Shutdown();
  if (sdlReady_) ImGui_ImplSDL2_Shutdown();
  glReady_ = sdlReady_ = false;
  ImGui::DestroyContext(context_);
  context_ = nullptr;
  fonts_.clear();
  fontSizes_.clear();
  // Zero makes the next Install rebuild the style and the fonts, which went with the old context.
  fontScale_ = 0;
  hitRects_.clear();
  Drawn().clear();
  frameBuilt_ = false;
  World::Get().RemoveSystem(this);
  TouchInput::Get().SetInterfaceHitTest(nullptr);
}

// Sizes are given in reference pixels and multiplied by the scale here. Since the whole style is
// replaced, repeated calls do not compound the scaling.
void UiSystem::ApplyStyle() {
  ImGuiStyle style;  // fresh, then scaled: ScaleAllSizes multiplies whatever is there
  ImGui::StyleColorsDark(&style);
  const float s = scale_;
  // With no padding a control's content starts exactly at its rectangle, and the tiny minimum size
  // below stops ImGui from enlarging small controls.
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  style.WindowRounding = 0;
  style.WindowMinSize = ImVec2(1, 1);
  style.FramePadding = ImVec2(16 * s, 12 * s);
  style.FrameRounding = 12 * s;
  style.GrabMinSize = 48 * s;  // a thumb-sized slider handle
  style.GrabRounding = 24 * s;
  style.ItemSpacing = ImVec2(12 * s, 12 * s);
  style.ScrollbarSize = 18 * s;
  style.ScrollbarRounding = 9 * s;
  style.ChildRounding = 12 * s;
  style.TouchExtraPadding = ImVec2(10 * s, 10 * s);  // fingers are less exact than a mouse
  style.Colors[ImGuiCol_Button] = ImVec4(0.20f, 0.45f, 0.85f, 0.95f);
  style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.28f, 0.55f, 0.95f, 1.0f);
  style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.12f, 0.35f, 0.70f, 1.0f);
  style.Colors[ImGuiCol_FrameBg] = ImVec4(0.12f, 0.14f, 0.18f, 0.9f);
  style.Colors[ImGuiCol_SliderGrab] = ImVec4(0.95f, 0.95f, 0.98f, 1.0f);
  style.Colors[ImGuiCol_SliderGrabActive] = ImVec4(1.0f, 0.85f, 0.3f, 1.0f);
  style.Colors[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  ImGui::GetStyle() = style;
}

void UiSystem::BuildFonts() {
  ImGuiIO& io = ImGui::GetIO();
  // Clearing the atlas destroys its fonts, so the pointers in fonts_ must go at the same time.
  io.Fonts->Clear();
  fonts_.clear();
  fontSizes_.clear();
  for (float ref : kFontSizes) {
    // Whole pixels, and at least 8 to stay legible: at scale 0.25 the 20 pixel size would be 5 and
    // becomes 8, while 36 becomes 9.
    const float px = std::max(8.0f, std::round(ref * scale_));
    ImFont* f = nullptr;
    if (!fontPath_.empty()) f = io.Fonts->AddFontFromFileTTF(fontPath_.c_str(), px);
    if (!f) {
      ImFontConfig cfg;
      cfg.SizePixels = px;
      f = io.Fonts->AddFontDefault(&cfg);
    }
    // The two vectors run in parallel; FontNear pairs them by index.
    fonts_.push_back(f);
    fontSizes_.push_back(px);
    if (ref == kBodyFont) io.FontDefault = f;
  }
  io.Fonts->Build();
  // The GPU holds a copy of the atlas, which must be replaced with it. Without GL the atlas is
  // still built, as ImGui needs it to measure text.
  if (glReady_) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  fontScale_ = scale_;
}

// A tie goes to the smaller font, which comes first: at scale 1, 24 lies 4 from both 20 and 28 and
// gets 20. Before any fonts are built it falls back to ImGui's current font.
ImFont* UiSystem::FontNear(float pixels) const {
  ImFont* best = nullptr;
  float bestDiff = FLT_MAX;
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const float d = std::abs(fontSizes_[i] - pixels);
    if (d < bestDiff) {
      bestDiff = d;
      best = fonts_[i];
    }
  }
  return best ? best : ImGui::GetFont();
}

// Reads the last completed frame's rectangles, so an answer given during the walk is not based on
// a half-filled list.
bool UiSystem::IsOverInterface(Vector2 point) const {
  for (const UiRect& r : hitRects_)
    if (r.Contains(point)) return true;
  return false;
}

// When several controls share a name, the first one drawn is returned. Controls destroyed or
// deactivated since they were drawn are skipped.
UiElement* UiSystem::FindControl(const std::string& nameOrPath) const {
  for (auto& ref : Drawn()) {
    UiElement* e = ref.Get();
    if (!e || !e->gameObject()->activeInHierarchy()) continue;
    if (e->controlName() == nameOrPath || e->gameObject()->Path() == nameOrPath) return e;
  }
  return nullptr;
}

UiElement* UiSystem::TopControlAt(Vector2 point) const {
  const auto& drawn = Drawn();
  // Backwards, because what is drawn later lies on top.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    UiElement* e = it->Get();
    if (!e || !e->raycastTarget || !e->gameObject()->activeInHierarchy()) continue;
    if (e->screenRect().Contains(point)) return e;
  }
  return nullptr;
}

bool UiSystem::Press(const std::string& nameOrPath) {
  UiElement* e = FindControl(nameOrPath);
  if (!e) {
    Log::Errorf("ui: no control named \"{}\" on screen", nameOrPath);
    return false;
  }
  // The tap goes through TouchInput instead of calling the control, so a control covering the
  // centre can take it. A true result means the tap was sent, not that a handler ran.
  TouchInput::Get().ScriptTap(e->screenRect().center(), kUiFinger);
  return true;
}

void UiSystem::Label(const std::string& text, Vector2 position, float fontSize, Color color) {
  // Without a context no frame would consume the labels and the list would keep growing.
  if (context_) labels_.push_back({text, position, fontSize, color});
}

// Turns the first touch flagged overInterface into ImGui's left mouse button. ImGui's y grows
// downwards, so on a 1080 pixel high screen y = 100 becomes 980.
void UiSystem::FeedPointer() {
  ImGuiIO& io = ImGui::GetIO();
  const float h = screen_.y;
  const Touch* owner = nullptr;
  for (const Touch& t : TouchInput::Get().allTouches())
    if (t.overInterface) {
      owner = &t;
      break;
    }
  if (owner) {
    io.MousePos = ImVec2(owner->position.x, h - owner->position.y);
    // The lifting touch still supplies its position while the button goes up, so ImGui sees the
    // release where the finger left.
    io.MouseDown[0] = owner->phase != TouchPhase::Ended && owner->phase != TouchPhase::Canceled;
  } else {
    io.MouseDown[0] = false;
    const Vector2 m = TouchInput::Get().mousePosition();
    // With no touch the mouse only hovers; without a window the pointer goes to the position that
    // ImGui takes as no mouse.
    io.MousePos = sdlReady_ ? ImVec2(m.x, h - m.y) : ImVec2(-FLT_MAX, -FLT_MAX);
  }
  for (int i = 1; i < 5; ++i) io.MouseDown[i] = false;
}

// Draws an object's enabled elements, then its children inside the resulting rectangle. An object
// without enabled elements passes its parent's rectangle on; with several, the last one's
// rectangle counts. A non-null `placed` overrides the element's own placement, which is how a list
// positions its rows.
void UiSystem::DrawTree(GameObject& object, const UiRect& parent, UiDrawContext& ctx, const UiRect* placed) {
  if (!object.activeInHierarchy()) return;
  UiRect rect = parent;
  // A copy, so opacity and touch settings changed by Enter reach this subtree but not its
  // siblings.
  UiDrawContext childCtx = ctx;
  bool drawChildren = true, selfDraws = false;
  for (UiElement* e : object.GetComponents<UiElement>()) {
    if (!e->enabled()) continue;
    rect = placed ? *placed : e->Place(parent, ctx.scale);
    e->MarkDrawn(rect, frame_);
    Drawn().emplace_back(e);
    // Must come before the opacity and touch flags are read below, so that a popup's settings
    // apply to its own panel as well as to its children.
    e->Enter(childCtx);
    const bool inputs = e->raycastTarget && childCtx.blocksRaycasts;
    // Controls reuse labels such as "##slider", so the instance id tells rows in one list window
    // apart. It is pushed before Begin and popped after End, because ImGui keeps a separate id
    // stack for each window.
    ImGui::PushID(static_cast<int>(e->instanceId()));
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::clamp(childCtx.alpha, 0.0f, 1.0f));
    // At greater depth the element belongs to a list and draws into the list's child window, which
    // clips and scrolls it.
    if (ctx.depth == 0) {
      // Every control has a borderless window of its own, raised in drawing order so later
      // controls are on top (for the eye and for touches).
      ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                               ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
                               ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground |
                               ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar;
      // Lets touches pass through to the windows beneath.
      if (!inputs) flags |= ImGuiWindowFlags_NoInputs;
      const ImVec2 tl = ctx.TopLeft(rect), br = ctx.BottomRight(rect);
      ImGui::SetNextWindowPos(tl);
      // At least one pixel, since ImGui reads a zero size as a request to fit the content.
      ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, br.x - tl.x), std::max(1.0f, br.y - tl.y)));
      char id[32];
      std::snprintf(id, sizeof id, "##ui%llu", static_cast<unsigned long long>(e->instanceId()));
      ImGui::Begin(id, nullptr, flags);
      ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    }
    if (inputs && ctx.depth == 0) childCtx.AddHit(rect);  // a list's own area covers its rows
    // Draw stands first in the condition so that it runs even when an earlier element of this
    // object has returned false.
    drawChildren = e->Draw(childCtx, rect) && drawChildren;
    selfDraws = selfDraws || e->DrawsChildren();
    if (ctx.depth == 0) ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopID();
  }
  // Children are skipped when an element's Draw returned false or when an element lays them out
  // itself, which would otherwise draw them twice.
  if (!drawChildren || selfDraws) return;
  for (auto& child : ChildrenOf(object))
    if (child) DrawTree(*child, rect, childCtx);
}

void UiSystem::PreLateUpdate() {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  // The size comes from the renderer if there is one, then from the screen, and last from the
  // touch input, so layout also works with nothing to draw on.
  if (RenderSystem* r = RenderSystem::Get()) {
    screen_ = Vector2(r->width(), r->height());
    if (!glReady_) {
      glReady_ = ImGui_ImplOpenGL3_Init("#version 300 es");
      if (!glReady_) Log::Error("Interface: the OpenGL ES 3 backend did not start; the interface is not drawn");
      fontScale_ = 0;  // upload the atlas
    }
    if (overlayOwner_ != r) {  // a new renderer (tests make several): draw over its frame
      overlayId_ = r->AddOverlay([this](int, int) { RenderOverlay(); });
      overlayOwner_ = r;
    }
  } else if (Screen::width() > 0 && Screen::height() > 0) {
    screen_ = Vector2(Screen::width(), Screen::height());
  } else {
    screen_ = Vector2(TouchInput::Get().screenWidth(), TouchInput::Get().screenHeight());
  }
  // For example, 2400 x 1080 gives sqrt(1.25 * 1) = 1.118.
  scale_ = std::sqrt((screen_.x / kRefWidth) * (screen_.y / kRefHeight));
  // Rebuilding the atlas is costly, so a scale change within 1% is ignored: from 1.0, 1.005 keeps
  // the fonts and 1.02 rebuilds them. It has to happen before NewFrame, as ImGui locks the atlas
  // during a frame.
  if (std::abs(scale_ - fontScale_) > 0.01f * scale_) {
    ApplyStyle();
    BuildFonts();
  }

  if (glReady_) ImGui_ImplOpenGL3_NewFrame();
  if (sdlReady_) ImGui_ImplSDL2_NewFrame();
  // These values are written after the SDL backend's NewFrame, which fills in some of the same
  // fields, and before ImGui::NewFrame, which reads them.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(screen_.x, screen_.y);
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui requires a time step above zero.
  io.DeltaTime = std::max(1e-4f, Time::unscaledDeltaTime());
  FeedPointer();

  ImGui::NewFrame();
  inFrame_ = true;
  ++frame_;
  Drawn().clear();
  nextHitRects_.clear();
  UiDrawContext ctx;
  ctx.scale = scale_;
  ctx.screenHeight = screen_.y;
  ctx.frame = frame_;
  ctx.hitRects = &nextHitRects_;
  // A list calls this for each row with the rectangle it chose. The row gets its own copy of the
  // context, since DrawTree takes it by mutable reference.
  ctx.drawAt = [this](GameObject& o, const UiRect& r, const UiDrawContext& c) {
    UiDrawContext inner = c;
    DrawTree(o, r, inner, &r);
  };
  std::vector<UiCanvas*> canvases;
  for (UiCanvas* c : UiCanvas::Enabled())
    if (c->isActiveAndEnabled()) canvases.push_back(c);
  // Stable, so canvases with equal sortingOrder keep the order in which Enabled() lists them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](UiCanvas* a, UiCanvas* b) { return a->sortingOrder < b->sortingOrder; });
  const UiRect full{{0, 0}, screen_};
  // No handler has run yet, so the raw pointers are still good here; from now on a click may
  // destroy a canvas, and the Ref shows it.
  std::vector<Ref<UiCanvas>> canvasRefs(canvases.begin(), canvases.end());
  for (auto& c : canvasRefs) {
    if (!c) continue;
    // The walk starts at the canvas's children, each placed against the full screen; elements on
    // the canvas object itself are not drawn.
    for (auto& child : ChildrenOf(*c->gameObject()))
      if (child) DrawTree(*child, full, ctx);
  }
  // The foreground list is drawn over all windows, so labels stay readable above any control.
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  for (const PendingLabel& l : labels_) {
    const float px = l.fontSize * scale_;
    fg->AddText(FontNear(px), px, ImVec2(l.position.x, screen_.y - l.position.y),
                ImGui::ColorConvertFloat4ToU32(ImVec4(l.color.r, l.color.g, l.color.b, l.color.a)), l.text.c_str());
  }
  labels_.clear();
  // Ends the ImGui frame and leaves its draw data for RenderOverlay to submit.
  ImGui::Render();
  inFrame_ = false;
  frameBuilt_ = true;
  hitRects_ = nextHitRects_;
}

// Called by the renderer. It builds nothing, so calling it again before the next interface frame
// repeats the same picture.
void UiSystem::RenderOverlay() {
  if (!context_ || !glReady_ || !frameBuilt_) return;
  ImGui::SetCurrentContext(context_);
  if (ImDrawData* d = ImGui::GetDrawData()) ImGui_ImplOpenGL3_RenderDrawData(d);
  // The backend is built for desktop GL and asks GLES for the polygon mode, which GLES does
  // not have; that error is expected and is not the renderer's.
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace Engine
