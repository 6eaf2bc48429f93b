/*
 * Runs the consent flow as a chain of provider callbacks, each moved to the main thread through
 * MainThreadDispatcher before it touches the component. DOGatherConsent starts an update and
 * waits; OnUpdateDone then reports an error, finishes at once or goes on to the consent form, and
 * each of these paths ends by clearing isChecking. The ad callback can be started from the waiting
 * routine or from a queued task, so both test and set canRequestAdRan_ first. Queued work holds a
 * Ref and does nothing once the component is gone.
 */
#include "services/UMP.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/MainThreadDispatcher.h"

namespace Orvik::Controller {

namespace {
Engine::Ref<UMP> g_instance;
}

UMP* UMP::Instance() { return g_instance.Get(); }

void UMP::Awake() {
  if (UMP* other = g_instance.Get(); other && other != this) {
    // A second instance goes with its whole object, before it can replace g_instance or start a
    // flow of its own.
    Engine::World::Destroy(gameObject());
    return;
  }
  g_instance = this;
  Engine::World::DontDestroyOnLoad(gameObject());
  MainThreadDispatcher::Install();
  // Read before anyone starts the flow: it is what the last run left behind.
  CanRequestAds = provider()->CanRequestAds();
}

void UMP::Start() {
  if (Engine::UiButton* b = buttonReset.Get()) resetToken_ = b->onClick.Subscribe([this] { ResetConsentInformation(); });
}

void UMP::OnDestroy() {
  if (Engine::UiButton* b = buttonReset.Get()) b->onClick.Unsubscribe(resetToken_);
  // A destroyed duplicate must leave the surviving instance's reference alone.
  if (g_instance.Get() == this) g_instance.Reset();
}

void UMP::SetProvider(std::unique_ptr<ConsentProvider> provider) {
  provider_ = std::move(provider);
  // The parameter hides the method of the same name, hence this->. After a null argument,
  // provider() creates the default provider here.
  CanRequestAds = this->provider()->CanRequestAds();
}

ConsentProvider* UMP::provider() {
  if (!provider_) provider_ = CreateDefaultConsentProvider();
  return provider_.get();
}

std::string UMP::Status() { return ConsentStatusName(provider()->GetConsentStatus()); }
void UMP::Log(const std::string& text) { Engine::Log::Info(logPrefix + text); }
void UMP::LogError(const std::string& text) { Engine::Log::Error(logPrefix + text); }

Engine::Routine UMP::DOGatherConsent(std::function<Engine::Routine()> onCanRequestAd,
                                     std::function<void(bool)> consentSuccessAction) {
  // A call during a running check ends here, before it can replace the stored ad callback or reset
  // the provider; its own callbacks are dropped.
  if (isChecking) {
    LogError(Status() + " CHECKING");
    co_return;
  }
  isChecking = true;
  canRequestAdRan_ = false;
  OnCanRequestAd = std::move(onCanRequestAd);
  // Consent is gathered afresh at every start.
  if (OnCanRequestAd) provider()->Reset();

  ConsentRequestParameters parameters;
  // With 0 the parameters keep their defaults, and testDeviceIds is not passed on.
  if (debugGeography != 0) {
    parameters.tagForUnderAgeOfConsent = false;
    parameters.debugGeography = static_cast<DebugGeography>(debugGeography);
    parameters.testDeviceIds = testDeviceIds;
  }
  Log(Status() + " --> UPDATE");
  Engine::Ref<UMP> self(this);
  provider()->Update(parameters, [self, consentSuccessAction](std::optional<std::string> error) {
    MainThreadDispatcher::Enqueue([self, error, consentSuccessAction] {
      if (UMP* me = self.Get()) me->OnUpdateDone(error, consentSuccessAction);
    });
  });
  Log(Status() + " --> WAIT!");

  // Two things end the wait: a status other than Unknown or Required, or isChecking turning false.
  // The second matters after a failed update, where the status may stay Unknown and the routine
  // would otherwise wait for good.
  co_await Engine::WaitWhile([this] {
    const ConsentStatus s = provider()->GetConsentStatus();
    return isChecking && (s == ConsentStatus::Unknown || s == ConsentStatus::Required);
  });
  Log(Status());
  // During the wait, the task queued by OnUpdateDone may already have started the callback. The
  // flag is set before the callback starts, so it runs at most once per gathering.
  if (CanRequestAds && OnCanRequestAd && !canRequestAdRan_) {
    canRequestAdRan_ = true;
    co_await OnCanRequestAd();
  }
  // Set after an error too: it says that the routine ended, not that ads may be requested.
  _initialize = true;
}

void UMP::OnUpdateDone(std::optional<std::string> error, std::function<void(bool)> consentSuccessAction) {
  if (error) {
    LogError(Status() + " --> " + *error);
    isChecking = false;
    HasUnknownError = true;
    return;
  }
  // This path and the error path return without calling consentSuccessAction, which is called only
  // after the form step.
  if (CanRequestAds) {
    Log("Update " + Status() + " -- Consent has already been gathered or not required");
    isChecking = false;
    Engine::Ref<UMP> self(this);
    // Work queued during a Drain waits for the next one, so the routine may see isChecking drop
    // and start the callback first; the task then finds canRequestAdRan_ set and does nothing.
    MainThreadDispatcher::Enqueue([self] {
      UMP* me = self.Get();
      if (!me || !me->OnCanRequestAd || me->canRequestAdRan_) return;
      me->canRequestAdRan_ = true;
      me->StartRoutine(me->OnCanRequestAd());
    });
    return;
  }
  Log(Status() + " --> LOAD AND SHOW ConsentForm If Required");
  Engine::Ref<UMP> self(this);
  provider()->LoadAndShowConsentFormIfRequired([self, consentSuccessAction](std::optional<std::string> formError) {
    MainThreadDispatcher::Enqueue([self, formError, consentSuccessAction] {
      UMP* me = self.Get();
      if (!me) return;
      if (formError) {
        me->LogError(me->Status() + " --> " + *formError);
        me->HasUnknownError = true;
      } else {
        me->Log(me->Status() + " --> LOAD AND SHOW SUCCESS");
      }
      // Read again after a form error as well, so consentSuccessAction hears the provider's
      // current answer, with the check already marked as ended.
      me->CanRequestAds = me->provider()->CanRequestAds();
      me->isChecking = false;
      if (consentSuccessAction) consentSuccessAction(me->CanRequestAds);
    });
  });
}

void UMP::ShowPrivacyOptionsForm(Engine::UiButton* privacyButton,
                                 std::function<void(std::optional<std::string>)> onComplete) {
  Engine::Log::Info("Showing privacy options form...");
  Engine::Ref<UMP> self(this);
  Engine::Ref<Engine::UiButton> button(privacyButton);
  provider()->ShowPrivacyOptionsForm([self, button, onComplete](std::optional<std::string> error) {
    MainThreadDispatcher::Enqueue([self, button, onComplete, error] {
      UMP* me = self.Get();
      if (!me) return;
      // An error leaves the button and CanRequestAds as they were.
      if (error) {
        Engine::Log::Error("Showing privacy options form - ERROR " + *error);
        if (onComplete) onComplete(error);
        return;
      }
      if (Engine::UiButton* b = button.Get())
        b->interactable =
            me->provider()->GetPrivacyOptionsRequirementStatus() == PrivacyOptionsRequirementStatus::Required;
      me->CanRequestAds = me->provider()->CanRequestAds();
      Engine::Log::Info("Showing privacy options form - SUCCESS");
      if (onComplete) onComplete(std::nullopt);
    });
  });
}

void UMP::ResetConsentInformation() { provider()->Reset(); }

ORVIK_REGISTER_COMPONENT(UMP)

}  // namespace Orvik::Controller
