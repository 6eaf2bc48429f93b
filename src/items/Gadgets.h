#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace Engine {
class Animator;
class Collider;
class GameObject;
}  // namespace Engine
namespace Orvik::Action {
class DraggerDoll;
class DraggerItem;
}  // namespace Orvik::Action

namespace Orvik::Data {

// What the lightning items share: the beam (a template drawn from a source point to a bone,
// its unscaled length measured between its "Start" and "End" markers) and the machine damage
// a beamed bone takes.
class LightningItem : public Engine::Component {
 public:
  std::string electric;                     // the beam's template
  Engine::Ref<Engine::GameObject> thunder;  // where the beams live
  float elecLength = 1;
  float damage_per_sec = 5;

  static void DeclareFields(auto& f) {
    using L = LightningItem;
    f("electric", &L::electric)("thunder", &L::thunder)("damage_per_sec", &L::damage_per_sec);
  }

  // A fresh beam under `thunder`, hidden; measures `elecLength` from the first one made.
  Engine::GameObject* MakeBeam();
  // Places, turns and scales `beam` to run from `source` to `target`, and shows it.
  void PlaceBeam(Engine::GameObject* beam, const Engine::Vector3& source, const Engine::Vector3& target) const;
  static void HideAll(const std::vector<Engine::Ref<Engine::GameObject>>& beams);
  // Hands the bone one strike of machine damage from `source`.
  void DamagePerSec(Orvik::Action::DraggerDoll& bone, const Engine::Vector3& source) const;
  // A bone that no longer counts: gone, or its part dead.
  static bool Gone(Orvik::Action::DraggerDoll* bone);
  // The doll bone a collider entering a volume belongs to, when it is one.
  static Orvik::Action::DraggerDoll* BoneOf(Engine::Collider& other);
  // The list in a fresh random order, so the next strike picks other bones first.
  template <typename T>
  static void Shuffle(std::vector<T>& list);

 protected:
  bool measured_ = false;
};

// Beams to every doll bone that has come into its volume and hurts each once.
class ElectricOrb : public LightningItem {
  ORVIK_COMPONENT(ElectricOrb)
 public:
  static constexpr size_t kMaxBeams = 30;
  std::vector<Engine::Ref<Orvik::Action::DraggerDoll>> draggerObj;
  std::vector<Engine::Ref<Engine::GameObject>> listEffect;
  std::vector<bool> dragging;

  static void DeclareFields(auto& f) { LightningItem::DeclareFields(f); }
  void OnTriggerEnter(Engine::Collider& other) override;
  void Update() override;
};

// Beams from its tip to the bones in its volume and strikes up to `max_effect` of them at once
// and at every 4 s mark. Items in the volume are beamed too, without harm.
class TeslaCoil : public LightningItem {
  ORVIK_COMPONENT(TeslaCoil)
 public:
  std::vector<Engine::Ref<Orvik::Action::DraggerDoll>> draggerObj;
  std::vector<Engine::Ref<Orvik::Action::DraggerItem>> draggerItems;
  Engine::Ref<Engine::GameObject> head;
  std::vector<Engine::Ref<Engine::GameObject>> listEffect;
  std::vector<Engine::Ref<Engine::GameObject>> itemEffect;
  int max_effect = 8;
  bool checkApplyDame = true;
  Engine::AudioClipRef clipExplode;
  float timeElapsed = 0;

  static void DeclareFields(auto& f) {
    LightningItem::DeclareFields(f);
    f("head", &TeslaCoil::head)("max_effect", &TeslaCoil::max_effect)("clipExplode", &TeslaCoil::clipExplode);
  }
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerExit(Engine::Collider& other) override;
  void Update() override;
};

// Strikes one random bone in its volume with a bolt from its magic circle every 2 s.
class MagicBook : public LightningItem {
  ORVIK_COMPONENT(MagicBook)
 public:
  Engine::Ref<Engine::GameObject> circle;
  Engine::Ref<Engine::GameObject> bolt;  // the single bolt, a beam drawn from the circle
  Engine::Vector3 height{0, 1.2f, 0};
  std::vector<Engine::Ref<Orvik::Action::DraggerDoll>> draggerObj;
  bool checkApplyDame = true;
  float timeElapsed = 0;
  Engine::AudioClipRef clipExplode;

  static void DeclareFields(auto& f) {
    LightningItem::DeclareFields(f);
    f("circle", &MagicBook::circle)("height", &MagicBook::height)("clipExplode", &MagicBook::clipExplode);
  }
  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerExit(Engine::Collider& other) override;
  void Update() override;
};

// Rolls toward the nearest living doll; its explosive does the rest.
class RobotBomb : public Engine::Component {
  ORVIK_COMPONENT(RobotBomb)
 public:
  float speed = 5;
  static void DeclareFields(auto& f) { f("speed", &RobotBomb::speed); }
  void Update() override;
};

// Removes itself a while after it is set down; its rockets fly on their own.
class FireworkBox : public Engine::Component {
  ORVIK_COMPONENT(FireworkBox)
 public:
  static constexpr float kLifetime = 26;
  static void DeclareFields(auto&) {}
  void Start() override;
};

// A rocket: shoots up `time2Explose` seconds after it is made; its explosive bursts it.
class FireworkBloom : public Engine::Component {
  ORVIK_COMPONENT(FireworkBloom)
 public:
  float time2Explose = 1;
  static void DeclareFields(auto& f) { f("time2Explose", &FireworkBloom::time2Explose); }
  void Start() override;
  void Launch();
};

// Starts its animation (and shows its armed light) a while after it is set down.
class Ebomb : public Engine::Component {
  ORVIK_COMPONENT(Ebomb)
 public:
  Engine::Ref<Engine::Animator> animator;
  Engine::Ref<Engine::GameObject> armed;
  float delay = 2;
  static void DeclareFields(auto& f) { f("animator", &Ebomb::animator)("armed", &Ebomb::armed)("delay", &Ebomb::delay); }
  void Start() override;
};

}  // namespace Orvik::Data
