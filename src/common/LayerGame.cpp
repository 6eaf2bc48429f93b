/*
 * Gives the game's physics layers their names and sets the layer that default rays skip, all as a
 * side effect of initialising one constant.
 */
#include "common/LayerGame.h"

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"

namespace Orvik::Utils {

namespace {
// The lambda runs during static initialisation, and the bool exists just to trigger it, hence
// maybe_unused.
[[maybe_unused]] const bool registered = [] {
  Engine::Layers::SetName(LayerGame::None, "None");
  Engine::Layers::SetName(LayerGame::Ignore_raycast, "Ignore_raycast");
  Engine::Layers::SetName(LayerGame::Floor, "Floor");
  Engine::Layers::SetName(LayerGame::Ragdoll_path, "Ragdoll_path");
  Engine::Layers::SetName(LayerGame::Wall_Ceil, "Wall_Ceil");
  Engine::Layers::SetName(LayerGame::Item, "Item");
  Engine::Layers::SetName(LayerGame::Item_destructible, "Item_destructible");
  Engine::Layers::SetName(LayerGame::Stabbing, "Stabbing");
  // Rays that name no mask skip the game's own ignore layer.
  Engine::Physics::SetIgnoreRaycastLayer(LayerGame::Ignore_raycast);
  return true;
}();
}  // namespace

}  // namespace Orvik::Utils
