/*
 * Start settles which charge the trigger serves, a click fires it, and Update counts game time
 * once that reference goes empty.
 */
#include "items/RemoteDetonator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "items/ExplosiveAction.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(RemoteDetonator)

void RemoteDetonator::Start() {
  Engine::GameObject* parent = gameObject()->parent();
  if (!charge && parent) charge = parent->GetComponentInParent<ExplosiveAction>();
  // Remembered so that a trigger which never had a charge is not mistaken for one that lost it and
  // destroyed.
  paired_ = static_cast<bool>(charge);
  // Leaves the charge for the charge's own container, keeping where it was put.
  if (ExplosiveAction* c = charge.Get(); c && gameObject()->IsChildOf(c->gameObject()))
    gameObject()->SetParent(c->gameObject()->parent(), true);
}

void RemoteDetonator::Update() {
  if (!paired_ || charge) return;
  orphaned_ += Engine::Time::deltaTime();
  if (orphaned_ >= lifeAfterCharge) Engine::World::Destroy(gameObject());
}

void RemoteDetonator::HandleSingleClick(float, std::function<void()> onComplete) {
  if (ExplosiveAction* c = charge.Get()) c->ActiveExplosion();
  // Runs even with the charge gone, so a caller waiting on the click still continues.
  if (onComplete) onComplete();
}

}  // namespace Orvik::Action
