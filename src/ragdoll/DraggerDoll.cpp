#include "ragdoll/DraggerDoll.h"

#include "common/SandboxScene.h"
#include "engine/core/World.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "engine/render/Camera.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Action {

using Engine::Vector3;

namespace {

constexpr const char* kMarkerName = "anchor_joint";

// A bone hangs on the finger at full stiffness at once, unlike an item's slack start: the
// doll is heavy and limp, and a soft joint would let it sag out of reach of the finger.
constexpr float kSpring = 2000.0f;
constexpr float kDamper = 10.0f;
constexpr float kMinDistance = 0.3f;
constexpr float kMaxDistance = 1.0f;
// The anchor weighs a hundred times more inside the joint and the bone a quarter: the bone
// follows the finger and cannot drag the anchor away.
constexpr float kAnchorMassScale = 0.01f;
constexpr float kBoneMassScale = 4.0f;

constexpr float kBlendFadeSeconds = 0.125f;
// On release every limb is nudged down for a moment, so a doll let go in the air drops at
// once instead of floating off the joint's last pull.
constexpr float kReleaseImpactSeconds = 0.03f;

// The world point under the screen point at the camera depth of `depthOf`.
Vector3 ScreenPointAtDepthOf(const Vector3& posTouch, const Vector3& depthOf) {
  Engine::Camera* cam = Orvik::Utils::SandboxScene::Camera();
  if (!cam) return depthOf;
  return cam->ScreenToWorldPoint(posTouch.x, posTouch.y, cam->WorldToScreenPoint(depthOf).z);
}

}  // namespace

void DraggerDoll::Start() {
  lstDragger.emplace_back(gameObject());
  if (!objAnchor) {
    Engine::GameObject* marker = gameObject()->Find(kMarkerName);
    if (!marker || marker->parent() != gameObject()) {
      marker = Engine::GameObject::Create(kMarkerName, gameObject());
      marker->transform().SetLocalPosition(Vector3(0));
    }
    objAnchor = marker;
  }
}

// ---- set-up and lookups

void DraggerDoll::Initialize(ActionDragDoll* ragdollCatchDrag, int ragdollBone,
                             Orvik::Helper::RagdollAttachBone* boneAttach) {
  Parent = ragdollCatchDrag;
  ragdoll = ragdollCatchDrag ? ragdollCatchDrag->ragdoll.Get() : nullptr;
  attachBoneFind = boneAttach;
  boneIndex = ragdollBone;
  SetDefaultProperty();
}

std::string DraggerDoll::GetIdBone() const { return ragdoll_id + "_" + gameObject()->name(); }

Orvik::Helper::RagdollAttachBone* DraggerDoll::GetAttachBone() {
  if (!attachBoneFind) attachBoneFind = Orvik::Helper::RagdollAttachBone::GetByID(GetIdBone());
  return attachBoneFind.Get();
}

bool DraggerDoll::IsAvaiable() {
  const Orvik::Helper::RagdollAttachBone* attach = GetAttachBone();
  return attach && attach->is_avaiable_voxel && !attach->is_dead;
}

const Engine::RagdollBone* DraggerDoll::GetBone() const {
  const Engine::RagdollAnimator* animator = ragdoll.Get();
  if (!animator || boneIndex < 0) return nullptr;
  const auto& bones = animator->allBones();
  return boneIndex < static_cast<int>(bones.size()) ? &bones[boneIndex] : nullptr;
}

namespace {
Engine::RigidBody* BodyOf(const Engine::RagdollBone* bone) { return bone ? bone->body.Get() : nullptr; }
}  // namespace

Orvik::Controller::RagdollController* DraggerDoll::GetRagdoll() const {
  return gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
}

// ---- the drag

void DraggerDoll::OnBeginDrag(const Engine::RaycastHit& hit, const Vector3& posTouch) {
  Orvik::Utils::SandboxScene::ClearSelection();
  if (!wasDragging) StartDrag(hit, posTouch);
}

void DraggerDoll::StartDrag(const Engine::RaycastHit& hit, const Vector3& posTouch) {
  if (!hit.rigidbody) return;
  wasDragging = true;
  dragStartPos = hit.point;
  dragStartScreenWPos = ScreenPointAtDepthOf(posTouch, dragStartPos);
  limbLocalHitPos = hit.rigidbody->transform().InverseTransformPoint(hit.point);
  ActionDragDoll* parent = Parent.Get();
  if (Engine::RagdollAnimator* animator = ragdoll.Get()) {
    const Orvik::Helper::RagdollAttachBone* attach = GetAttachBone();
    if (!attach || !attach->is_break) {
      animator->SetFreeFall(true);
      animator->FadeRagdollBlend(1.0f, kBlendFadeSeconds, 0.0f);
    } else if (parent) {
      // A torn-off limb no longer belongs to the body: pulling it must not knock the doll over.
      parent->is_play_anim = false;
    }
  }
  if (parent) parent->dragging = true;
  hitDragPosition = transform().InverseTransformPoint(hit.point);
}

void DraggerDoll::OnDragging(const Vector3& posTouch, const Engine::RaycastHit& hit, bool isChangeZ) {
  if (!wasDragging) return;
  if (isChangeZ) dragStartPos = hit.point;
  const Vector3 target = dragStartPos + (ScreenPointAtDepthOf(posTouch, dragStartPos) - dragStartScreenWPos);
  const float power = Parent ? Parent->dragPower : powerDragItem;
  DragRigidbodyTo(target, BodyOf(GetBone()), power, &limbLocalHitPos);
  draggingMousePos = target;
}

void DraggerDoll::OnDraggingGravityGun(const Vector3& posTouch) {
  const float power = Parent ? Parent->dragPower : powerDragItem;
  DragRigidbodyTo(posTouch, BodyOf(GetBone()), power, &limbLocalHitPos);
  draggingMousePos = posTouch;
}

namespace {
// Left on the anchor for the next bone, the joint must not tie the anchor to the world point
// its connected anchor now names while the anchor carries an item.
void LetGo(Engine::SpringJoint* joint) {
  joint->SetConnectedBody(nullptr);
  joint->spring = 0;
  joint->limitWithoutSpring = false;
}
}  // namespace

void DraggerDoll::OnEndDrag(const Vector3&) {
  wasDragging = false;
  if (ActionDragDoll* parent = Parent.Get()) parent->dragging = false;
  if (Engine::RagdollAnimator* animator = ragdoll.Get(); animator && animator->isReady()) {
    animator->ImpactAllLimbs(Vector3(0, -1, 0), kReleaseImpactSeconds);
  }
  if (Engine::GameObject* marker = objAnchor.Get()) marker->SetActive(false);
  if (Engine::SpringJoint* joint = springJointObj.Get()) LetGo(joint);
}

void DraggerDoll::OnDestroy() {
  // A bone removed while held gets no release; its joint is let go here unless another bone
  // has taken it since. The body may already be gone, and then the joint holds nothing.
  Engine::SpringJoint* joint = springJointObj.Get();
  if (!joint) return;
  const Engine::RigidBody* held = joint->connectedBody();
  if (!held || held == BodyOf(GetBone())) LetGo(joint);
}

Vector3 DraggerDoll::GetLocalAnchor() {
  if (!gameObject() || gameObject()->isPendingDestroy()) return Vector3(0);
  return transform().TransformPoint(hitDragPosition);
}

void DraggerDoll::OnStopMove() {
  if (Engine::RigidBody* body = BodyOf(GetBone())) body->SetVelocity(Vector3(0));
}

// ---- the joint on the finger anchor

void DraggerDoll::SetupDraggerJoint(Engine::GameObject* obj, const Vector3& anchor) {
  AddSpringJoint(obj);
  Engine::SpringJoint* joint = springJointObj.Get();
  const Engine::RagdollBone* bone = GetBone();
  if (!joint || !bone) return;
  joint->SetConnectedAnchor(transform().InverseTransformPoint(anchor));
  joint->SetConnectedBody(bone->body.Get());
  if (Engine::GameObject* marker = objAnchor.Get()) {
    marker->SetActive(true);
    marker->transform().SetPosition(anchor);
  }
}

void DraggerDoll::AddSpringJoint(Engine::GameObject* obj) {
  if (!obj) return;
  Engine::SpringJoint* joint = obj->GetComponent<Engine::SpringJoint>();
  if (!joint) joint = obj->AddComponent<Engine::SpringJoint>();
  springJointObj = joint;
  joint->SetAutoConfigureConnectedAnchor(false);
  joint->SetConnectedAnchor(Vector3(0));
  joint->limitWithoutSpring = true;
  joint->spring = kSpring;
  joint->damper = kDamper;
  joint->minDistance = kMinDistance;
  joint->maxDistance = kMaxDistance;
  joint->SetMassScale(kAnchorMassScale);
  joint->SetConnectedMassScale(kBoneMassScale);
  joint->SetEnableCollision(false);
}

// ---- weight

void DraggerDoll::SetDefaultProperty() {
  if (!itemProperty) {
    itemProperty = gameObject()->GetComponent<Orvik::Data::ItemProperty>();
    if (!itemProperty) itemProperty = gameObject()->AddComponent<Orvik::Data::ItemProperty>();
  }
  Engine::RigidBody* body = BodyOf(GetBone());
  if (!body) return;
  itemProperty->SetWeightDefault(body->mass());
  itemProperty->onValueChange = [self = Engine::Ref<DraggerDoll>(this)](Orvik::Data::Type_Change type, float value,
                                                                         float percent) {
    if (DraggerDoll* bone = self.Get()) bone->OnPropertyChange(type, value, percent);
  };
}

void DraggerDoll::OnPropertyChange(Orvik::Data::Type_Change type_Change, float value, float) {
  if (type_Change != Orvik::Data::Type_Change::Weight) return;
  Engine::RigidBody* body = BodyOf(GetBone());
  if (!body) return;
  if (itemProperty) itemProperty->weight_value = value;
  body->SetMass(value);
}

// ---- registry

void DraggerDoll::CleanAll() {
  for (auto& o : lstDragger) {
    Engine::GameObject* obj = o.Get();
    if (obj && !obj->isPendingDestroy()) Engine::World::Destroy(obj);
  }
}

ORVIK_REGISTER_COMPONENT(DraggerDoll)

}  // namespace Orvik::Action
