/*
 * Keeps a table from effect id to a template name and an inactive copy of that template. Awake
 * claims the single instance, Start fills the table and OnDestroy empties it. The static lookups
 * read this shared table and give null until GenerateDict has run. New effects are instantiated
 * again from the stored name, not cloned from the copy.
 */
#include "common/GameEffectController.h"

#include "common/EffectID.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

namespace Orvik::Controller {

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::World;
using Helper::ID_Effect;

GameEffectController* GameEffectController::Get() { return api.Get(); }

std::map<ID_Effect, GameEffectController::Entry>& GameEffectController::dict() {
  static std::map<ID_Effect, Entry> d;
  return d;
}

void GameEffectController::Awake() {
  // A second instance removes itself and leaves `api` alone. Start and OnDestroy compare against
  // `api`, so the duplicate neither rebuilds nor clears the first one's table.
  if (GameEffectController* other = api.Get(); other && other != this) {
    World::Destroy(gameObject());
    return;
  }
  api = this;
  World::DontDestroyOnLoad(gameObject());
}

void GameEffectController::Start() {
  if (api.Get() == this) GenerateDict();
}

void GameEffectController::OnDestroy() {
  if (api.Get() != this) return;
  api.Reset();
  dict().clear();
}

void GameEffectController::GenerateDict() {
  auto& d = dict();
  // A rebuild destroys the earlier copies first, because clearing the map only drops references
  // and would leave the objects under the holder.
  for (auto& [id, entry] : d)
    if (GameObject* o = entry.object.Get()) World::Destroy(o);
  d.clear();
  if (!holder_) {
    GameObject* h = GameObject::Create("EffectTemplates", gameObject());
    // Kept inactive so the registered copies never wake: they only stand for their template.
    h->SetActive(false);
    holder_ = h;
  }
  for (const std::string& name : effectIDs) {
    GameObject* o = Engine::Templates::Instantiate(name, holder_.Get());
    if (!o) continue;  // the template loader has logged why
    auto* effect = o->GetComponent<Helper::EffectID>();
    if (!effect) {
      Engine::Log::Warning("Effect template " + name + " has no EffectID");
      World::Destroy(o);
      continue;
    }
    // When two templates carry the same id, the earlier copy is destroyed before its entry is
    // overwritten.
    if (auto it = d.find(effect->id); it != d.end())
      if (GameObject* old = it->second.object.Get()) World::Destroy(old);
    d[effect->id] = Entry{name, o};
  }
}

const GameEffectController::Entry* GameEffectController::Find(ID_Effect id) {
  auto& d = dict();
  auto it = d.find(id);
  // An entry whose copy has been destroyed counts as unregistered, so Spawn refuses it too,
  // although the name alone would be enough to instantiate.
  if (it == d.end() || !it->second.object) return nullptr;
  return &it->second;
}

GameObject* GameEffectController::GetVFX(ID_Effect id) {
  const Entry* e = Find(id);
  return e ? e->object.Get() : nullptr;
}

GameObject* GameEffectController::Spawn(ID_Effect id, const Vector3& pos, const Quaternion& euler, GameObject* parent,
                                        bool active) {
  const Entry* e = Find(id);
  if (!e) return nullptr;
  World& w = World::Get();
  // Placed and switched before anything in the copy wakes, so an effect created for later
  // neither plays nor starts its timers now.
  w.BeginBatch();
  GameObject* copy = Engine::Templates::Instantiate(e->templateName, parent, pos, euler);
  if (copy) {
    // Under a parent, `pos` is set again as a local position: with an unrotated, unscaled parent
    // at x = 5, a `pos` of x = 1 ends at world x = 6.
    if (parent) copy->transform().SetLocalPosition(pos);
    copy->SetActive(active);
  }
  w.EndBatch();
  return copy;
}

GameObject* GameEffectController::CreateVFX(ID_Effect id, const Vector3& pos, const Quaternion& euler,
                                            GameObject* parent) {
  return Spawn(id, pos, euler, parent, true);
}

GameObject* GameEffectController::CreateVFX(ID_Effect id, const Vector3& pos, const Quaternion& euler,
                                            GameObject* parent, float delay) {
  GameObject* copy = Spawn(id, pos, euler, parent, false);
  if (!copy) return nullptr;
  // The copy may be destroyed during the delay, so the callback holds a Ref and checks it instead
  // of keeping a raw pointer.
  Engine::Ref<GameObject> ref(copy);
  Engine::Tween::DelayedCall(delay, [ref] {
    GameObject* o = ref.Get();
    if (o && !o->isPendingDestroy()) o->SetActive(true);
  });
  return copy;
}

ORVIK_REGISTER_COMPONENT(GameEffectController)

}  // namespace Orvik::Controller
