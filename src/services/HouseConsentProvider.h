#pragma once
#include "engine/core/Object.h"
#include "services/ConsentProvider.h"

namespace Engine {
class GameObject;
}

namespace Orvik::Controller {

// Consent asked with the game's own form ("consent_form" template), the answers kept in the
// stored settings: "consent_status" (3 once the player has answered), "consent_personalized"
// and "consent_measurement" (1 or 0).
//
// Where the player is cannot be known here, so consent is required unless the test region says
// the player is outside the EEA. A reset forgets what this run learned (the status goes back to
// unknown until the next update); the player's stored answers stay theirs, and the privacy
// options form is where they change them.
class HouseConsentProvider : public ConsentProvider {
 public:
  static constexpr const char* kFormTemplate = "consent_form";
  static constexpr const char* kStatusKey = "consent_status";
  static constexpr const char* kPersonalizedKey = "consent_personalized";
  static constexpr const char* kMeasurementKey = "consent_measurement";

  ~HouseConsentProvider() override;

  bool CanRequestAds() const override;
  ConsentStatus GetConsentStatus() const override { return status_; }
  PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const override;
  void Update(const ConsentRequestParameters& parameters, ConsentDone done) override;
  void LoadAndShowConsentFormIfRequired(ConsentDone done) override;
  void ShowPrivacyOptionsForm(ConsentDone done) override;
  void Reset() override { status_ = ConsentStatus::Unknown; }

  // The form on screen, if any.
  Engine::GameObject* form() const { return form_.Get(); }
  // Whether the stored answers allow personalised ads.
  static bool PersonalizedAllowed();

 private:
  void ShowForm(bool privacyOptions, ConsentDone done);
  void Answer(bool personalized, bool measurement);
  void CloseForm(std::optional<std::string> error);

  ConsentStatus status_ = ConsentStatus::Unknown;
  Engine::Ref<Engine::GameObject> form_;
  ConsentDone pending_;
};

}  // namespace Orvik::Controller
