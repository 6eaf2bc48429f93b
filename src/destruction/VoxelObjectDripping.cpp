// VoxelObject: dripping, status tinting and the timed deletion of debris.
#include "common/DelayDestroy.h"
#include "common/RunEffectStatus.h"
#include "destruction/DebrisContainer.h"
#include "destruction/VoxelFragment.h"
#include "destruction/VoxelGridQuery.h"
#include "engine/core/Random.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

namespace {
bool Active(const Engine::GameObject* o) { return o->activeInHierarchy() && (!o->parent() || o->parent()->activeInHierarchy()); }
}  // namespace

// Starts the dripping routine with no status material, so the pieces it releases go to the debris
// container and get a removal timer. On an inactive object the request is dropped and
// destructionCount is not raised.
void VoxelObject::AddDestructionDripping(int count) {
  if (Active(gameObject())) StartRoutine(CreateDestructionDrippingFragment(count, nullptr));
}

void VoxelObject::AddDestructionStatus(int count, Engine::MaterialPtr materialStatusFx) {
  if (Active(gameObject())) StartRoutine(CreateDestructionDrippingFragment(count, std::move(materialStatusFx)));
}

// The first call clones the given material, so setting the ratio changes this object's copy and
// not the source. Later calls keep using the stored materialStatus and ignore materialStatusAdd;
// with neither present nothing happens.
void VoxelObject::AddDestructionStatusModel(const std::string& propertyName, float ratio,
                                            const Engine::MaterialPtr& materialStatusAdd) {
  if (!materialStatus) {
    if (!materialStatusAdd) return;
    materialStatus = materialStatusAdd->Clone();
  }
  materialStatus->SetFloat(propertyName, ratio);
  if (Engine::GameObject* child = modelChild())
    if (auto* r = child->GetComponent<Engine::MeshRenderer>()) r->SetMaterial(materialStatus);
}

// Releases up to count hidden pieces, nearest first to the first recorded destruction point, then
// waits for the end of the frame and hands over to RebuildAfterWork. The material is taken by
// value so the routine owns it while suspended.
Engine::Routine VoxelObject::CreateDestructionDrippingFragment(int count, Engine::MaterialPtr materialFx) {
  ++destructionCount;
  // Without a recorded point there is nothing to drip from; the routine still ends normally.
  if (!lastPointDestruction.empty()) {
    const Engine::Vector3 r = lastPointDestruction.front();
    const float reach = destructionGS->maxVoxelDistance;
    const float limit = reach * reach * reach;
    for (int n = 0; n < count; ++n) {
      Engine::GameObject* best = nullptr;
      float bestD = 0;
      // Each pass searches all pieces again. A released piece was made active, so the next pass
      // skips it and finds another; with 2 hidden pieces in reach and a count of 3, the third pass
      // finds none and the loop ends.
      for (auto& f : fragmentsT) {
        Engine::GameObject* o = f.Get();
        // A piece already dissolving in its status is left to finish.
        if (!o || o->activeSelf() || o->GetComponent<Orvik::Helper::RunEffectStatus>()) continue;
        const Engine::Vector3 d = o->transform().position() - r;
        const float dd = glm::dot(d, d);
        // bestD starts as a placeholder, so the first candidate is accepted whatever its distance.
        // Of equally distant pieces the earlier one in fragmentsT wins.
        if (!best || dd < bestD) {
          best = o;
          bestD = dd;
        }
      }
      if (!best || bestD > limit) break;
      if (auto* vf = best->GetComponent<VoxelFragment>()) ClearCells(vf->fragment);
      for (auto& c : best->children()) {
        if (auto* mc = c->GetComponent<Engine::MeshCollider>()) mc->SetEnabled(false);
        c->SetActive(false);
      }
      if (auto* rb = best->GetComponent<Engine::RigidBody>()) rb->SetUseGravity(false);
      best->SetActive(true);
      // Without a status material the piece leaves the fragment parent, and HeldFragments then
      // reports it as no longer held. With one it stays where it is.
      if (!materialFx) best->SetParent(DebrisContainer::Get(), true);
      // The short delay matters only without a status material, since AddAutoDestroy returns early
      // when one is given.
      AddAutoDestroy(best, materialFx, 0.1f);
      best->SetTag(destructionGS->tag_name_frament);
      if (destructionGS->set_layer_fragment != 1) best->SetLayer(destructionGS->set_layer_fragment);
    }
  }
  co_await Engine::WaitForEndOfFrame();
  if (!activeRb && destructionGS->physicsOnCollision) AddModelRigidBody();
  co_await RebuildAfterWork();
}

// Compares heights in world space, so the answer follows the object's current rotation. Returns -1
// when no cell is active; on a tie the lowest index wins.
int VoxelObject::GetLowestYVoxel() const {
  int best = -1;
  float lowest = 0;
  for (size_t i = 0; i < data.Blocks.size(); ++i) {
    if (!data.Blocks[i].active) continue;
    const float y = transform().TransformPoint(Engine::Vector3(To3D(static_cast<int>(i)))).y;
    if (best < 0 || y < lowest) {
      best = static_cast<int>(i);
      lowest = y;
    }
  }
  return best;
}

int VoxelObject::GetRandomNeighboar(int voxel) const { return VoxelGridQuery::GetRandomNeighboar(data, voxel); }

std::vector<int> VoxelObject::GetNeighborSquare(int voxel, int size) const {
  return VoxelGridQuery::GetNeighborSquare(data, voxel, size);
}

// Sets or renews the removal timer of a piece. A timeRemoveDestroy of zero or less turns timed
// removal off, and a piece with a status material gets no timer here.
void VoxelObject::AddAutoDestroy(Engine::GameObject* fragment, const Engine::MaterialPtr& materialFx, float delay) {
  if (!fragment || destructionGS->timeRemoveDestroy <= 0 || materialFx) return;
  auto* d = fragment->GetComponent<Orvik::Helper::DelayDestroy>();
  if (!d) d = fragment->AddComponent<Orvik::Helper::DelayDestroy>();
  d->delay = delay;
  // A component that has already started is scheduled again, so that the new delay takes effect.
  if (d->started()) d->Schedule();
}

void VoxelObject::AddAutoDestroyRandom(Engine::GameObject* fragment, const Engine::MaterialPtr& materialFx) {
  // Spreads removals around the configured time: with timeRemoveDestroy at 5 the delay falls
  // between 3 and 7.
  const float t = destructionGS->timeRemoveDestroy;
  AddAutoDestroy(fragment, materialFx, Engine::Random::Range(t - 2, t + 2));
}

}  // namespace VoxelDestruction
