#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AnimationClip;

// An animator's state machine, authored as JSON under assets/animations/:
//   { "parameters": ["Walking", "Dragging"], "default": "Idle",
//     "states": [ { "name": "Idle", "clip": "Idle" }, { "name": "Walk", "clip": "Walk", "speed": 1 } ],
//     "transitions": [ { "from": "Idle", "to": "Walk", "when": { "Walking": true }, "duration": 0.2 },
//                      { "from": "any", "to": "Falling", "when": { "Dragging": true } },
//                      { "from": "Fall", "to": "Idle", "exitTime": 1.0, "duration": 0.3 } ] }
// A transition fires when all its conditions hold and, with an exit time, once the state has
// played that fraction of its clip. "any" transitions are checked first.
class AnimatorController {
 public:
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: the rest pose
    float speed = 1.0f;
  };
  struct Condition {
    int parameter = -1;
    bool value = true;
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = -1;
    std::vector<Condition> conditions;
    float exitTime = -1;  // fraction of the clip; negative: none
    float duration = 0.25f;
  };

  std::vector<std::string> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  int defaultState = 0;

  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;

  static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& file,
                                                   std::string& error);
  // "animations/<name>.json", loaded once; null (logged) when missing or broken.
  static std::shared_ptr<const AnimatorController> Load(const std::string& name);
};

}  // namespace Engine
