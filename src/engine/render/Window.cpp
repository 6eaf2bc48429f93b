/*
 * Opens the SDL window with its GLES context, works out a starting size when none is given, and
 * passes SDL events on. Create starts SDL, sets the context attributes, then makes the window and
 * context, and ends by publishing size and DPI to Screen. After that PollEvents drives everything:
 * it refreshes those metrics when the size or display changes, then calls the listeners. The
 * listener list is static, so registrations don't depend on a window being open.
 */
#include "engine/render/Window.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace Engine {

std::vector<Window::Listener>& Window::Listeners() {
  static std::vector<Listener> listeners;
  return listeners;
}

// Ids count up from 1 and are not reused, so removing an id a second time finds nothing and does
// no harm.
int Window::AddEventListener(EventListener listener) {
  const int id = nextListenerId_++;
  Listeners().push_back({id, std::move(listener)});
  return id;
}

void Window::RemoveEventListener(int id) {
  auto& l = Listeners();
  l.erase(std::remove_if(l.begin(), l.end(), [id](const Listener& x) { return x.id == id; }), l.end());
}

// Shrinks the display by `fraction`, then cuts whichever side is too long for the aspect. A 1366 x
// 768 display at 0.8 gives 1092.8 x 614.4; that ratio is just above 16:9, so the width drops to
// 1092.27 and truncation leaves 1092 x 614.
Window::Size Window::FitToDisplay(int displayWidth, int displayHeight, int aspectWidth, int aspectHeight,
                                  float fraction) {
  if (aspectWidth <= 0 || aspectHeight <= 0) aspectWidth = 16, aspectHeight = 9;
  // A display that reports nothing usable gets a plain small window.
  if (displayWidth <= 0 || displayHeight <= 0) return {1280, 1280 * aspectHeight / aspectWidth};
  fraction = std::clamp(fraction, 0.1f, 1.0f);
  const double aspect = static_cast<double>(aspectWidth) / aspectHeight;
  double w = displayWidth * fraction, h = displayHeight * fraction;
  if (w / h > aspect) w = h * aspect;
  else h = w / aspect;
  Size size{static_cast<int>(w), static_cast<int>(h)};
  // Not smaller than a usable minimum, unless the display itself is smaller.
  if (size.width < 320) size = {320, 320 * aspectHeight / aspectWidth};
  // Each side is capped alone, so a tiny display can break the aspect: 300 x 200 is first raised
  // to 320 x 180, then ends as 300 x 180.
  size.width = std::min(size.width, displayWidth);
  size.height = std::min(size.height, displayHeight);
  return size;
}

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height) {
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Errorf("SDL: cannot start video ({})", SDL_GetError());
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own depth buffer
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const Size fit = FitToDisplay(usable.w, usable.h);
    width = fit.width;
    height = fit.height;
    Log::Infof("Window {}x{} on a display of {}x{}", width, height, usable.w, usable.h);
  }
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    Log::Errorf("SDL: cannot open a window ({})", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    Log::Errorf("SDL: no OpenGL ES 3.0 context ({})", SDL_GetError());
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The swap interval applies to the current context, hence after MakeCurrent. Failure only costs
  // vsync, so the window still opens.
  if (SDL_GL_SetSwapInterval(1) != 0) Log::Warning("SDL: vsync is not available");
  w->UpdateMetrics();
  current_ = w.get();
  return w;
}

Window::~Window() {
  // Leaves the pointer alone if a newer window has already taken it over.
  if (current_ == this) current_ = nullptr;
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::UpdateMetrics() {
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  float ddpi = 0, hdpi = 0, vdpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // When the display reports no usable DPI, the previous value stays, which is 96 at the start.
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0 && ddpi > 0) dpi_ = ddpi;
  Screen::Set(drawableWidth_, drawableHeight_, dpi_);
}

void Window::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit_ = true;
    // Metrics are refreshed before the listeners run, so they already see the new size while
    // handling the resize event.
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED))
      UpdateMetrics();
    // Copy: a listener may add or remove listeners.
    const auto listeners = Listeners();
    for (auto& l : listeners) l.fn(e);
  }
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

}  // namespace Engine
