/*
 * Turns a set of model cells into a small grid of its own and prepares the object that shows it.
 * ListFromCells copies cells out of the model as positions and colours, and MakeGrid moves such a
 * list to the origin and writes it into a new grid. A mesh built from that grid then goes through
 * SetMesh into the child made by CreateModelChild, which starts without one. The functions keep no
 * state between calls.
 */
#include "destruction/VoxelBody.h"

#include <cmath>

#include <fmt/format.h>

#include "destruction/VoxelGridQuery.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace VoxelDestruction {

// Does not check `index`, so the caller must pass one inside grid.Blocks, as ListFromCells does.
VoxReader::Voxel VoxelBody::ListEntry(const VoxelData& grid, int index) {
  VoxReader::Voxel v;
  const Engine::Vector3Int p = VoxelGridQuery::To3D(index, grid.Size);
  v.Position = Engine::Vector3(p);
  const Engine::Color& c = grid.Blocks[static_cast<size_t>(index)].color;
  // Rounded: the cell's colour came from a 0..255 value, and truncating c * 255 could lose one.
  v.Color = glm::vec4(std::round(c.r * 255.0f), std::round(c.g * 255.0f), std::round(c.b * 255.0f), 255.0f);
  return v;
}

std::vector<VoxReader::Voxel> VoxelBody::ListFromCells(const VoxelData& grid, const std::vector<int>& cells) {
  std::vector<VoxReader::Voxel> out;
  out.reserve(cells.size());
  // Indices outside the model are skipped silently, so the result can be shorter than `cells`.
  // Repeated and unset cells are kept.
  for (int i : cells)
    if (i >= 0 && static_cast<size_t>(i) < grid.Blocks.size()) out.push_back(ListEntry(grid, i));
  return out;
}

Engine::Vector3 VoxelBody::MinPosition(const std::vector<VoxReader::Voxel>& data) {
  if (data.empty()) return Engine::Vector3(0);
  Engine::Vector3 m = data[0].Position;
  for (const auto& v : data) m = glm::min(m, v.Position);
  return m;
}

VoxelData VoxelBody::MakeGrid(std::vector<VoxReader::Voxel>& data, Engine::Vector3Int& length) {
  const Engine::Vector3 m = MinPosition(data);
  // Starting at 1 rather than 0 is what gives every axis at least two cells, even for a single
  // voxel.
  Engine::Vector3 top(1);
  for (auto& v : data) {
    // The caller's list is changed here, so a caller that needs the original offset must take
    // MinPosition beforehand.
    v.Position -= m;
    top = glm::max(top, v.Position);
  }
  // Cells (4,2,7) and (6,2,7) move to (0,0,0) and (2,0,0); top is then (2,1,1) and the length
  // (3,2,2), or 12 cells.
  length = Engine::Vector3Int(static_cast<int>(top.x) + 1, static_cast<int>(top.y) + 1, static_cast<int>(top.z) + 1);
  // The cells come from a fragment file or a cut of a checked grid, so they span no more than
  // it does; checked all the same before the grid is allocated.
  const int64_t cells = VoxelData::CellCount(length);
  // A negative count marks a size over the limit; the caller gets a zero length and a grid without
  // cells.
  if (cells < 0) {
    Engine::Log::Error(fmt::format("Fragment of size {}x{}x{} is over the {} cell limit.", length.x, length.y,
                                   length.z, VoxelData::MaxCells));
    length = Engine::Vector3Int(0);
    return VoxelData(length, {});
  }
  VoxelData grid(length, std::vector<Voxel>(static_cast<size_t>(cells)));
  for (size_t k = 0; k < data.size(); ++k) {
    const Engine::Vector3& p = data[k].Position;
    const Engine::Vector3Int c(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
                               static_cast<int>(std::floor(p.z)));
    const int index = VoxelGridQuery::To1D(c, length);
    if (!VoxelGridQuery::Inside(c, length)) {
      Engine::Log::Error(fmt::format("Error: Position ({}, {}, {}), Final Index {}, Data Index {}, Final Length ({}, {}, {})",
                                     p.x, p.y, p.z, index, k, length.x, length.y, length.z));
      break;
    }
    // When two entries fall on the same cell, the later colour replaces the earlier one.
    grid.Blocks[static_cast<size_t>(index)] = Voxel(data[k].Color, true);
  }
  return grid;
}

Engine::GameObject* VoxelBody::CreateModelChild(Engine::GameObject* owner, const Engine::MaterialPtr& material) {
  Engine::GameObject* child = Engine::GameObject::Create("VoxelModel 1", owner);
  child->SetTag(owner->tag());
  child->SetLayer(owner->layer());
  child->transform().SetLocalPosition(Engine::Vector3(0));
  // This turn points the child's z axis along the owner's y axis.
  child->transform().SetLocalRotation(Engine::Euler(-90, 0, 0));
  child->transform().SetLocalScale(Engine::Vector3(1));
  child->AddComponent<Engine::MeshFilter>();
  child->AddComponent<Engine::MeshRenderer>()->SetSharedMaterial(material);
  child->AddComponent<Engine::MeshCollider>()->SetConvex(true);
  return child;
}

// A null child or a missing component is passed over, so drawing and collision are each updated
// only where they exist.
void VoxelBody::SetMesh(Engine::GameObject* child, const Engine::MeshPtr& mesh) {
  if (!child) return;
  if (auto* f = child->GetComponent<Engine::MeshFilter>()) f->mesh = mesh;
  if (auto* c = child->GetComponent<Engine::MeshCollider>()) c->SetMesh(mesh);
}

}  // namespace VoxelDestruction
