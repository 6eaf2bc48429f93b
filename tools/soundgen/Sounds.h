#pragma once
// The game's sound effects and music, each a recipe for the synthesiser.
#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

namespace SoundGen {

struct SoundRecipe {
  std::string name;     // file name without ".wav"
  std::string what;     // one line for --list
  std::function<Synth()> make;
};

const std::vector<SoundRecipe>& Recipes();

}  // namespace SoundGen
