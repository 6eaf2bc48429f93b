#include "control/SceneBoundsGuard.h"

#include <algorithm>
#include <cmath>

#include "control/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"

namespace Orvik::Controller {

using Engine::GameObject;
using Engine::Vector3;

namespace {

// Where an object is: the mean of its bodies (a doll is lost when its bones are, whatever its
// walking root does), or its own position when it has none.
Vector3 Whereabouts(const std::vector<Engine::RigidBody*>& bodies, const GameObject& o) {
  if (bodies.empty()) return o.transform().position();
  Vector3 sum(0);
  for (auto* b : bodies) sum += b->position();
  return sum / static_cast<float>(bodies.size());
}

}  // namespace

bool SceneBoundsGuard::IsLost(const Vector3& p) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return true;
  return p.y < floorHeight - fallBelow || glm::dot(p, p) > maxDistance * maxDistance;
}

void SceneBoundsGuard::Update() {
  sinceCheck_ += Engine::Time::deltaTime();
  if (sinceCheck_ < checkInterval) return;
  sinceCheck_ = 0;
  RemoveLost();
}

int SceneBoundsGuard::RemoveLost() {
  GameController* gc = gameObject()->GetComponent<GameController>();
  if (!gc) gc = GameController::Get();
  if (!gc) return 0;
  std::vector<GameObject*> lost;
  std::vector<Engine::RigidBody*> bodies;
  // `simulatedOnly`: objects outside the controller's own lists count only when physics moves
  // them (the room and the markers never move; list previews, their screen-space holders and
  // the finger anchor are placed by code, wherever it likes).
  auto look = [&](GameObject* o, bool simulatedOnly) {
    if (!o || o->isPendingDestroy() || o == gameObject() || std::find(lost.begin(), lost.end(), o) != lost.end())
      return;
    bodies.clear();
    o->GetComponentsInChildren(bodies, !simulatedOnly);
    if (simulatedOnly) {
      std::erase_if(bodies, [](const Engine::RigidBody* b) { return b->isKinematic() || !b->enabled(); });
      if (bodies.empty()) return;
    }
    if (IsLost(Whereabouts(bodies, *o))) lost.push_back(o);
  };
  GameObject* container = gc->sceneContainer.Get();
  if (container)
    for (auto& child : container->children()) look(child.get(), true);
  // Objects placed straight into the scene (scenarios, tools) are guarded as well; the branch
  // that holds the container is not one object.
  const GameObject* containerRoot = container;
  while (containerRoot && containerRoot->parent()) containerRoot = containerRoot->parent();
  if (Engine::Scene* scene = gameObject()->scene())
    for (auto& root : scene->rootObjects())
      if (root.get() != containerRoot) look(root.get(), true);
  for (auto& r : gc->lstDollCreated) look(r.Get(), false);
  for (auto& r : gc->lstObjCreated) look(r.Get(), false);
  for (auto& r : gc->lstDollDead)
    if (r) look(r->gameObject(), false);
  for (GameObject* o : lost) {
    Engine::Log::Infof("\"{}\" left the sandbox and was removed", o->name());
    gc->RemoveObject(o);
  }
  return static_cast<int>(lost.size());
}

ORVIK_REGISTER_COMPONENT(SceneBoundsGuard)

}  // namespace Orvik::Controller
