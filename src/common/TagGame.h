#pragma once
#include <string>

namespace Orvik::Utils {

// Every scene object carries one of these tags; contact handlers branch on them.
struct TagGame {
  static inline const std::string Paper = "paper";
  static inline const std::string Metal = "metal";
  static inline const std::string Meat = "meat";
  static inline const std::string Bullet = "bullet";
  static inline const std::string Ragdoll = "ragdoll";
  static inline const std::string Item = "item";
  static inline const std::string Ragdoll_Voxel = "ragdoll_voxel";
  static inline const std::string Stabbing = "stabbing";
  static inline const std::string None_collision = "none_collision";
  static inline const std::string Explosive_spread = "explosive_spread";
  static inline const std::string Arrow = "arrow";
};

}  // namespace Orvik::Utils
