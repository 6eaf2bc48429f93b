/*
 * Open refuses an empty address and hands any other to the function given to SetOpener, or to SDL
 * when none is set.
 */
#include "engine/ui/SystemBrowser.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace Engine {

namespace {
std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}
}  // namespace

void SystemBrowser::SetOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

bool SystemBrowser::Open(const std::string& url) {
  if (url.empty()) {
    Log::Warning("Browser: no address to open");
    return false;
  }
  Log::Infof("Browser: opening {}", url);
  // The opener's result is final: when it returns false, SDL is not tried and no warning is logged
  // here.
  if (Opener()) return Opener()(url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warningf("Browser: {} could not be opened: {}", url, SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace Engine
