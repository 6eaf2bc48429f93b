#pragma once
// The ropes' sounds.
#include "Synth.h"

namespace SoundGen {

Synth RopeTie();
Synth RopeSnap();

}  // namespace SoundGen
