#pragma once
#include <map>
#include <string>
#include <vector>

#include "common/ID_Effect.h"
#include "engine/core/Fields.h"

namespace Orvik::Controller {

// The registry of visual-effect templates by identifier, and the calls that create effects
// anywhere in the game. One persistent instance for the whole run.
//
// `effectIDs` names effect templates (assets/templates/<name>.json), each carrying an
// `EffectID`. When the registry starts, each template is built once, inactive, under the
// registry's own object: that copy is what `GetVFX` hands out, and every effect created is a
// fresh instance of the same template.
class GameEffectController : public Engine::Component {
  ORVIK_COMPONENT(GameEffectController)
 public:
  std::vector<std::string> effectIDs;

  static void DeclareFields(auto& f) { f("effectIDs", &GameEffectController::effectIDs); }

  static GameEffectController* Get();

  // Files every template of `effectIDs` under its id, in list order (a later one wins).
  void GenerateDict();

  // The registered template object, or null for an id no template carries.
  static Engine::GameObject* GetVFX(Helper::ID_Effect id);
  // A new, active copy of the effect with rotation `euler`; under `parent` `pos` is its local
  // position, else its world position. Null for an unregistered id.
  static Engine::GameObject* CreateVFX(Helper::ID_Effect id, const Engine::Vector3& pos, const Engine::Quaternion& euler,
                                       Engine::GameObject* parent);
  // The same, created inactive and switched on `delay` real seconds later unless it is gone.
  static Engine::GameObject* CreateVFX(Helper::ID_Effect id, const Engine::Vector3& pos, const Engine::Quaternion& euler,
                                       Engine::GameObject* parent, float delay);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  struct Entry {
    std::string templateName;
    Engine::Ref<Engine::GameObject> object;
  };
  static inline Engine::Ref<GameEffectController> api;
  static std::map<Helper::ID_Effect, Entry>& dict();
  static const Entry* Find(Helper::ID_Effect id);
  static Engine::GameObject* Spawn(Helper::ID_Effect id, const Engine::Vector3& pos, const Engine::Quaternion& euler,
                                   Engine::GameObject* parent, bool active);

  Engine::Ref<Engine::GameObject> holder_;  // inactive parent of the registered templates
};

}  // namespace Orvik::Controller
