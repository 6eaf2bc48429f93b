#pragma once
#include <deque>
#include <string>

#include "items/ClickItemAction.h"

namespace Orvik::Action {

// A drone that drops bombs: one on each click, and by itself at random intervals when asked.
class DroneBombAction : public ClickItemAction {
  ORVIK_COMPONENT(DroneBombAction)
 public:
  std::string templateBombCreate;
  Engine::Ref<Engine::GameObject> posCreateBomb;
  float time_random = 7;
  bool random_active_bomb = false;
  float time_count = 0;
  float time_delay = 7;
  // Most bombs of one drone alive at once; a new drop beyond it takes the oldest away.
  int32_t max_bombs = 6;

  static void DeclareFields(auto& f) {
    using D = DroneBombAction;
    f("templateBombCreate", &D::templateBombCreate)("posCreateBomb", &D::posCreateBomb)(
        "time_random", &D::time_random)("random_active_bomb", &D::random_active_bomb)(
        "time_count", &D::time_count)("time_delay", &D::time_delay)("max_bombs", &D::max_bombs);
  }

  void Start() override;
  void Update() override { RandomActiveBomb(); }

  // Drops one bomb at once; the delay and the callback do not apply to a drop.
  void HandleSingleClick(float delayAction, std::function<void()> onComplete = {}) override;
  // A bomb from the template at the drop point, switched on; null when it cannot be made.
  Engine::GameObject* OnActiveBomb();
  void RandomActiveBomb();
  size_t liveBombCount();

 private:
  float DrawDelay() const;
  std::deque<Engine::Ref<Engine::GameObject>> bombs_;
};

}  // namespace Orvik::Action
