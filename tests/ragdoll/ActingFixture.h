#pragma once
#include <gtest/gtest.h>

#include <string>

#include "DollFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "items/DraggerItem.h"
#include "ragdoll/RagdollAI.h"
#include "ragdoll/RagdollEquipment.h"
#include "ragdoll/RagdollMove.h"

namespace ActingTests {

using namespace Engine;
using Orvik::Action::DraggerItem;
using Orvik::Action::ItemType;
using Orvik::Controller::RagdollController;
using Orvik::Ragdoll::RagdollAI;
using Orvik::Ragdoll::RagdollEquipment;
using Orvik::Ragdoll::RagdollMove;

// Game dolls from their templates on the ragdoll tests' floor, and plain items to hold.
class ActingTest : public DollTests::DollTest {
 protected:
  struct GameDoll {
    GameObject* root = nullptr;
    RagdollController* controller = nullptr;
    RagdollMove* move = nullptr;
    RagdollEquipment* equipment = nullptr;
    RagdollAI* ai = nullptr;
    Vector3 position() const { return move->gameObject()->transform().position(); }
  };

  // Faces -Z as the sandbox puts dolls (toward the camera) unless turned.
  static GameDoll SpawnGame(const Vector3& at, float yaw = 180, const std::string& look = "red") {
    GameDoll d;
    d.root = Templates::Instantiate("Doll_" + look, nullptr, at, Euler(0, yaw, 0));
    d.controller = d.root->GetComponent<RagdollController>();
    d.move = d.controller->GetRagdollMove();
    d.equipment = d.controller->GetRagdollEquipment();
    d.ai = d.controller->GetRagdollAI();
    return d;
  }

  // A held-size item with a grip point at one end.
  static DraggerItem* SpawnItem(const Vector3& at, ItemType type) {
    GameObject* o = GameObject::Create("Item");
    o->SetTag("item");
    o->SetLayer(12);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->SetSize(Vector3(0.06f, 0.06f, 0.3f));
    o->AddComponent<RigidBody>()->SetMass(0.5f);
    GameObject* grip = GameObject::Create("Grip", o);
    grip->transform().SetLocalPosition(Vector3(0, 0, -0.12f));
    auto* item = o->AddComponent<DraggerItem>();
    item->itemType = type;
    item->posHandleEquip = grip;
    return item;
  }
};

}  // namespace ActingTests
