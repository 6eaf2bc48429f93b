#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

namespace Engine {

// The desktop window: SDL2 with an OpenGL ES 3.0 context, resizable, high-DPI aware, vsync.
// Other services (input, interface) receive every SDL event through listeners.
class Window {
 public:
  using EventListener = std::function<void(const SDL_Event&)>;

  // Null (reason logged) when SDL cannot open a GLES 3 window. A width or height of 0 or less
  // opens a window that fits the display (FitToDisplay of its usable area, 16:9).
  static std::unique_ptr<Window> Create(const std::string& title, int width, int height);
  struct Size {
    int width = 0, height = 0;
  };
  // The largest size of the aspect `aspectWidth`:`aspectHeight` that takes at most `fraction`
  // of the display's width and height, never below 320 x 180 nor above the display.
  static Size FitToDisplay(int displayWidth, int displayHeight, int aspectWidth = 16, int aspectHeight = 9,
                           float fraction = 0.8f);
  // The open window, or null (headless runs).
  static Window* Current() { return current_; }
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Returns an id for RemoveEventListener.
  static int AddEventListener(EventListener listener);
  static void RemoveEventListener(int id);

  // Drains SDL's queue, hands each event to the listeners and tracks size and close requests.
  void PollEvents();
  void SwapBuffers();
  bool quitRequested() const { return quit_; }

  // The drawable size in pixels (larger than the window size on high-DPI screens).
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  float dpi() const { return dpi_; }
  // The window size in SDL's coordinates (mouse and touch events); drawable pixels per unit.
  int windowWidth() const { return windowWidth_; }
  int windowHeight() const { return windowHeight_; }
  float pixelScale() const { return windowWidth_ > 0 ? static_cast<float>(drawableWidth_) / windowWidth_ : 1.0f; }
  SDL_Window* sdlWindow() const { return window_; }
  SDL_GLContext glContext() const { return context_; }

 private:
  Window() = default;
  void UpdateMetrics();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  float dpi_ = 96.0f;
  bool quit_ = false;

  static inline Window* current_ = nullptr;
  struct Listener {
    int id;
    EventListener fn;
  };
  static std::vector<Listener>& Listeners();
  static inline int nextListenerId_ = 1;
};

}  // namespace Engine
