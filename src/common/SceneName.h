#pragma once
#include <string>

namespace Orvik::Utils {

struct SceneName {
  static inline const std::string Menu = "MenuScene";
  static inline const std::string Sandbox = "SandboxScene";
};

}  // namespace Orvik::Utils
