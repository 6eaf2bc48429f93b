#pragma once
// The firearms' own sounds (the pistol, shotgun, flame, acid and bow ones are in Sounds.cpp).
#include "Synth.h"

namespace SoundGen {

Synth RifleShot();
Synth SniperShot();
Synth GravityGun();
Synth BounceShot();
Synth YonduWhistle();

}  // namespace SoundGen
