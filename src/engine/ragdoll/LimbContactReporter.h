#pragma once
#include <any>
#include <typeindex>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/Collision.h"

namespace Engine {

class Joint;
class RagdollAnimator;
class RigidBody;
struct RagdollBone;

// Sits on each physical bone of a ragdoll and passes the contacts that begin and end on that
// limb, and explosion hits, to the ragdoll, which forwards them to its event target. Keeps the
// latest contact for the receiver to read (its collider pointers hold while the other object
// lives).
class LimbContactReporter : public Component {
  ORVIK_COMPONENT(LimbContactReporter)
 public:
  // `boneIndex` is the bone's place in the ragdoll's list, or -1 for a limb the ragdoll does
  // not animate (a foot the game added).
  void Initialize(RagdollAnimator* owner, int boneIndex);

  RagdollAnimator* ragdoll() const { return owner_.Get(); }
  int boneIndex() const { return boneIndex_; }
  // The ragdoll's record of this bone; null for a limb it does not animate.
  const RagdollBone* bone() const;
  RigidBody* body() const;
  Joint* joint() const;
  bool jointBroken() const;
  bool isHips() const;
  bool hasContact() const { return hasContact_; }
  const Collision& latestContact() const { return latest_; }

  // Explosions call this on the limb they hit.
  void ReportExplosion(const std::any& damage, float forceApply, float upwardsModifier);

  // A component of type T on this limb's object, looked up once and kept.
  template <typename T>
  T* LimbComponent() {
    if (cachedType_ != std::type_index(typeid(T))) {
      cachedType_ = std::type_index(typeid(T));
      cached_ = Ref<Component>(gameObject()->GetComponent<T>());
    }
    return static_cast<T*>(cached_.Get());
  }

  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionExit(const Collision& c) override;

  static void DeclareFields(auto&) {}

 private:
  Ref<RagdollAnimator> owner_;
  int boneIndex_ = -1;
  Collision latest_;
  bool hasContact_ = false;
  std::type_index cachedType_ = std::type_index(typeid(void));
  Ref<Component> cached_;
};

}  // namespace Engine
