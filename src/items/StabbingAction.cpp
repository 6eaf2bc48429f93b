/*
 * Ties a blade's size and weight settings to its physics body and scale, and keeps a disc spinning
 * while it is dragged. Awake finds the components, then Start sets the defaults and subscribes to
 * changes, which come back through OnPropertyChange. Spin runs from both FixedUpdate and
 * LateUpdate, using the body that the dragger item supplies.
 */
#include "items/StabbingAction.h"

#include "engine/physics/RigidBody.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(StabbingAction)

using Engine::RigidbodyConstraints;

void StabbingAction::Awake() {
  angularVelocity = Engine::Vector3(0, 0, 10);
  if (!draggerItem) draggerItem = gameObject()->GetComponent<DraggerItem>();
  if (!boxCollider) boxCollider = gameObject()->GetComponent<Engine::BoxCollider>();
  if (DraggerItem* item = draggerItem.Get()) item->GetRigidbody();
}

void StabbingAction::SetDefaultProperty() {
  if (!itemProperty) {
    itemProperty = gameObject()->GetComponent<Orvik::Data::ItemProperty>();
    if (!itemProperty) itemProperty = gameObject()->AddComponent<Orvik::Data::ItemProperty>();
  }
  itemProperty->SetSizeDefault(1);
  DraggerItem* item = draggerItem.Get();
  if (Engine::RigidBody* body = item ? item->GetRigidbody() : nullptr) itemProperty->SetWeightDefault(body->mass());
  // The callback keeps a reference instead of a bare `this`, so a change arriving after the blade
  // is gone is dropped.
  itemProperty->onValueChange = [self = Engine::Ref<StabbingAction>(this)](Orvik::Data::Type_Change type, float value,
                                                                           float percent) {
    if (StabbingAction* blade = self.Get()) blade->OnPropertyChange(type, value, percent);
  };
}

void StabbingAction::OnPropertyChange(Orvik::Data::Type_Change type_Change, float value, float) {
  using Orvik::Data::Type_Change;
  if (type_Change == Type_Change::Weight) {
    if (itemProperty) itemProperty->weight_value = value;
    DraggerItem* item = draggerItem.Get();
    if (Engine::RigidBody* body = item ? item->GetRigidbody() : nullptr) body->SetMass(value);
  } else if (type_Change == Type_Change::Size) {
    if (itemProperty) itemProperty->size_value = value;
    // The size is an absolute scale, equal on all three axes: 2 followed by 1.5 leaves the blade
    // at 1.5, not 3.
    transform().SetLocalScale(Engine::Vector3(value));
  }
}

void StabbingAction::Spin() {
  DraggerItem* item = draggerItem.Get();
  if (!auto_rotate || !item || !item->wasDragging) return;
  Engine::RigidBody* body = item->GetRigidbody();
  if (!body) return;
  // The drag holds the blade in its plane with the turn about the view axis locked; a disc that
  // spins must keep its spin axes free and lock the others instead, or it would tumble.
  auto spinning = RigidbodyConstraints::FreezePositionZ;
  // An axis counts as a spin axis unless its speed is exactly zero. With (0, 0, 10), rotation
  // about x and y is frozen and z stays free.
  if (angularVelocity.x == 0) spinning = spinning | RigidbodyConstraints::FreezeRotationX;
  if (angularVelocity.y == 0) spinning = spinning | RigidbodyConstraints::FreezeRotationY;
  if (angularVelocity.z == 0) spinning = spinning | RigidbodyConstraints::FreezeRotationZ;
  if (body->constraints() != spinning) body->SetConstraints(spinning);
  // Set afresh on each call, so friction or a hit cannot gradually slow the disc during a drag.
  body->SetAngularVelocity(angularVelocity);
}

}  // namespace Orvik::Action
