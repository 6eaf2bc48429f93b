/*
 * Start schedules one timed explosion, and until it fires trigger contacts are whirled round the
 * centre; actionExplose is the shared latch that, once set, stops the pull and turns any further
 * Explose call away.
 */
#include "items/BlackHole.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "items/ExplosiveAction.h"
#include "items/PowerTornado.h"

namespace Orvik::Data {

ORVIK_REGISTER_COMPONENT(BlackHole)

void BlackHole::Start() {
  Invoke("Explose", timeExplose, [this] { Explose(); });
}

void BlackHole::OnTriggerStay(Engine::Collider& other) {
  if (actionExplose) return;
  Orvik::Power::ApplyWhirl(transform().position(), other, forceApply, forceMode, 0, holdDamping);
}

void BlackHole::Explose() {
  if (actionExplose) return;
  actionExplose = true;
  if (auto* e = explosiveAction.Get()) e->ActiveExplosion();
  else Engine::Log::Warningf("BlackHole {}: no explosive to set off", gameObject()->name());
}

}  // namespace Orvik::Data
