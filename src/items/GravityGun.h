#pragma once
#include <vector>

#include "common/DragAction.h"
#include "items/ProjectileData.h"

namespace Orvik::Action {
class DraggerDoll;
}

namespace Orvik::Data {

// The shot of a gravity weapon: it grabs the first doll bone or item its trigger meets, holds
// it at a point that moves with the weapon while the trigger is held, and throws it when let go.
class GravityGun : public ProjectileData {
  ORVIK_COMPONENT(GravityGun)
 public:
  float lerpSpeed = 400;
  Engine::Ref<Engine::GameObject> objectHolder;
  std::vector<Engine::Ref<Orvik::Action::DragAction>> draggerObj;
  Engine::Ref<Engine::GameObject> effectBullet;
  bool control = false;

  static void DeclareFields(auto& f) {
    ProjectileData::DeclareFields(f);
    using G = GravityGun;
    f("lerpSpeed", &G::lerpSpeed)("objectHolder", &G::objectHolder)("draggerObj", &G::draggerObj)(
        "effectBullet", &G::effectBullet)("control", &G::control);
  }

  void Update() override;
  void OnDestroy() override;
  bool Expendable() const override { return draggerObj.empty(); }

 protected:
  void OnTriggerEntered(Engine::Collider& other) override;

 private:
  void Release(const Engine::Vector3& velocityChange, Engine::RigidBody* body);
  // The held doll floats: its bones leave gravity while the shot holds it, so the one bone the
  // shot steers carries the whole doll (a limp doll hanging from one steered bone only drags).
  void SetWeightless(Orvik::Action::DraggerDoll* bone, bool weightless);
  std::vector<std::pair<Engine::Ref<Engine::RigidBody>, bool>> floating_;
};

}  // namespace Orvik::Data
