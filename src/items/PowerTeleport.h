#pragma once
#include <map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"
#include "items/PowerAction.h"

namespace Engine {
class Collider;
class GameObject;
}  // namespace Engine
namespace Orvik::Controller {
class RagdollController;
}
namespace Orvik::Action {
class ActionDragDoll;
class DraggerItem;
}  // namespace Orvik::Action

namespace Orvik::Power {

// One of a pair of ports: a doll or an item entering this port's volume shrinks away here and
// grows back out of the other port. The pair closes by itself `time_destroy` seconds after it
// was paired.
class PowerTeleport : public PowerAction {
  ORVIK_COMPONENT(PowerTeleport)
 public:
  Engine::Ref<Engine::GameObject> teleporterEntrance;
  Engine::Ref<Engine::GameObject> teleporterExit;
  float teleportSpeedEntrance = 5;
  float teleportSpeedExit = 20;
  Engine::Ref<Engine::Collider> colliderTrigger;
  float time_destroy = 15;
  Engine::Ref<Engine::GameObject> assetTeleport;
  bool other_port = false;
  std::vector<Engine::Ref<Orvik::Controller::RagdollController>> lstDollInside;
  float wait = 0.5f;
  bool is_wait_destroy = false;
  float time_count = 0;
  bool initialized = false;
  // Played at the port whenever it takes something.
  Engine::AudioClipRef clipTeleport;

  static void DeclareFields(auto& f) {
    PowerAction::DeclareFields(f);
    using P = PowerTeleport;
    f("teleportSpeedEntrance", &P::teleportSpeedEntrance)("teleportSpeedExit", &P::teleportSpeedExit)(
        "colliderTrigger", &P::colliderTrigger)("time_destroy", &P::time_destroy)("assetTeleport", &P::assetTeleport)(
        "other_port", &P::other_port)("is_wait_destroy", &P::is_wait_destroy)("time_count", &P::time_count)(
        "initialized", &P::initialized)("clipTeleport", &P::clipTeleport);
  }

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerStay(Engine::Collider& other) override;

  void Init() override;
  PowerTeleport* GetPowerOtherPort() const;
  void SetupPortExit(Engine::GameObject* exit);
  void DisableTrigger();
  void DelayDestroy();

  Engine::Routine TeleportEffectItem(Engine::Ref<Orvik::Action::DraggerItem> draggerItem);
  Engine::Routine TeleportEffectCharacter(Engine::Ref<Orvik::Action::ActionDragDoll> dragDoll);

  // The scale step shared by both routines: `scale` moves toward `target` by the frame's share
  // of `rate`.
  static Engine::Vector3 Approach(const Engine::Vector3& scale, const Engine::Vector3& target, float dt, float rate);

 private:
  // Something that has just come out of this port is left alone until it has been out of the
  // volume for a moment; otherwise the two ports would hand it back and forth for ever.
  static constexpr float kArrivalGrace = 0.3f;
  std::map<uint64_t, double> arrived_;  // instance id of the doll root or item -> last seen inside
  std::vector<uint64_t> itemsInside_;   // items being taken by this port
  void Take(Engine::Collider& other);
  bool JustArrived(uint64_t id) const;
  void MarkArrived(uint64_t id);
  void PlayWhoosh();
};

}  // namespace Orvik::Power
