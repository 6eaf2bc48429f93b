#include "destruction/DebrisContainer.h"

#include "engine/core/World.h"

namespace VoxelDestruction {

Engine::GameObject* DebrisContainer::Get() { return Engine::World::Get().activeScene().Find("Scene/Container"); }

}  // namespace VoxelDestruction
