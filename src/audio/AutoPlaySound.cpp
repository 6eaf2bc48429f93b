/*
 * Start hands the clip to the sound service with priority, so it interrupts a busy channel.
 */
#include "audio/AutoPlaySound.h"

#include "audio/GameAudio.h"
#include "engine/core/GameObject.h"

namespace Orvik {

void AutoPlaySound::Start() {
  if (GameAudio* audio = GameAudio::Get()) audio->PlaySFX(gameObject()->name(), clipAutoPlay, 0.7f, true, false);
}

ORVIK_REGISTER_COMPONENT(AutoPlaySound)

}  // namespace Orvik
