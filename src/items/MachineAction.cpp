/*
 * Switches a machine between an active and an inactive state, each with its own animation and
 * collider. Start picks the first state from autoActive, a doll bone entering the trigger switches
 * the machine on, and a delayed call can switch it off. Without an animator both setters return
 * early, so colliders, traps and on_ stay as they are.
 */
#include "items/MachineAction.h"

#include "common/LayerGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(MachineAction)

void MachineAction::Start() {
  if (!animMachine) animMachine = gameObject()->GetComponentInChildren<Engine::Animator>(true);
  if (!rigidMachine) rigidMachine = gameObject()->GetComponent<Engine::RigidBody>();
  if (autoActive)
    SetAnimActive();
  else
    SetAnimDeactive();
}

void MachineAction::SetAnimActive() {
  Engine::Animator* anim = animMachine.Get();
  if (!anim) return;
  anim->Play(anim_name_active, 0);
  if (colliderDeactive) colliderDeactive->SetEnabled(false);
  if (colliderActive) colliderActive->SetEnabled(true);
  on_ = true;
}

void MachineAction::SetAnimDeactive() {
  Engine::Animator* anim = animMachine.Get();
  if (!anim) return;
  anim->Play(anim_name_deactive, 0);
  SetTriggerAction(false);
  if (colliderDeactive) colliderDeactive->SetEnabled(true);
  if (colliderActive) colliderActive->SetEnabled(false);
  was_active = false;
  on_ = false;
}

void MachineAction::SetTriggerAction(bool is_active) {
  for (const auto& trap : triggerActions)
    if (trap) trap->is_active = is_active;
}

void MachineAction::OnTriggerEnter(Engine::Collider& other) {
  // was_active is set here just when autoDeactive is off: such a machine ignores further bones
  // until SetAnimDeactive clears the flag, while an autoDeactive one runs again for each bone that
  // enters.
  if (was_active || other.gameObject()->layer() != Orvik::Utils::LayerGame::Ragdoll_path) return;
  if (!autoDeactive) was_active = true;
  SetAnimActive();
  AddRandomForce();
  // Each entry schedules its own switch-off; the first that comes due ends the run.
  if (autoDeactive) Invoke("DeactiveTrigger", kDeactiveDelay, [this] { DeactiveTrigger(); });
}

void MachineAction::AddRandomForce() {
  if (!addForceWhenActive) return;
  Engine::RigidBody* body = rigidMachine.Get();
  if (!body) return;
  // Gravity of (0, -9.81, 0) gives (0, 98.1, 0), an upward kick of ten times gravity.
  body->AddForceAtPosition(-10.0f * Engine::Physics::gravity(), transform().position(), Engine::ForceMode::Acceleration);
  body->AddTorque(Engine::Vector3(Engine::Random::Range(-1.0f, 1.0f), Engine::Random::Range(-1.0f, 1.0f),
                                  Engine::Random::Range(-1.0f, 1.0f)),
                  Engine::ForceMode::Impulse);
}

}  // namespace Orvik::Action
