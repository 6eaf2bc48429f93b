#pragma once
#include "common/IgnitedByFire.h"
#include "engine/core/Fields.h"

namespace Orvik::Action {

class Rope;

// One link of a rope: hands blade contacts and fire on to its rope, which parts it.
class RopeSegment : public Engine::Component, public IgnitedByFire {
  ORVIK_COMPONENT(RopeSegment)
 public:
  Engine::Ref<Rope> rope;
  int index = 0;

  static void DeclareFields(auto& f) { f("index", &RopeSegment::index); }

  void OnCollisionEnter(const Engine::Collision& collision) override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnFireParticles() override;

  // True for what cuts a rope on touch: a blade's edge.
  static bool Cuts(const Engine::GameObject& other);
};

}  // namespace Orvik::Action
