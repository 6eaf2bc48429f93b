#include "destruction/DebrisContainer.h"

#include "control/GameController.h"
#include "engine/core/World.h"

namespace VoxelDestruction {

// Debris hangs under the sandbox's scene container, so clearing the sandbox clears it too.
Engine::GameObject* DebrisContainer::Get() {
  if (auto* gc = Orvik::Controller::GameController::Get())
    if (Engine::GameObject* c = gc->sceneContainer.Get()) return c;
  return Engine::World::Get().activeScene().Find("Scene/Container");
}

}  // namespace VoxelDestruction
