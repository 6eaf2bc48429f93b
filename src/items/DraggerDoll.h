#pragma once
#include <vector>

#include "items/DragAction.h"

namespace Orvik::Action {

// The drag handle on one doll bone; its drag operations come with doll dragging.
class DraggerDoll : public DragAction {
  ORVIK_COMPONENT(DraggerDoll)
 public:
  static inline std::vector<DraggerDoll*> lstDragger;
  void Awake() override { lstDragger.push_back(this); }
  void OnDestroy() override { std::erase(lstDragger, this); }
  // Destroys every doll drag handle.
  static void CleanAll();
};

}  // namespace Orvik::Action
