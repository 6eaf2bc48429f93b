#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/ui/UiButton.h"
#include "services/ConsentProvider.h"

namespace Orvik::Controller {

// The consent helper: gathers the player's advertising consent through the consent provider
// before ads start. One persistent instance. Its log lines start with logPrefix and the
// consent status in upper case.
class UMP : public Engine::Component {
  ORVIK_COMPONENT(UMP)
 public:
  std::string logPrefix = "UMP ";
  bool HasUnknownError = false;
  bool CanRequestAds = false;
  int debugGeography = 0;  // 0 none, 1 inside the EEA, 2 outside it
  std::vector<std::string> testDeviceIds;
  Engine::Ref<Engine::UiButton> buttonReset;
  bool _initialize = false;  // the consent flow has finished
  std::function<Engine::Routine()> OnCanRequestAd;
  bool isChecking = false;

  static void DeclareFields(auto& f) {
    f("logPrefix", &UMP::logPrefix)("HasUnknownError", &UMP::HasUnknownError)("CanRequestAds", &UMP::CanRequestAds)(
        "debugGeography", &UMP::debugGeography)("testDeviceIds", &UMP::testDeviceIds)("buttonReset", &UMP::buttonReset)(
        "_initialize", &UMP::_initialize)("isChecking", &UMP::isChecking);
  }

  static UMP* Instance();
  bool Initialize() const { return _initialize; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The consent flow, as a routine of this component. onCanRequestAd runs (to its end) once ads
  // may be requested; consentSuccessAction hears CanRequestAds after the consent form closes.
  Engine::Routine DOGatherConsent(std::function<Engine::Routine()> onCanRequestAd,
                                  std::function<void(bool)> consentSuccessAction);
  // Settings' privacy button; it stays pressable only while privacy options are required.
  void ShowPrivacyOptionsForm(Engine::UiButton* privacyButton,
                              std::function<void(std::optional<std::string>)> onComplete);
  void ResetConsentInformation();

  // A phone build (or a test) plugs its own SDK in; CanRequestAds is read from it again.
  void SetProvider(std::unique_ptr<ConsentProvider> provider);
  ConsentProvider* provider();

 private:
  std::string Status();
  void Log(const std::string& text);
  void LogError(const std::string& text);
  void OnUpdateDone(std::optional<std::string> error, std::function<void(bool)> consentSuccessAction);

  std::unique_ptr<ConsentProvider> provider_;
  Engine::EventToken resetToken_ = 0;
  bool canRequestAdRan_ = false;
};

}  // namespace Orvik::Controller
