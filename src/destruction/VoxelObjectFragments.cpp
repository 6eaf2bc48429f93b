// VoxelObject: loading and cutting the pre-cut fragments.
#include "common/DelayDestroy.h"
#include "destruction/FragmentCache.h"
#include "destruction/FragmentCutter.h"
#include "destruction/FragmentFile.h"
#include "destruction/VoxelBody.h"
#include "destruction/VoxelFragment.h"
#include "destruction/VoxelGridQuery.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

// Gets the pieces in one of two ways. A user model goes through FragmentCache; other models use
// their fragment file if it exists and are otherwise cut on the spot by LoadFragments. Either way
// the routine then gives up one frame.
Engine::Routine VoxelObject::PrecalculateFragments(int modelIndex) {
  if (userModel) {
    FragmentCache::Source source = FragmentCache::Source::Read;
    const FragmentFile::Fragments fragments = FragmentCache::Get(
        path, data, destructionPFS->fragSphereRadiusMin, destructionPFS->fragSphereRadiusMax, &source);
    if (source == FragmentCache::Source::Failed) {
      Engine::Log::Error("Calculating fragments caused Stackoverflow, make sure values are correct!");
    } else {
      // The pieces are built under a hidden parent only when the cache reports that it read them;
      // freshly cut ones are built under an active parent, as in LoadFragments.
      BuildFragmentObjects(fragments, source == FragmentCache::Source::Read);
    }
    co_await Engine::NextFrame();
    co_return;
  }
  const std::string file = FragmentFile::PathFor(path, modelIndex);
  // Stored before ProcessFragments runs, which passes this name to the parser; left empty, it
  // would fall back to the path for model index 0.
  fragmentFile_ = file;
  if (Engine::Assets::Exists(file)) {
    ProcessFragments(Engine::Assets::ReadAllText(file).value_or(""));
  } else {
    LoadFragments();
  }
  co_await Engine::NextFrame();
}

// Reads the text first, then resumes a frame later to report the result through one of the two
// callbacks. FinishModel runs in both cases, so a missing file does not stop the model from being
// finished. An empty file counts as not found.
Engine::Routine VoxelObject::ProcessWebGLFragments(std::string assetPath,
                                                   std::function<void(const std::string&)> callback,
                                                   std::function<void()> notFoundCallback) {
  auto text = Engine::Assets::ReadAllText(assetPath);
  co_await Engine::NextFrame();
  if (text && !text->empty()) {
    if (callback) callback(*text);
  } else if (notFoundCallback) {
    notFoundCallback();
  }
  FinishModel();
}

void VoxelObject::ProcessFragments(const std::string& frag) {
  const FragmentFile::Fragments fragments =
      FragmentFile::Parse(frag, fragmentFile_.empty() ? FragmentFile::PathFor(path, 0) : fragmentFile_,
                          static_cast<int>(data.Blocks.size()));
  BuildFragmentObjects(fragments, true);
}

void VoxelObject::LoadFragments() {
  Engine::Log::Warning("No Fragment File found, consider precaulculating Fragments in the Editor");
  std::vector<std::vector<int>> fragments;
  // A failed cut returns before BuildFragmentObjects, so fragmentParent and fragmentsT stay as
  // they were.
  if (!FragmentCutter::Cut(data, destructionPFS->fragSphereRadiusMin, destructionPFS->fragSphereRadiusMax,
                           fragments)) {
    Engine::Log::Error("Calculating fragments caused Stackoverflow, make sure values are correct!");
    return;
  }
  BuildFragmentObjects(fragments, false);
}

int VoxelObject::GetNext(const VoxelData& temp) const { return VoxelGridQuery::GetNext(temp); }

// Creates one object per non-empty cell list, placed over the cells it covers, and gives it a mesh
// and a rigid body. Needs the model child to exist; without it nothing is built.
void VoxelObject::BuildFragmentObjects(const std::vector<std::vector<int>>& fragments, bool deactivateWhileBuilding) {
  Engine::GameObject* child = modelChild();
  if (!child) return;
  Engine::GameObject* parent = Engine::GameObject::Create("FragmentParent", child);
  parent->transform().SetLocalPosition(Engine::Vector3(0));
  parent->transform().SetLocalRotation(Engine::IdentityRotation());
  parent->transform().SetLocalScale(Engine::Vector3(1));
  // This parent also marks which pieces are still held: HeldFragments and RestoreActiveCells
  // compare each piece's parent with it.
  fragmentParent = parent;
  if (deactivateWhileBuilding) parent->SetActive(false);
  // One slot per list, so slot k belongs to list k. Empty lists and pieces that fail to build
  // leave a null reference, which users of fragmentsT have to check for.
  fragmentsT.assign(fragments.size(), Engine::Ref<Engine::GameObject>());
  for (size_t k = 0; k < fragments.size(); ++k) {
    const std::vector<int>& cells = fragments[k];
    if (cells.empty()) continue;
    if (debug) {
      const Engine::Color c(Engine::Random::value(), Engine::Random::value(), Engine::Random::value(), 1);
      // The colours go through grid.Edit because a rebuild may be reading the grid on a worker.
      // This comes before the voxel list is taken from data, so the piece gets the debug colour
      // too.
      grid.Edit([&](VoxelData& g) {
        for (int i : cells) g.Blocks[static_cast<size_t>(i)].color = c;
      });
    }
    std::vector<VoxReader::Voxel> list = VoxelBody::ListFromCells(data, cells);
    Engine::GameObject* o = Engine::GameObject::Create(gameObject()->name() + " Fragment " + std::to_string(k), parent);
    // Turned like this model, so the fragment's own model child lines up with ours.
    o->transform().SetPositionAndRotation(child->transform().TransformPoint(VoxelBody::MinPosition(list)),
                                          transform().rotation());
    o->transform().SetLocalScale(Engine::Vector3(1));
    Engine::Ref<Engine::GameObject> ref(o);
    if (!o->AddComponent<VoxelFragment>()->BuildObject(std::move(list), cells, material, this)) continue;
    // Filled in only after BuildObject succeeds; a failed piece gets neither a slot entry nor a
    // rigid body.
    fragmentsT[k] = ref;
    auto* rb = o->AddComponent<Engine::RigidBody>();
    // The mass depends on how many cells the piece covers.
    rb->SetMass(MassShare(static_cast<int>(cells.size())));
    rb->SetDrag(drag);
    rb->SetAngularDrag(angularDrag);
    rb->SetInterpolation(interpolation);
  }
  // Runs whether or not the parent was hidden, so it always ends up active itself.
  parent->SetActive(true);
}

}  // namespace VoxelDestruction
