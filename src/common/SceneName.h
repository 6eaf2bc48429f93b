#pragma once
#include <string>

namespace Orvik::Utils {

struct SceneName {
  static inline const std::string Menu = "MenuScene";
  static inline const std::string Sandbox = "SandboxScene";
  // The boot scene: the loading screen, and the services every scene relies on.
  static inline const std::string Loading = "LoadingScene";
};

}  // namespace Orvik::Utils
