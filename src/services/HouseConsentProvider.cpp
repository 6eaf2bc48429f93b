/*
 * Asks the player for ad consent with an in-game form and keeps the answers in the settings.
 * Update has to come first: it turns the stored answer and the test region into status_, which
 * then decides whether a form is needed and whether ads may be requested. Both ways of opening the
 * form end up in ShowForm, which parks the caller's callback in pending_ until CloseForm runs it.
 * Only one form can be open at a time.
 */
#include "services/HouseConsentProvider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"

namespace Orvik::Controller {

using Engine::GameObject;
using Engine::Settings;

const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown: return "UNKNOWN";
    case ConsentStatus::NotRequired: return "NOTREQUIRED";
    case ConsentStatus::Required: return "REQUIRED";
    case ConsentStatus::Obtained: return "OBTAINED";
  }
  // Reached only by a value outside the enum.
  return "UNKNOWN";
}

std::unique_ptr<ConsentProvider> CreateDefaultConsentProvider() { return std::make_unique<HouseConsentProvider>(); }

namespace {

constexpr const char* kPanel = "Form/Panel/";

// Names are relative to the form's panel; a missing part gives null, and callers skip it.
template <typename T>
T* Part(GameObject* root, const std::string& name) {
  GameObject* o = root ? root->Find(kPanel + name) : nullptr;
  return o ? o->GetComponent<T>() : nullptr;
}

// A missing key reads as 0, which differs from the stored 3 of an answered form, so a new player
// counts as not having answered.
bool Answered() { return Settings::GetInt(HouseConsentProvider::kStatusKey, 0) == static_cast<int>(ConsentStatus::Obtained); }

}  // namespace

// The form goes away with the provider, and a waiting callback is dropped without being called.
HouseConsentProvider::~HouseConsentProvider() {
  if (GameObject* f = form_.Get()) Engine::World::Destroy(f);
}

// The flag counts only together with a valid answer, so a leftover 1 without the status does not
// allow personalised ads.
bool HouseConsentProvider::PersonalizedAllowed() { return Answered() && Settings::GetInt(kPersonalizedKey, 0) == 1; }

bool HouseConsentProvider::CanRequestAds() const {
  switch (status_) {
    case ConsentStatus::Obtained:
    case ConsentStatus::NotRequired: return true;
    case ConsentStatus::Required: return false;
    case ConsentStatus::Unknown: break;
  }
  // Before this run's update: what the last run left, as an SDK's cache would answer.
  return Answered();
}

// Stays Required after consent was obtained, so the player can still reach the form and change the
// answer.
PrivacyOptionsRequirementStatus HouseConsentProvider::GetPrivacyOptionsRequirementStatus() const {
  if (status_ == ConsentStatus::Unknown) return PrivacyOptionsRequirementStatus::Unknown;
  return status_ == ConsentStatus::NotRequired ? PrivacyOptionsRequirementStatus::NotRequired
                                               : PrivacyOptionsRequirementStatus::Required;
}

void HouseConsentProvider::Update(const ConsentRequestParameters& parameters, ConsentDone done) {
  std::optional<std::string> error;
  const int stored = Settings::GetInt(kStatusKey, 0);
  // HasKey separates a key that was never written from one holding a wrong value. A stored 2, for
  // example, is reported and deleted and leaves the status Unknown; the next Update finds no key
  // and, unless the region is NotEEA, arrives at Required.
  if (Settings::HasKey(kStatusKey) && stored != static_cast<int>(ConsentStatus::Obtained)) {
    // Someone else's value under our key: nothing in it can be trusted, so ask again.
    error = "The stored consent answer is unreadable (" + std::string(kStatusKey) + " = " + std::to_string(stored) +
            "); it has been cleared.";
    Settings::DeleteKey(kStatusKey);
    status_ = ConsentStatus::Unknown;
  } else if (parameters.debugGeography == DebugGeography::NotEEA) {
    status_ = ConsentStatus::NotRequired;
  } else {
    status_ = Answered() ? ConsentStatus::Obtained : ConsentStatus::Required;
  }
  if (done) done(error);
}

void HouseConsentProvider::LoadAndShowConsentFormIfRequired(ConsentDone done) {
  // Unknown also ends here without an error, so calling this before Update shows no form.
  if (status_ != ConsentStatus::Required) {
    if (done) done(std::nullopt);
    return;
  }
  ShowForm(false, std::move(done));
}

void HouseConsentProvider::ShowPrivacyOptionsForm(ConsentDone done) {
  // Unlike the call above, a missing Update is an error here. Every other status opens the form,
  // NotRequired included.
  if (status_ == ConsentStatus::Unknown) {
    if (done) done(std::string("Consent information has not been updated yet."));
    return;
  }
  ShowForm(true, std::move(done));
}

void HouseConsentProvider::ShowForm(bool privacyOptions, ConsentDone done) {
  // The second caller gets the error at once; the first caller's callback stays in pending_ for
  // the open form.
  if (form_) {
    if (done) done(std::string("A consent form is already on screen."));
    return;
  }
  std::string error;
  GameObject* root = Engine::Templates::TryInstantiate(kFormTemplate, nullptr, nullptr, nullptr, error);
  if (!root) {
    if (done) done("The consent form could not be built: " + error);
    return;
  }
  Engine::World::DontDestroyOnLoad(root);
  form_ = root;
  pending_ = std::move(done);
  // The form opens on what the player chose last time (nothing chosen: both off).
  auto* personalized = Part<Engine::UiToggle>(root, "TogglePersonalized");
  auto* measurement = Part<Engine::UiToggle>(root, "ToggleMeasurement");
  // Set without notification, so filling in the form does not look like a choice by the player.
  if (personalized) personalized->SetIsOnWithoutNotify(Answered() && Settings::GetInt(kPersonalizedKey, 0) == 1);
  if (measurement) measurement->SetIsOnWithoutNotify(Answered() && Settings::GetInt(kMeasurementKey, 0) == 1);
  if (privacyOptions) {
    if (auto* t = Part<Engine::UiText>(root, "Title")) t->text = "Privacy options";
    if (auto* b = Part<Engine::UiButton>(root, "ButtonConsentConfirm")) b->label = "SAVE CHOICES";
  } else if (GameObject* close = root->Find(std::string(kPanel) + "ButtonConsentClose")) {
    // The first time the player has to answer; later the form can be left as it is.
    close->SetActive(false);
  }
  if (auto* b = Part<Engine::UiButton>(root, "ButtonConsentAcceptAll")) b->onClick.Subscribe([this] {
    Answer(true, true);
  });
  if (auto* b = Part<Engine::UiButton>(root, "ButtonConsentConfirm")) {
    // The toggles are held as references that can turn empty, not as plain pointers, and a toggle
    // that is gone counts as off.
    b->onClick.Subscribe([this, personalized = Engine::Ref<Engine::UiToggle>(personalized),
                          measurement = Engine::Ref<Engine::UiToggle>(measurement)] {
      Answer(personalized && personalized->isOn(), measurement && measurement->isOn());
    });
  }
  if (auto* b = Part<Engine::UiButton>(root, "ButtonConsentClose")) b->onClick.Subscribe([this] {
    // Leaves the stored answers as they were and reports no error.
    CloseForm(std::nullopt);
  });
}

void HouseConsentProvider::Answer(bool personalized, bool measurement) {
  Settings::SetInt(kPersonalizedKey, personalized ? 1 : 0);
  Settings::SetInt(kMeasurementKey, measurement ? 1 : 0);
  // Written last: on a first answer, Answered() stays false until both choices are stored.
  Settings::SetInt(kStatusKey, static_cast<int>(ConsentStatus::Obtained));
  // NotRequired came from the region and is kept; replacing it would make the privacy options read
  // as Required.
  if (status_ != ConsentStatus::NotRequired) status_ = ConsentStatus::Obtained;
  CloseForm(std::nullopt);
}

void HouseConsentProvider::CloseForm(std::optional<std::string> error) {
  if (GameObject* f = form_.Get()) Engine::World::Destroy(f);
  form_.Reset();
  // The form and pending_ are both cleared before the callback runs, so the callback can open a
  // new form without being refused or having its own callback wiped.
  ConsentDone done = std::move(pending_);
  // A moved-from callback is not guaranteed to be empty, so it is cleared explicitly.
  pending_ = nullptr;
  if (done) done(std::move(error));
}

}  // namespace Orvik::Controller
