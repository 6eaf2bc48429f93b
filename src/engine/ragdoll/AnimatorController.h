#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/ragdoll/HumanBones.h"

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
// Those are layer 0. Override layers (1, 2, ... in order) lie over it, each a state machine of
// its own on the same parameters, owning the bones of its mask:
//   "layers": [ { "name": "UpperBody", "weight": 1, "mask": ["Spine", "Chest", "Head", "UpperArm_L", ...],
//                 "default": "Empty", "states": [ { "name": "Empty" }, { "name": "Aim", "clip": "Shoot" } ],
//                 "transitions": [ { "from": "Empty", "to": "Aim", "when": { "Aiming": true } }, ... ] } ]
// On an override layer a state without a clip shows nothing: the layers below come through,
// and a cross-fade to or from it fades the layer out or in. Without a "default" the layer
// shows nothing until a state is played on it. A masked pelvis takes the pelvis offset too.
class AnimatorController {
 public:
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: the rest pose
    float speed = 1.0f;
    bool hasClip = false;  // false: layer 0 plays the rest pose, an override layer shows nothing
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

  // An override layer: its bones (the mask) show its state's pose over the layers below, by
  // its weight (0..1).
  struct Layer {
    std::string name;
    float weight = 1.0f;
    std::array<bool, HumanBones::Count> mask{};
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = -1;  // -1: nothing shows until a state is played
    int FindState(const std::string& state) const;
  };

  std::vector<std::string> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  int defaultState = 0;
  std::vector<Layer> layers;  // layers 1, 2, ...; layer 0 is the states above

  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;
  // 1 for the first override layer, ...; -1 when no layer has that name.
  int FindLayer(const std::string& name) const;
  int layerCount() const { return 1 + static_cast<int>(layers.size()); }

  static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& file,
                                                   std::string& error);
  // "animations/<name>.json", loaded once; null (logged) when missing or broken.
  static std::shared_ptr<const AnimatorController> Load(const std::string& name);
};

}  // namespace Engine
