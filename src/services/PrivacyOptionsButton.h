#pragma once
#include "engine/core/Event.h"
#include "engine/core/Fields.h"

namespace Orvik::Controller {

// Put beside a button (the settings popup's Privacy): a press opens the consent helper's
// privacy options form. Without a consent helper, or when the player's region needs no such
// form, the button cannot be pressed.
class PrivacyOptionsButton : public Engine::Component {
  ORVIK_COMPONENT(PrivacyOptionsButton)
 public:
  static void DeclareFields(auto&) {}

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Refresh();
  Engine::EventToken token_ = 0;
};

}  // namespace Orvik::Controller
