#pragma once

namespace Orvik::Utils {

// The physics layers the game uses. Their names are registered with the engine at start-up so
// scenes and templates can name them.
struct LayerGame {
  static constexpr int None = 0;
  static constexpr int Ignore_raycast = 3;
  static constexpr int Floor = 6;
  static constexpr int Ragdoll_path = 8;
  static constexpr int Wall_Ceil = 11;
  static constexpr int Item = 12;
  static constexpr int Item_destructible = 15;
  static constexpr int Stabbing = 20;

  static constexpr unsigned Mask(int layer) { return 1u << layer; }
};

}  // namespace Orvik::Utils
