#pragma once
// Opens a web address in the system's browser (or the store app a store address belongs to).
#include <functional>
#include <string>

namespace Engine {

class SystemBrowser {
 public:
  // Hands `url` to the system; false (and a warning logged) when it cannot. An empty address
  // opens nothing.
  static bool Open(const std::string& url);
  // Takes the place of the system for the rest of the run (tests and headless runs, which must
  // not start a browser); an empty function gives the system back.
  static void SetOpener(std::function<bool(const std::string&)> opener);
};

}  // namespace Engine
