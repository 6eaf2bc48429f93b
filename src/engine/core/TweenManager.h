#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace Engine {

struct TweenNode;

// Steps every running top-level tween once per frame, after Update and routines (PreLateUpdate),
// so values set by tweens are in place for LateUpdate and rendering. It registers itself with
// the world on first use and stays registered across World::Reset, which kills every tween. A tween starts moving on the
// frame after the one that created it, by that frame's scaled or real delta times its own time
// scale. A tween linked to an object dies with it (checked when the object is destroyed and
// again before every step, through its life token).
class TweenManager : public WorldSystem {
 public:
  static TweenManager& Get();

  // Held while tween code runs user callbacks: killed tweens are only dropped (and their
  // callbacks released, which breaks handle cycles through captures) once none runs.
  class Busy {
   public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
  };

  void Add(std::shared_ptr<TweenNode> node);
  int KillById(std::string_view id, bool complete);
  int KillByTarget(const Object* target, bool complete);
  int KillAll(bool complete);
  int ActiveCount();

  void PreLateUpdate() override;
  void OnObjectDestroyed(GameObject& object) override;
  void OnComponentDestroyed(Component& component) override;
  // Tweens belong to the world they were made in: a reset kills them all.
  void OnWorldReset() override;

 private:
  TweenManager() = default;
  void Prune();

  std::vector<std::shared_ptr<TweenNode>> active_;
  int busy_ = 0;
};

}  // namespace Engine
