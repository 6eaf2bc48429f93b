#pragma once
#include "common/ItemProperty.h"
#include "engine/core/Fields.h"
#include "engine/physics/BoxCollider.h"
#include "items/DraggerItem.h"

namespace Orvik::Action {

// Marks a blade: its reach for a doll that wields it, its adjustable size and weight, and a
// spin while the finger drags it (a saw disc).
class StabbingAction : public Engine::Component {
  ORVIK_COMPONENT(StabbingAction)
 public:
  float range_atk = 2;
  bool auto_rotate = false;
  Engine::Ref<DraggerItem> draggerItem;
  Engine::Ref<Engine::BoxCollider> boxCollider;
  Engine::Ref<Orvik::Data::ItemProperty> itemProperty;
  Engine::Vector3 angularVelocity{0, 0, 10};  // radians per second about the world axes

  void Awake() override;
  void Start() override { SetDefaultProperty(); }
  void LateUpdate() override { Spin(); }
  void FixedUpdate() override { Spin(); }

  void SetAutoRotate() { auto_rotate = !auto_rotate; }
  bool Auto_Rotate() const { return auto_rotate; }
  Orvik::Data::ItemProperty* GetItemProperty() const { return itemProperty.Get(); }
  void SetDefaultProperty();
  void OnPropertyChange(Orvik::Data::Type_Change type_Change, float value, float percent);

  static void DeclareFields(auto& f) {
    using S = StabbingAction;
    f("range_atk", &S::range_atk)("auto_rotate", &S::auto_rotate)("draggerItem", &S::draggerItem)(
        "boxCollider", &S::boxCollider)("angularVelocity", &S::angularVelocity);
  }

 private:
  void Spin();
};

}  // namespace Orvik::Action
