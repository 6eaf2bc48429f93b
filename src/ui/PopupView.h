#pragma once
#include "engine/core/Fields.h"

namespace Orvik::UI {

// What every popup shares: it shows by turning its object on and closes with a click sound,
// turning it off.
class PopupView : public Engine::Component {
  ORVIK_COMPONENT(PopupView)
 public:
  virtual void OnShowPopup();
  virtual void OnClosePopup();
  bool IsShown() const;

  static void DeclareFields(auto&) {}
};

}  // namespace Orvik::UI
