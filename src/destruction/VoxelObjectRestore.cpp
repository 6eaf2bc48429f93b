// VoxelObject: the model's cells as a saved sandbox keeps them, and back.
#include "destruction/VoxelFragment.h"
#include "destruction/VoxelObject.h"
#include "engine/core/World.h"

namespace VoxelDestruction {

std::vector<bool> VoxelObject::ActiveCells() const {
  std::vector<bool> out(data.Blocks.size());
  for (size_t i = 0; i < data.Blocks.size(); ++i) out[i] = data.Blocks[i].active;
  return out;
}

int VoxelObject::RestoreActiveCells(const std::vector<bool>& active) {
  if (active.size() != data.Blocks.size() || !data.Consistent()) return -1;
  const int cleared = grid.Edit([&](VoxelData& g) {
    int n = 0;
    for (size_t i = 0; i < g.Blocks.size(); ++i)
      if (g.Blocks[i].active && !active[i]) {
        g.Blocks[i].active = false;
        ++n;
      }
    return n;
  });
  // A held piece with an empty cell left the model before the save; kept, a later hit would
  // throw out cells that are no longer there.
  Engine::GameObject* home = fragmentParent.Get();
  for (auto& f : fragmentsT) {
    Engine::GameObject* o = f.Get();
    if (!o || !home || o->parent() != home) continue;
    auto* vf = o->GetComponent<VoxelFragment>();
    if (!vf) continue;
    for (int cell : vf->fragment)
      if (cell >= 0 && static_cast<size_t>(cell) < active.size() && !active[static_cast<size_t>(cell)]) {
        Engine::World::Destroy(o);
        f.Reset();
        break;
      }
  }
  if (cleared == 0) return 0;
  if (destroyDestructionPercentage && initialVoxelCount > 0)
    destructionPercentage = 1.0f - static_cast<float>(GetVoxelCount()) / static_cast<float>(initialVoxelCount);
  recalculationI = CreateVoxelMesh(meshFiler.Get(), false);
  return cleared;
}

}  // namespace VoxelDestruction
