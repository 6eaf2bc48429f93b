// VoxelObject: what a hit does to the grid.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/DelayDestroy.h"
#include "destruction/DebrisContainer.h"
#include "destruction/FragmentBuilder.h"
#include "destruction/SoundManager.h"
#include "destruction/VoxelBody.h"
#include "destruction/VoxelFragment.h"
#include "destruction/VoxelGridQuery.h"
#include "destruction/VoxelStruct.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

namespace {
// Turns a hit into removed cells, loose debris and a rebuilt mesh. Both entry points lead to
// ComputeCollision, which filters weak hits and starts a CreateDestruction routine; that removes
// material according to destructionType, then FinishDestruction raises the events and
// RebuildAfterWork renews the mesh. Hits can overlap across frames, and destructionCount tracks
// those in progress: the last one rebuilds, and CollapseStep waits for zero. A routine that raises
// the count must therefore lower it again on each way out.
std::string Text(const Engine::Vector3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

void SetTagAndLayer(Engine::GameObject* o, const std::string& tag, int layer) {
  o->SetTag(tag);
  // Layer 1 means the object keeps the layer it has; the tag is set either way.
  if (layer != 1) o->SetLayer(layer);
  for (auto& c : o->children()) SetTagAndLayer(c.get(), tag, layer);
}
}  // namespace

void VoxelObject::AddDestruction(float strength, const Engine::Vector3& point, const Engine::Vector3& normal,
                                 float overrideMax) {
  if (destructible) ComputeCollision(strength, point, normal, overrideMax);
}

void VoxelObject::OnVoxelCollision(const Engine::Collision& collision, float _collisionScale) {
  if (!destructible || collision.contacts.empty()) return;
  // Only the first contact is used, and strength is impact speed times scale: a relative velocity
  // of (3, 4, 0) with scale 2 gives 10.
  const float strength = glm::length(collision.relativeVelocity) * _collisionScale;
  ComputeCollision(strength, collision.contacts[0].point, collision.contacts[0].normal, -1);
}

void VoxelObject::ComputeCollision(float relativeVel, const Engine::Vector3& point, const Engine::Vector3& normal,
                                   float overrideMax) {
  if (debug) {
    Engine::Log::Info(fmt::format("Destruction entering with strength: {0}, point: {1}, normal: {2}, overrideMax: {3}",
                                  relativeVel, Text(point), Text(normal), overrideMax));
  }
  Engine::GameObject* parent = gameObject()->parent();
  // The comparison is strict, so a hit exactly at minCollisionMag does nothing.
  if (relativeVel > destructionGS->minCollisionMag && gameObject()->activeInHierarchy() &&
      (!parent || parent->activeInHierarchy())) {
    StartRoutine(CreateDestruction(relativeVel, point, normal, overrideMax));
  }
}

// Point and normal are copied in, because the routine can outlive the references ComputeCollision
// was given.
Engine::Routine VoxelObject::CreateDestruction(float relativeVel, Engine::Vector3 point, Engine::Vector3 normal,
                                               float overrideMax) {
  const DestructionGeneralSettings& gs = *destructionGS;
  // Exactly -1 selects the configured reach; an override of 0 counts as a real distance.
  const float D = overrideMax != -1 ? overrideMax : gs.maxVoxelDistance;
  // Raised before the first suspension, so overlapping hits see each other and no collapse job
  // starts in between.
  ++destructionCount;
  const auto& clips = destructionSS->collisionClip;
  if (!clips.empty() && SoundManager::instance) {
    const std::string& clip = clips[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(clips.size())))];
    // Weak hits stay audible and strong ones are capped: velocity 5 with a scale of 100 gives
    // 0.05, raised to 0.1.
    const float volume = std::clamp(relativeVel / destructionSS->soundVolumeScale, 0.1f, 2.0f);
    SoundManager::instance->Play(clip, "Game", true, point, true, volume);
  }
  lastPointDestruction.push_back(point);
  Engine::GameObject* child = modelChild();
  // In the model child's local space a voxel's position equals its grid coordinates, which is what
  // the nearest-voxel search is given.
  const Engine::Vector3 p = child ? child->transform().InverseTransformPoint(point) : Engine::Vector3(0);
  // R is the removal budget for the voxel and fragmentation modes: velocity 7.5 with strength 0.5
  // gives 3.
  const int R = static_cast<int>(std::floor(relativeVel * gs.collisionStrength));

  if (child && (destructionType == DestructionType::PassiveVoxelRemoval ||
                destructionType == DestructionType::ActiveVoxelRemoval)) {
    Engine::Color c(1, 0, 1, 1);
    grid.Edit([&](VoxelData& g) {
      for (int r = 0; r < R; ++r) {
        // The search runs afresh each turn and finds the next voxel only because the previous one
        // has been emptied. It gives -1 when nothing is left within D.
        const int v = GetNearestVoxel(p, D);
        if (v == -1) break;
        // The colour is read before the cell is emptied; the cube needs it, and the last one tints
        // the particles.
        c = g.Blocks[static_cast<size_t>(v)].color;
        if (destructionType == DestructionType::ActiveVoxelRemoval) SpawnLooseCube(v, c, normal);
        g.Blocks[static_cast<size_t>(v)] = Voxel::Empty();
      }
    });
    if (delayRecalculation) co_await Engine::NextFrame();
    if (!particle.empty() && R > 0) {
      const Engine::Quaternion rot = Engine::FromToRotation(Engine::Vec3::up, normal);
      if (Engine::GameObject* fx = Engine::Templates::Instantiate(particle, DebrisContainer::Get(), point, rot)) {
        if (auto* ps = fx->GetComponentInChildren<Engine::ParticleSystem>(true)) ps->startColor = c;
        Engine::World::Destroy(fx, 1.0f);
      }
    }
  } else if (child && destructionType == DestructionType::FragmentationRemoval) {
    int j = 0;
    // j grows by the cells removed plus one per pass, so the loop advances even when a pass
    // removes nothing. With R = 10 and pieces of 4 cells, j goes 5, 10, and two pieces break off.
    while (j < R) {
      // With the default rounding mode, halves go to the even number: 2.5 becomes 2 and 3.5
      // becomes 4.
      const int L = relativeSize
                        ? static_cast<int>(std::nearbyint(relativeVel * destructionFRS->relativeFragmentScale))
                        : Engine::Random::Range(destructionFNRS->minFragmentSize, destructionFNRS->maxFragmentSize);
      const int v = GetNearestVoxel(p, D);
      if (v == -1) break;
      // Choosing and emptying the cells happens in a single edit with no suspension inside, so no
      // other routine sees a half-cut piece.
      std::vector<VoxReader::Voxel> list = grid.Edit([&](VoxelData& g) {
        std::vector<int> cells;
        if (destructionFNRS->createVoxelSquare) {
          const std::vector<int> box = GetNeighborSquare(v, L);
          if (!box.empty()) {
            // The hit voxel leads the list, and the first entry of the box is left out.
            cells.push_back(v);
            cells.insert(cells.end(), box.begin() + 1, box.end());
          }
        } else {
          cells.push_back(v);
          // A random walk from the hit voxel, one neighbour at a time, until the piece has L
          // cells. A dead end (-1) leaves a smaller piece; L of 1 or less takes just the hit
          // voxel.
          for (int prev = v; static_cast<int>(cells.size()) < L;) {
            g.Blocks[static_cast<size_t>(prev)].active = false;  // the walk never comes back
            const int n = GetRandomNeighboar(prev);
            if (n == -1) break;
            cells.push_back(n);
            prev = n;
          }
        }
        std::vector<VoxReader::Voxel> removed;
        removed.reserve(cells.size());
        for (int cell : cells) {
          // The entry is made before the cell is overwritten. The walk cleared only the active
          // flag, so the cell's colour is still there.
          removed.push_back(VoxelBody::ListEntry(g, cell));
          g.Blocks[static_cast<size_t>(cell)] = Voxel::Empty();
        }
        return removed;
      });
      if (delayRecalculation) co_await Engine::NextFrame();
      if (!list.empty()) {
        j += static_cast<int>(list.size());
        MakeFragmentPiece(std::move(list), gameObject()->name() + " Fragment", true, normal);
      }
      j += 1;
    }
  } else if (child && destructionType == DestructionType::PreCalculatedFragments) {
    const DestructionPreFragmentSettings& pfs = *destructionPFS;
    const float S = relativeVel * gs.collisionStrength;
    if (pfs.useJobFragmentation) {
      // Strength divided by the mean fragment radius gives the number of pieces: S = 12 with radii
      // 1 and 3 gives 6. A result below 1 is raised to 1, a larger one is capped at
      // max_fragment_removal, and a cap below 1 releases nothing.
      int K = static_cast<int>(std::floor(S / ((pfs.fragSphereRadiusMax + pfs.fragSphereRadiusMin) * 0.5f)));
      bool release = true;
      if (K < 1) {
        K = 1;
      } else if (max_fragment_removal < K) {
        K = max_fragment_removal;
        release = K >= 1;
      }
      if (release) {
        // A non-null fragmentBuilder means another hit is still picking pieces. This one waits up
        // to ten frames for it, then gives up.
        for (int w = 0; w < 10 && fragmentBuilder; ++w) co_await Engine::NextFrame();
        if (fragmentBuilder) {
          // This exit skips FinishDestruction, which would otherwise lower the count, so it is
          // lowered here. No event is raised and no rebuild requested.
          --destructionCount;
          co_return;
        }
        fragmentBuilder = std::make_unique<FragmentBuilder>(fragmentsT, K, point);
        if (delayRecalculation) co_await Engine::NextFrame();
        const std::vector<int> result = fragmentBuilder->GetFragments();
        fragmentBuilder->Dispose();
        for (int idx : result) {
          // -1 ends the list of picked pieces, and so does an index past the fragments.
          if (idx == -1 || idx >= static_cast<int>(fragmentsT.size())) break;
          Engine::GameObject* frag = fragmentsT[static_cast<size_t>(idx)].Get();
          if (!frag) continue;
          const Engine::Vector3 d = frag->transform().position() - point;
          // Squared lengths are compared to avoid a root. Both points are in world space here,
          // whereas the voxel search applies D in the child's local space.
          if (glm::dot(d, d) > D * D) continue;
          ReleaseFragment(frag, normal);
        }
        // Cleared only after the pieces are out, since this is what lets a waiting hit proceed.
        fragmentBuilder.reset();
      }
    } else {
      // Here the budget counts voxels, not pieces, and the last piece may overshoot it: a budget
      // of 10 with pieces of 6 releases two, 12 voxels in all.
      const int budget = static_cast<int>(std::floor(S));
      int released = 0;
      while (released < budget) {
        Engine::GameObject* best = nullptr;
        float bestD = 0;
        for (auto& f : fragmentsT) {
          Engine::GameObject* o = f.Get();
          // An active piece counts as already released. ReleaseFragment activates the one it
          // throws out, so the next scan passes over it and the loop ends.
          if (!o || o->activeSelf()) continue;
          const Engine::Vector3 d = o->transform().position() - point;
          const float dd = glm::dot(d, d);
          if (!best || dd < bestD) {
            best = o;
            bestD = dd;
          }
        }
        if (!best || bestD > D * D) break;
        auto* vf = best->GetComponent<VoxelFragment>();
        released += vf ? static_cast<int>(vf->fragment.size()) : 1;
        ReleaseFragment(best, normal);
      }
    }
  }
  co_await FinishDestruction(relativeVel, point);
}

// Shared tail of a hit. The collapse is only requested here; CollapseStep picks it up once no hit
// is left in progress. Exactly one of the two events fires, depending on
// destroyDestructionPercentage.
Engine::Routine VoxelObject::FinishDestruction(float relativeVel, Engine::Vector3 point) {
  if (collapse) needsCollapsing = true;
  if (destroyDestructionPercentage) {
    // With 1000 voxels at the start and 750 left this gives 0.25. A model that started empty
    // reports 0 and avoids the division.
    destructionPercentage =
        initialVoxelCount > 0 ? 1.0f - static_cast<float>(GetVoxelCount()) / static_cast<float>(initialVoxelCount) : 0.0f;
    onDestructionPercentage->Invoke(point, relativeVel, destructionPercentage);
  } else {
    onDestruction->Invoke(point, relativeVel);
  }
  if (!activeRb && destructionGS->physicsOnCollision) AddModelRigidBody();
  co_await RebuildAfterWork();
}

Engine::Routine VoxelObject::RebuildAfterWork() {
  // Only the last hit in progress rebuilds: of three overlapping hits, the first two to finish see
  // 3 and 2 and just lower the count, the third sees 1. It lets a running rebuild finish first, as
  // that one may have read an older grid.
  if (destructionCount == 1) {
    if (recalculating()) co_await Engine::WaitWhile([this] { return recalculating(); });
    recalculationI = CreateVoxelMesh(meshFiler.Get(), false);
  }
  // Lowered after the rebuild is requested, so CollapseStep stays idle during the wait above.
  --destructionCount;
}

// Needs an existing model child, which the caller has checked. It runs inside the caller's grid
// edit, so it must not change cells itself.
void VoxelObject::SpawnLooseCube(int voxel, const Engine::Color& c, const Engine::Vector3& normal) {
  Engine::GameObject* child = modelChild();
  const Engine::Vector3Int g = To3D(voxel);
  Engine::GameObject* cube = Engine::GameObject::Create(gameObject()->name() + " Voxel", DebrisContainer::Get());
  cube->transform().SetPositionAndRotation(child->transform().TransformPoint(Engine::Vector3(g)),
                                           child->transform().rotation());
  cube->transform().SetLocalScale(Engine::Vector3(objectScale));
  // Kept hidden until the rebuilt mesh is in place; otherwise the cube would overlap the voxel
  // still shown in the old mesh. CreateVoxelMeshRoutine activates it.
  if (delayRecalculation) cube->SetActive(false);
  cube->AddComponent<Engine::MeshFilter>()->mesh = Engine::Primitives::Cube(c);
  cube->AddComponent<Engine::MeshRenderer>()->SetSharedMaterial(material);
  cube->AddComponent<Engine::BoxCollider>();
  auto* rb = cube->AddComponent<Engine::RigidBody>();
  rb->SetMass(MassShare(1));
  rb->SetDrag(0);
  rb->SetAngularDrag(0.05f);
  rb->SetInterpolation(interpolation);
  rb->AddForce(normal * destructionGS->collisionForce, Engine::ForceMode::Impulse);
  if (delayRecalculation) activateOnRecalculation.emplace_back(cube);
  if (destructionGS->timeRemoveDestroy > 0)
    cube->AddComponent<Orvik::Helper::DelayDestroy>()->delay = destructionGS->timeRemoveDestroy;
}

// Makes a free body from removed voxels and returns null if it did not survive building. Collapsed
// islands pass withPush as false: they get no impulse, no fragment tag or layer and no timed
// removal, and simply fall.
Engine::GameObject* VoxelObject::MakeFragmentPiece(std::vector<VoxReader::Voxel> list, const std::string& name,
                                                   bool withPush, const Engine::Vector3& normal) {
  Engine::GameObject* child = modelChild();
  const int count = static_cast<int>(list.size());
  // The lowest corner becomes the piece's origin: cells (4, 2, 1) and (5, 2, 1) put it at grid
  // position (4, 2, 1), mapped to world space below.
  const Engine::Vector3 m = VoxelBody::MinPosition(list);
  Engine::GameObject* piece = Engine::GameObject::Create(name, DebrisContainer::Get());
  // The piece's own model child turns like this model's, so each cell lands where it was.
  piece->transform().SetPositionAndRotation(child->transform().TransformPoint(m), transform().rotation());
  piece->transform().SetLocalScale(Engine::Vector3(objectScale));
  if (withPush) SetTagAndLayer(piece, destructionGS->tag_name_frament, destructionGS->set_layer_fragment);
  if (delayRecalculation) piece->SetActive(false);
  auto* rb = piece->AddComponent<Engine::RigidBody>();
  rb->SetMass(MassShare(count));
  rb->SetDrag(drag);
  rb->SetAngularDrag(angularDrag);
  rb->SetInterpolation(interpolation);
  if (withPush) rb->AddForce(normal * destructionGS->collisionForce, Engine::ForceMode::Impulse);
  // BuildObject may leave the piece destroyed. The reference can tell, while the raw pointer would
  // dangle.
  Engine::Ref<Engine::GameObject> ref(piece);
  piece->AddComponent<VoxelStruct>()->BuildObject(std::move(list), material, allocator, delayRecalculation,
                                                  isResetable ? this : nullptr, this);
  if (!ref) return nullptr;
  if (delayRecalculation) activateOnRecalculation.push_back(ref);
  if (withPush && destructionGS->timeRemoveDestroy > 0)
    piece->AddComponent<Orvik::Helper::DelayDestroy>()->delay = destructionGS->timeRemoveDestroy;
  return piece;
}

void VoxelObject::ClearCells(const std::vector<int>& cells) {
  grid.Edit([&](VoxelData& g) {
    // Only the active flag is cleared, so colours stay, unlike the removals that write
    // Voxel::Empty().
    for (int cell : cells)
      if (cell >= 0 && static_cast<size_t>(cell) < g.Blocks.size()) g.Blocks[static_cast<size_t>(cell)].active = false;
  });
}

// Throws a pre-cut piece out of the model: its cells are emptied so that the next rebuild leaves a
// hole, then the piece is shown and pushed. The caller must see to that rebuild.
void VoxelObject::ReleaseFragment(Engine::GameObject* fragment, const Engine::Vector3& normal) {
  auto* vf = fragment->GetComponent<VoxelFragment>();
  if (vf) ClearCells(vf->fragment);
  fragment->SetActive(true);
  // Leaving the fragment parent is what makes GetTotalFragmentActive stop counting the piece as
  // held.
  fragment->SetParent(DebrisContainer::Get(), true);
  if (auto* rb = fragment->GetComponent<Engine::RigidBody>()) {
    // The mass follows the piece's cell count; an object without a VoxelFragment weighs as much as
    // one voxel.
    rb->SetMass(MassShare(vf ? static_cast<int>(vf->fragment.size()) : 1));
    rb->SetDrag(drag);
    rb->SetAngularDrag(angularDrag);
    rb->SetConstraints(constraints);
    rb->SetInterpolation(interpolation);
    rb->SetCollisionDetectionMode(collisionMode);
    rb->AddForce(normal * destructionGS->collisionForce, Engine::ForceMode::Impulse);
  }
  AddAutoDestroyRandom(fragment, nullptr);
}

}  // namespace VoxelDestruction
