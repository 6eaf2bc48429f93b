#pragma once
// The room most benchmarks measure in: a clean world with the physics' own settings, a floor
// 200 m wide whose top is y = 0 (the floor layer, so dolls stand on it), and the game's
// services, running at the given pace.
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

namespace Bench {

inline Engine::GameObject* Room(float timeScale, bool services = true) {
  Engine::World::Get().Reset();
  Engine::Physics::ResetSettings();
  Engine::Time::timeScale = timeScale;
  Engine::GameObject* floor = Engine::GameObject::Create("Floor");
  floor->SetLayer(6);
  floor->transform().SetPosition(Engine::Vector3(0, -0.5f, 0));
  floor->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vector3(200, 1, 200));
  if (services) Engine::Templates::Instantiate("services");
  return floor;
}

}  // namespace Bench
