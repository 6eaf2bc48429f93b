#pragma once
#include <vector>

#include "engine/core/Fields.h"

namespace Orvik::Controller {

// The doll's root controller. This holds the registry and the bookkeeping the sandbox relies
// on; the doll itself (health, death, body paths) grows around it.
class RagdollController : public Engine::Component {
  ORVIK_COMPONENT(RagdollController)
 public:
  static inline std::vector<RagdollController*> ragdoll_list;
  float timeCreated = 0;  // unscaled real seconds since start-up
  bool is_dead = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Destroys the doll's loose body parts.
  void DestroyPath() {}
  // Destroys every registered doll.
  static void CleanAll();
  // The registered doll nearest to `pos` (living ones only with `aliveOnly`), or none.
  static RagdollController* GetNearest(const Engine::Vector3& pos, bool aliveOnly);

  static void DeclareFields(auto& f) { f("is_dead", &RagdollController::is_dead); }
};

}  // namespace Orvik::Controller
