#pragma once
// The root of a tree of interface controls, covering the whole screen. Canvases draw in
// sortingOrder (higher on top); controls below draw in hierarchy order, later on top.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace Engine {

class UiCanvas : public Component {
  ORVIK_COMPONENT(UiCanvas)
 public:
  int sortingOrder = 0;
  static void DeclareFields(auto& f) { f("sortingOrder", &UiCanvas::sortingOrder); }

  static const std::vector<UiCanvas*>& Enabled();
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
