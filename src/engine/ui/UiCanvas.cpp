/*
 * Keeps one shared list of enabled canvases in the order they were enabled; sortingOrder is not
 * applied here.
 */
#include "engine/ui/UiCanvas.h"

#include <algorithm>

namespace Engine {

namespace {
std::vector<UiCanvas*>& List() {
  static std::vector<UiCanvas*> list;
  return list;
}
}  // namespace

const std::vector<UiCanvas*>& UiCanvas::Enabled() { return List(); }
void UiCanvas::OnEnable() { List().push_back(this); }
void UiCanvas::OnDisable() { std::erase(List(), this); }

ORVIK_REGISTER_COMPONENT(UiCanvas)

}  // namespace Engine
