// VoxelObject: the model's cells as a saved sandbox keeps them, and back.
#include <algorithm>

#include "destruction/VoxelFragment.h"
#include "destruction/VoxelObject.h"
#include "engine/core/World.h"

namespace VoxelDestruction {

std::vector<bool> VoxelObject::ActiveCells() const {
  std::vector<bool> out(data.Blocks.size());
  for (size_t i = 0; i < data.Blocks.size(); ++i) out[i] = data.Blocks[i].active;
  return out;
}

std::vector<bool> VoxelObject::HeldFragments() const {
  std::vector<bool> out(fragmentsT.size());
  Engine::GameObject* home = fragmentParent.Get();
  for (size_t k = 0; k < fragmentsT.size(); ++k) {
    const Engine::GameObject* o = fragmentsT[k].Get();
    out[k] = o && home && o->parent() == home;
  }
  return out;
}

int VoxelObject::RestoreActiveCells(const std::vector<bool>& active, const std::vector<bool>* held) {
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
  // A piece released before the save goes; kept, a later hit would throw out cells that are no
  // longer there. Without the saved list (or with one for other pieces) a piece counts as
  // released when all its cells are empty; a hit can take cells from a piece that stays held.
  const bool useHeld = held && held->size() == fragmentsT.size();
  Engine::GameObject* home = fragmentParent.Get();
  for (size_t k = 0; k < fragmentsT.size(); ++k) {
    auto& f = fragmentsT[k];
    Engine::GameObject* o = f.Get();
    if (!o || !home || o->parent() != home) continue;
    auto* vf = o->GetComponent<VoxelFragment>();
    if (!vf || vf->fragment.empty()) continue;
    const bool gone = useHeld ? !(*held)[k] : std::all_of(vf->fragment.begin(), vf->fragment.end(), [&](int cell) {
      return cell < 0 || static_cast<size_t>(cell) >= active.size() || !active[static_cast<size_t>(cell)];
    });
    if (gone) {
      Engine::World::Destroy(o);
      f.Reset();
    }
  }
  if (cleared == 0) return 0;
  if (destroyDestructionPercentage && initialVoxelCount > 0)
    destructionPercentage = 1.0f - static_cast<float>(GetVoxelCount()) / static_cast<float>(initialVoxelCount);
  StartRoutine(RebuildWhenIdle());
  return cleared;
}

Engine::Routine VoxelObject::RebuildWhenIdle() {
  // A rebuild still running (the first one after loading) would collect this one's builder and
  // leave it none, which reads as a model with nothing left.
  if (recalculating()) co_await Engine::WaitWhile([this] { return recalculating(); });
  recalculationI = CreateVoxelMesh(meshFiler.Get(), false);
}

}  // namespace VoxelDestruction
