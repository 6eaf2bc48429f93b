#pragma once
#include <string>
#include <vector>

#include "common/DragAction.h"
#include "common/ItemProperty.h"

namespace Engine {
class RagdollAnimator;
struct RagdollBone;
}  // namespace Engine
namespace Orvik::Controller {
class RagdollController;
}
namespace Orvik::Helper {
class RagdollAttachBone;
}

namespace Orvik::Action {

class ActionDragDoll;

// The drag handle on one doll bone: the finger hangs the bone on its anchor and the doll goes
// limp from the grip. Also the bone's adjustable weight, its id for damage and statuses, and
// the gravity gun's hold.
class DraggerDoll : public DragAction {
  ORVIK_COMPONENT(DraggerDoll)
 public:
  Engine::Ref<ActionDragDoll> Parent;
  Engine::Ref<Engine::RagdollAnimator> ragdoll;
  int boneIndex = -1;  // the bone record, by index into the animator's bones
  Engine::Ref<Orvik::Helper::RagdollAttachBone> attachBoneFind;
  std::string ragdoll_id;
  Engine::Vector3 hitDragPosition{0};
  // Every bone object that carries a handle. Destroyed entries stay until the registry is
  // next walked, and are skipped.
  static inline std::vector<Engine::Ref<Engine::GameObject>> lstDragger;
  Engine::Ref<Orvik::Data::ItemProperty> itemProperty;

  void Start() override;
  void OnDestroy() override;

  void Initialize(ActionDragDoll* ragdollCatchDrag, int ragdollBone, Orvik::Helper::RagdollAttachBone* boneAttach);
  std::string GetIdBone() const;
  Orvik::Helper::RagdollAttachBone* GetAttachBone();
  bool IsAvaiable();
  // The bone record, or none when the animator or the bone is gone.
  const Engine::RagdollBone* GetBone() const;
  Orvik::Data::ItemProperty* GetItemProperty() const { return itemProperty.Get(); }

  void OnBeginDrag(const Engine::RaycastHit& hit, const Engine::Vector3& posTouch) override;
  void OnDragging(const Engine::Vector3& posTouch, const Engine::RaycastHit& hit, bool isChangeZ) override;
  void OnEndDrag(const Engine::Vector3& posTouch) override;
  Engine::Vector3 GetLocalAnchor() override;
  void OnStopMove() override;

  void StartDrag(const Engine::RaycastHit& hit, const Engine::Vector3& posTouch);
  // Hangs the bone on the finger anchor `obj` at the world point `anchor`.
  void SetupDraggerJoint(Engine::GameObject* obj, const Engine::Vector3& anchor);
  void AddSpringJoint(Engine::GameObject* obj);
  void OnDraggingGravityGun(const Engine::Vector3& posTouch);
  void SetDefaultProperty();
  void OnPropertyChange(Orvik::Data::Type_Change type_Change, float value, float percent);

  // Destroys every registered bone object that still exists.
  static void CleanAll();
  // The doll this bone belongs to, or none.
  Orvik::Controller::RagdollController* GetRagdoll() const;

  static void DeclareFields(auto& f) {
    DragAction::DeclareFields(f);
    using D = DraggerDoll;
    f("Parent", &D::Parent)("ragdoll", &D::ragdoll)("boneIndex", &D::boneIndex)(
        "attachBoneFind", &D::attachBoneFind)("ragdoll_id", &D::ragdoll_id)("hitDragPosition", &D::hitDragPosition);
  }
};

}  // namespace Orvik::Action
