#pragma once
// The powers' and special items' own sounds (the zap and the thunder are in Sounds.cpp).
#include "Synth.h"

namespace SoundGen {

Synth PortalWhoosh();
Synth FireworkBurst();

}  // namespace SoundGen
