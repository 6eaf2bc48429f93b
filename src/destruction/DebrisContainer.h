#pragma once
#include "engine/core/GameObject.h"

namespace VoxelDestruction {

// Where debris is parented: the sandbox's scene container ("Scene/Container" of the active
// scene, the node the game controller keeps as its container) when there is one, else the
// scene root (null). The one place to point at the game controller once it exists.
class DebrisContainer {
 public:
  static Engine::GameObject* Get();
};

}  // namespace VoxelDestruction
