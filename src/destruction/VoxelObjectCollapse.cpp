// VoxelObject: islands that lost their hold fall off.
#include <fmt/format.h>

#include "destruction/CollapseBuilder.h"
#include "destruction/VoxelBody.h"
#include "engine/core/Log.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

// Drops the parts of the model that have come loose, in two phases spread over frames. Once no hit
// is in progress, a pending request starts a collapse job; a later call picks up the finished
// result. Islands other than the largest become falling pieces, and the mesh is rebuilt. Without a
// -1 in the result nothing falls and only the job is cleaned up.
void VoxelObject::CollapseStep() {
  if (collapse && needsCollapsing && !activeCollapsing && destructionCount == 0) {
    needsCollapsing = false;
    collapseBuilder = std::make_unique<CollapseBuilder>(data.GetVoxels(), Engine::Vector3(length));
    activeCollapsing = true;
    return;
  }
  if (!activeCollapsing || !collapseBuilder || !collapseBuilder->IsCompleted()) return;
  const std::vector<int> result = collapseBuilder->GetResult();
  if (debug) {
    Engine::Log::Info(fmt::format("Collapsing job finished, result/original length: {}, {}", result.size(),
                                  GetVoxelCount()));
  }
  if (std::find(result.begin(), result.end(), -1) != result.end()) {
    // Each -1 closes an island: 4, 5, -1, 9, -1 gives {4, 5}, {9} and an empty tail.
    std::vector<std::vector<int>> islands(1);
    for (int i : result) {
      if (i == -1) {
        islands.emplace_back();
      } else {
        islands.back().push_back(i);
      }
    }
    islands.pop_back();  // the list ends with -1
    size_t main = 0;
    for (size_t k = 1; k < islands.size(); ++k)
      if (islands[k].size() > islands[main].size()) main = k;
    for (size_t k = 0; k < islands.size(); ++k) {
      if (k == main) continue;
      const std::vector<int>& cells = islands[k];
      // The list takes its voxels from the grid, so it must be made before the cells are emptied.
      std::vector<VoxReader::Voxel> list = VoxelBody::ListFromCells(data, cells);
      grid.Edit([&](VoxelData& g) {
        for (int i : cells) g.Blocks[static_cast<size_t>(i)] = Voxel::Empty();
      });
      if (!activeRb && physicsOnCollapse && static_cast<int>(cells.size()) > collapsePhysicsLimit) AddModelRigidBody();
      if (debug) Engine::Log::Info("Removed " + std::to_string(cells.size()) + " voxels using collapsing");
      MakeFragmentPiece(std::move(list), gameObject()->name() + " Fragment Collapsed", false, Engine::Vector3(0));
    }
    // A rebuild still running started from the grid before these cells went, so it is stopped and
    // replaced.
    QuitRecalculation();
    recalculationI = CreateVoxelMesh(meshFiler.Get(), false);
  }
  collapseBuilder->Dispose();
  collapseBuilder.reset();
  activeCollapsing = false;
}

}  // namespace VoxelDestruction
