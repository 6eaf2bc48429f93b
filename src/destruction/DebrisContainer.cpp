#include "destruction/DebrisContainer.h"

#include "common/SandboxScene.h"
#include "engine/core/World.h"

namespace VoxelDestruction {

// Debris hangs under the sandbox's scene container, so clearing the sandbox clears it too.
Engine::GameObject* DebrisContainer::Get() {
  if (Engine::GameObject* c = Orvik::Utils::SandboxScene::Container()) return c;
  return Engine::World::Get().activeScene().Find("Scene/Container");
}

}  // namespace VoxelDestruction
